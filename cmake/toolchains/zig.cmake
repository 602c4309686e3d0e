# Builds with zig's C and C++ compilers: the zig that tools/install-zig.sh pins and installs, which
# carries musl, macOS's headers and libc++ 16 for every target. QUILLMOOR_ZIG_TARGET names the
# target, each preset's own:
#   x86_64-linux-musl, aarch64-linux-musl  a static position-independent program on musl, which
#                                          zig links by default; a target other than the build
#                                          machine's runs under qemu's static emulator
#   x86_64-macos, aarch64-macos            a macOS program, built and not run
#   wasm32-wasi                            a WebAssembly module for WASI preview 1, run by Node
#                                          (cmake/toolchains/wasi-run.mjs)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMOOR_ZIG_TARGET)
if(NOT QUILLMOOR_ZIG_TARGET MATCHES "^(x86_64|aarch64|wasm32)-(linux-musl|macos|wasi)$")
  message(FATAL_ERROR "QUILLMOOR_ZIG_TARGET is \"${QUILLMOOR_ZIG_TARGET}\", not one of "
                      "x86_64-linux-musl, aarch64-linux-musl, x86_64-macos, aarch64-macos and "
                      "wasm32-wasi")
endif()
set(QUILLMOOR_TARGET_PROCESSOR ${CMAKE_MATCH_1})
set(system ${CMAKE_MATCH_2})
find_program(QUILLMOOR_ZIG zig HINTS $ENV{HOME}/.local/share/quillmoor/zig)
if(NOT QUILLMOOR_ZIG)
  message(FATAL_ERROR "The zig builds need the zig that tools/install-zig.sh installs: run it")
endif()
set(CMAKE_C_COMPILER ${QUILLMOOR_ZIG} cc -target ${QUILLMOOR_ZIG_TARGET})
set(CMAKE_CXX_COMPILER ${QUILLMOOR_ZIG} c++ -target ${QUILLMOOR_ZIG_TARGET})

if(system STREQUAL "wasi")
  list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
  set(CMAKE_SYSTEM_NAME WASI)
  set(CMAKE_SYSTEM_PROCESSOR wasm32)
  find_program(QUILLMOOR_NODE node)
  if(QUILLMOOR_NODE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs)
  endif()
  return()
endif()
if(system STREQUAL "macos")
  set(CMAKE_SYSTEM_NAME Darwin)
  # macOS calls the 64-bit ARM processor arm64.
  string(REPLACE aarch64 arm64 CMAKE_SYSTEM_PROCESSOR ${QUILLMOOR_TARGET_PROCESSOR})
  return()
endif()
if(NOT QUILLMOOR_TARGET_PROCESSOR STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${QUILLMOOR_TARGET_PROCESSOR})
  find_program(QUILLMOOR_QEMU_PROGRAM NAMES qemu-${QUILLMOOR_TARGET_PROCESSOR}-static)
  if(QUILLMOOR_QEMU_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_QEMU_PROGRAM})
  endif()
endif()
