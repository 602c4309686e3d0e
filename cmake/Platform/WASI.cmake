# WASI, the system that the zig toolchain's wasm32-wasi target runs on, which CMake 3.25 does not
# know: its programs are WebAssembly modules, named as they are everywhere else.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
