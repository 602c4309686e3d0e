# Cross-compiles for a Debian architecture with Debian's g++-TRIPLET (which brings the target's C
# library, libc6-dev-ARCH-cross) and runs what it builds under qemu's user-mode emulator
# (qemu-user-static). QUILLMOOR_DEBIAN_ARCH names the architecture; each preset of one sets it to
# the preset's own name.

# One row per architecture: Debian's name for it, the compilers' triplet, CMake's name for the
# processor, qemu's (the emulator's name without "qemu-" and "-static"), the target's dynamic
# loader under /usr/TRIPLET when the emulator must start programs through it, or - when not, and
# the Debian release whose g++-TRIPLET CI builds and tests it with (bookworm is CI's own machine;
# a later release runs the architectures stage in its chroot for its rows). Each architecture also
# has a configure, build, test and workflow preset of its name in CMakePresets.json.
# qemu 7.2's i386 emulator hangs in the first thread that a dynamically linked program starts
# when it loads the program itself; started through the target's loader, the program runs.
set(QUILLMOOR_DEBIAN_ARCHITECTURES
    "arm64   aarch64-linux-gnu     aarch64 aarch64 -                 bookworm"
    "armhf   arm-linux-gnueabihf   armv7l  arm     -                 bookworm"
    "i386    i686-linux-gnu        i686    i386    lib/ld-linux.so.2 bookworm"
    "ppc64el powerpc64le-linux-gnu ppc64le ppc64le -                 bookworm"
    "s390x   s390x-linux-gnu       s390x   s390x   -                 bookworm"
    "riscv64 riscv64-linux-gnu     riscv64 riscv64 -                 bookworm")

# The compiler checks configure projects of their own, which see only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMOOR_DEBIAN_ARCH)
foreach(row IN LISTS QUILLMOOR_DEBIAN_ARCHITECTURES)
  string(REGEX MATCHALL "[^ ]+" fields "${row}")
  list(GET fields 0 architecture)
  if(architecture STREQUAL "${QUILLMOOR_DEBIAN_ARCH}")
    list(GET fields 1 triplet)
    list(GET fields 2 processor)
    list(GET fields 3 qemu)
    list(GET fields 4 loader)
  endif()
endforeach()
if(NOT triplet)
  message(FATAL_ERROR "QUILLMOOR_DEBIAN_ARCH is \"${QUILLMOOR_DEBIAN_ARCH}\", not one of the "
                      "architectures of ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})

set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static emulator (qemu-user-static) runs the tests; it takes no library from the build
# machine, so a preloaded stand-in reaches the target program alone.
find_program(QUILLMOOR_QEMU_PROGRAM NAMES qemu-${qemu}-static)
if(QUILLMOOR_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_QEMU_PROGRAM} -L /usr/${triplet})
  if(NOT loader STREQUAL "-")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR /usr/${triplet}/${loader} --library-path
         /usr/${triplet}/lib)
  endif()
endif()
