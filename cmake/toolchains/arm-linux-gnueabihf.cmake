# ARMv7-A with VFP, Thumb-2 code: Debian's armhf.
# cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7-a)
set(DEMO3D_TARGET_TRIPLE arm-linux-gnueabihf)
set(DEMO3D_TARGET_ARCH_FLAGS -march=armv7-a+fp -mthumb -mfloat-abi=hard)
set(DEMO3D_TARGET_LINK_FLAGS)
set(DEMO3D_TARGET_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/CrossCommon.cmake)
