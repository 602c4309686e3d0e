# A stage of .ci/run, which sources this file.

stage_sanitize() { cmake --workflow --preset sanitize; }
