# Shared by the cross toolchain files, which set DEMO3D_TARGET_TRIPLE, the architecture's
# compile and link flags and the command that runs the target's programs here.
set(CMAKE_C_COMPILER ${DEMO3D_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DEMO3D_TARGET_TRIPLE}-g++)
set(CMAKE_ASM_COMPILER ${DEMO3D_TARGET_TRIPLE}-gcc)
list(JOIN DEMO3D_TARGET_ARCH_FLAGS " " demo3d_arch_flags)
list(JOIN DEMO3D_TARGET_LINK_FLAGS " " demo3d_link_flags)
set(CMAKE_C_FLAGS_INIT "${demo3d_arch_flags}")
set(CMAKE_CXX_FLAGS_INIT "${demo3d_arch_flags}")
set(CMAKE_ASM_FLAGS_INIT "${demo3d_arch_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${demo3d_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${demo3d_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${demo3d_link_flags}")
if(DEMO3D_TARGET_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DEMO3D_TARGET_EMULATOR})
endif()

# The target's libraries only; the build's programs (python3, the cross binutils) from here.
set(CMAKE_FIND_ROOT_PATH /usr/${DEMO3D_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
