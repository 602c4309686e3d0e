# A stage of .ci/run, which sources this file.

# clang-tidy runs as part of the clang build, on the program's own targets.
stage_clang() { cmake --workflow --preset clang; }
