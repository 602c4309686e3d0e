# A stage of .ci/run, which sources this file.

stage_dev() { cmake --workflow --preset dev; }
