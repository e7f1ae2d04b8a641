# The handset's class of processor: ARMv5TE, no FPU, no hardware divider, code in Thumb.
# cmake -S . -B build-armv5te -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabi-armv5te-thumb.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(DEMO3D_TARGET_TRIPLE arm-linux-gnueabi)
set(DEMO3D_TARGET_ARCH_FLAGS -march=armv5te -mthumb -mfloat-abi=soft)
# Thumb code on ARMv5TE reaches ARM code, and ARM code Thumb code, through blx; without it
# GNU ld puts an interworking stub in front of every exported function, and a second name
# would get a stub of its own instead of its first name's address.
set(DEMO3D_TARGET_LINK_FLAGS -Wl,--use-blx)
set(DEMO3D_TARGET_EMULATOR qemu-arm -cpu arm926 -L /usr/arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/CrossCommon.cmake)
