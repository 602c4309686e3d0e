needs[dev]="$test_suite_needs"

stage_dev() { cmake --workflow --preset dev; }
