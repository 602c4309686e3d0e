# Debian's ppc64el architecture (g++-powerpc64le-linux-gnu, libc6-dev-ppc64el-cross,
# qemu-user-static).
set(QUILLMOOR_TRIPLET powerpc64le-linux-gnu)
set(QUILLMOOR_PROCESSOR ppc64le)
set(QUILLMOOR_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
