needs[sanitize]="$test_suite_needs"

stage_sanitize() { cmake --workflow --preset sanitize; }
