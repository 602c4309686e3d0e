declare_stage sanitize "the test suite under AddressSanitizer and UndefinedBehaviorSanitizer" host trixie sid
needs[sanitize]="$test_suite_needs"

stage_sanitize() { cmake --workflow --preset sanitize; }
