# Builds static programs on musl with zig's C and C++ compilers: zig 0.11, which carries musl and
# libc++ 16 for every target and links static position-independent programs by default
# (tools/install-zig.sh installs it). QUILLMOOR_MUSL_PROCESSOR names the target, x86_64 or
# aarch64; each static preset sets it. A target other than the build machine's runs under
# qemu's static emulator (qemu-user-static).
set(QUILLMOOR_ZIG_VERSION 0.11.0)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMOOR_MUSL_PROCESSOR)
if(NOT QUILLMOOR_MUSL_PROCESSOR MATCHES "^(x86_64|aarch64)$")
  message(FATAL_ERROR "QUILLMOOR_MUSL_PROCESSOR is \"${QUILLMOOR_MUSL_PROCESSOR}\", not x86_64 "
                      "or aarch64")
endif()
find_program(QUILLMOOR_ZIG zig HINTS $ENV{HOME}/.local/share/quillmoor/zig-${QUILLMOOR_ZIG_VERSION})
if(NOT QUILLMOOR_ZIG)
  message(FATAL_ERROR "The static builds need zig ${QUILLMOOR_ZIG_VERSION}: run tools/install-zig.sh")
endif()

set(target ${QUILLMOOR_MUSL_PROCESSOR}-linux-musl)
if(NOT QUILLMOOR_MUSL_PROCESSOR STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${QUILLMOOR_MUSL_PROCESSOR})
  find_program(QUILLMOOR_QEMU_PROGRAM NAMES qemu-${QUILLMOOR_MUSL_PROCESSOR}-static)
  if(QUILLMOOR_QEMU_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_QEMU_PROGRAM})
  endif()
endif()
set(CMAKE_C_COMPILER ${QUILLMOOR_ZIG} cc -target ${target})
set(CMAKE_CXX_COMPILER ${QUILLMOOR_ZIG} c++ -target ${target})

# What the project's build reads: the program is static and its C library is musl.
set(QUILLMOOR_STATIC_PROGRAM ON)
set(QUILLMOOR_C_LIBRARY musl)
