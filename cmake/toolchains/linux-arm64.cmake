# Debian's arm64 architecture (g++-aarch64-linux-gnu, libc6-dev-arm64-cross, qemu-user-static).
set(QUILLMOOR_TRIPLET aarch64-linux-gnu)
set(QUILLMOOR_PROCESSOR aarch64)
set(QUILLMOOR_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
