# Debian's s390x architecture (g++-s390x-linux-gnu, libc6-dev-s390x-cross, qemu-user-static).
set(QUILLMOOR_TRIPLET s390x-linux-gnu)
set(QUILLMOOR_PROCESSOR s390x)
set(QUILLMOOR_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
