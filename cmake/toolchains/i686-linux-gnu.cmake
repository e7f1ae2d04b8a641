# 32-bit x86 with Debian's i686 cross compiler (gcc-multilib cannot be installed beside
# the ARM cross compilers). Its programs run directly on an x86-64 kernel.
# cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DEMO3D_TARGET_TRIPLE i686-linux-gnu)
set(DEMO3D_TARGET_ARCH_FLAGS -march=i686)
set(DEMO3D_TARGET_LINK_FLAGS)
set(DEMO3D_TARGET_EMULATOR)
include(${CMAKE_CURRENT_LIST_DIR}/CrossCommon.cmake)
