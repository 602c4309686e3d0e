# Debian's armhf architecture (g++-arm-linux-gnueabihf, libc6-dev-armhf-cross, qemu-user-static).
set(QUILLMOOR_TRIPLET arm-linux-gnueabihf)
set(QUILLMOOR_PROCESSOR armv7l)
set(QUILLMOOR_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
