# GoogleTest: the installed libraries natively; a cross build compiles it from the
# sources that Debian's googletest package installs, for the target.
if(CMAKE_CROSSCOMPILING)
    set(DEMO3D_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for cross builds")
    if(NOT EXISTS ${DEMO3D_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "No GoogleTest sources at ${DEMO3D_GOOGLETEST_SOURCE}: install Debian's googletest package (scripts/setup.sh does)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${DEMO3D_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)
