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

# Every test carries one label, and its name begins with it: unit (the applet on the fake
# platform, the module as a file: seconds, no handset), host.<room> (one room of the
# handset, linked alone), integration (the real handset on Mesa), web (the web host's
# parts that run without a browser), scripts, fuzz (the fuzz targets' seeds), sanitizer.
# `ctest -L unit` is the quick loop; `ctest -L '^host'` every room.
# Listing a program's tests under an emulator on a loaded machine can pass a minute, and a
# listing that times out makes CMake delete the program it could not list.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(DEMO3D_DISCOVERY_TIMEOUT 600)
else()
    set(DEMO3D_DISCOVERY_TIMEOUT 60)
endif()

function(demo3d_discover_tests target label)
    cmake_parse_arguments(DISCOVER "" "PREFIX" "PROPERTIES" ${ARGN})
    if(NOT DISCOVER_PREFIX)
        set(DISCOVER_PREFIX ${label})
    endif()
    gtest_discover_tests(${target} TEST_PREFIX "${DISCOVER_PREFIX}." DISCOVERY_TIMEOUT ${DEMO3D_DISCOVERY_TIMEOUT}
        NO_PRETTY_VALUES
        PROPERTIES LABELS ${label} ${DISCOVER_PROPERTIES})
endfunction()

# A test that is not a GoogleTest program.
function(demo3d_add_test label name)
    add_test(NAME ${label}.${name} COMMAND ${ARGN})
    set_tests_properties(${label}.${name} PROPERTIES LABELS ${label})
endfunction()
