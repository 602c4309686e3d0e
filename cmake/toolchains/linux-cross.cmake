# Shared by the toolchain files of the Debian architectures: cross-compiles with Debian's
# g++-TRIPLET and runs what it builds under qemu's user-mode emulator, with the target's C library
# from libc6-dev-ARCH-cross. The including file sets QUILLMOOR_TRIPLET, QUILLMOOR_PROCESSOR and
# QUILLMOOR_QEMU (the emulator's name without "qemu-" and "-static"), and QUILLMOOR_LOADER (the
# target's dynamic loader under /usr/TRIPLET) when the emulator must start programs through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUILLMOOR_PROCESSOR})

set(CMAKE_C_COMPILER ${QUILLMOOR_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUILLMOOR_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMOOR_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static emulator (qemu-user-static) runs the tests; it takes no library from the build
# machine, so a preloaded stand-in reaches the target program alone.
find_program(QUILLMOOR_QEMU_PROGRAM NAMES qemu-${QUILLMOOR_QEMU}-static)
if(QUILLMOOR_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_QEMU_PROGRAM} -L /usr/${QUILLMOOR_TRIPLET})
  if(QUILLMOOR_LOADER)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR /usr/${QUILLMOOR_TRIPLET}/${QUILLMOOR_LOADER}
         --library-path /usr/${QUILLMOOR_TRIPLET}/lib)
  endif()
endif()
