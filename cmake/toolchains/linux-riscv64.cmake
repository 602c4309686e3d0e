# Debian's riscv64 architecture (g++-riscv64-linux-gnu, libc6-dev-riscv64-cross, qemu-user-static).
set(QUILLMOOR_TRIPLET riscv64-linux-gnu)
set(QUILLMOOR_PROCESSOR riscv64)
set(QUILLMOOR_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
