declare_stage clang "the test suite under clang++, and clang-tidy on the program's sources" host trixie sid
needs[clang]="$test_suite_needs clang clang-tidy"

# clang-tidy runs as part of the clang build, on the program's own targets.
stage_clang() { cmake --workflow --preset clang; }
