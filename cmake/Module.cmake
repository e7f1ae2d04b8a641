# The applet module demo3d.so and the object libraries the tests and benchmarks share.

# What the module and the handset share, and nothing else: the contract header and the
# GL and EGL function lists.
add_library(demo3d_contract INTERFACE)
target_include_directories(demo3d_contract INTERFACE ${CMAKE_SOURCE_DIR}/contract)

# The exported entry points: on x86-64 and 32-bit ARM written out in assembly, elsewhere
# in C++ built optimised and uninstrumented in every configuration, so that each stays a
# tail call into the platform's table. The pointer size tells a 32-bit build on an
# x86-64 machine (-m32) from a 64-bit one.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    enable_language(ASM)
    set(DEMO3D_ENTRY_POINT_SOURCES ${CMAKE_SOURCE_DIR}/src/glue/GraphicsEntryPoints_x86_64.S)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    enable_language(ASM)
    set(DEMO3D_ENTRY_POINT_SOURCES ${CMAKE_SOURCE_DIR}/src/glue/GraphicsEntryPoints_arm.S)
else()
    set(DEMO3D_ENTRY_POINT_SOURCES
        ${CMAKE_SOURCE_DIR}/src/glue/portable/GlEntryPoints.cpp
        ${CMAKE_SOURCE_DIR}/src/glue/portable/EglEntryPoints.cpp)
endif()
add_library(demo3d_entry_points OBJECT ${DEMO3D_ENTRY_POINT_SOURCES})
target_include_directories(demo3d_entry_points PUBLIC ${CMAKE_SOURCE_DIR}/contract ${CMAKE_SOURCE_DIR}/src/glue)
set_target_properties(demo3d_entry_points PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_compile_options(demo3d_entry_points PRIVATE
    -O2 -fno-stack-protector -fomit-frame-pointer -fno-sanitize=all
    $<$<CXX_COMPILER_ID:GNU>:-fcf-protection=none>
    $<$<CXX_COMPILER_ID:Clang>:-fcf-protection=none>)

file(GLOB DEMO3D_APPLET_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*.cpp
    ${CMAKE_SOURCE_DIR}/src/glue/*.cpp)

add_library(demo3d_applet_objects OBJECT ${DEMO3D_APPLET_SOURCES})
target_include_directories(demo3d_applet_objects PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/glue ${CMAKE_SOURCE_DIR}/contract)
set_target_properties(demo3d_applet_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(demo3d_applet_objects PRIVATE -fno-exceptions)

# Static form of the applet for the unit tests and benchmarks: no GL library is linked,
# the tests supply the platform.
add_library(demo3d_applet_static STATIC
    $<TARGET_OBJECTS:demo3d_applet_objects> $<TARGET_OBJECTS:demo3d_entry_points>)
target_include_directories(demo3d_applet_static PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/glue ${CMAKE_SOURCE_DIR}/contract)

set(DEMO3D_APPLET_DIR ${CMAKE_BINARY_DIR}/applet)
add_library(demo3d MODULE $<TARGET_OBJECTS:demo3d_applet_objects> $<TARGET_OBJECTS:demo3d_entry_points>)
set_target_properties(demo3d PROPERTIES
    PREFIX ""
    OUTPUT_NAME demo3d
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${DEMO3D_APPLET_DIR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/glue/exports.map)
target_link_options(demo3d PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/src/glue/exports.map
    -Wl,-Bsymbolic
    $<$<NOT:$<BOOL:${DEMO3D_SANITIZE}>>:-Wl,--no-undefined>)

# The module's one data file lives beside it.
add_custom_command(TARGET demo3d POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
        ${CMAKE_SOURCE_DIR}/assets/american_flag.tga ${DEMO3D_APPLET_DIR}/american_flag.tga)

# The spring physics: some 30 rope steps a frame of 64-bit products and divisions. Thumb
# code on ARMv5 has no long multiply (each product is a library call) and no conditional
# execution; ARM code has both, so these units are built as ARM code on any ARM target.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set_source_files_properties(
        ${CMAKE_SOURCE_DIR}/src/FixedMath.cpp
        ${CMAKE_SOURCE_DIR}/src/ParticleSystem.cpp
        ${CMAKE_SOURCE_DIR}/src/SpringSystem.cpp
        TARGET_DIRECTORY demo3d_applet_objects
        PROPERTIES COMPILE_OPTIONS -marm)
endif()
