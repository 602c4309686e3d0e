# Debian's i386 architecture (g++-i686-linux-gnu, libc6-dev-i386-cross, qemu-user-static).
set(QUILLMOOR_TRIPLET i686-linux-gnu)
set(QUILLMOOR_PROCESSOR i686)
set(QUILLMOOR_QEMU i386)
# qemu 7.2's i386 emulator hangs in the first thread that a dynamically linked program starts
# when it loads the program itself; started through the target's loader, the program runs.
set(QUILLMOOR_LOADER lib/ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
