#!/usr/bin/env bash
# Makes the golden profiles in tests/golden again from the program itself: each NAME.txt is what
# the built program prints when the C runtime's generator hands out the values in NAME.values.
# The README's sample run is the golden profile sample.txt, written into it here too (the start-up
# floor reads the same file when it is built). Then shows what changed, for you to read before you
# commit it with the table you changed.
# Usage: tools/update-golden.sh    (builds the dev preset's program and its scripted generator)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target quillmoor scripted_rand >/dev/null
shim=$(ls build/dev/tests/*scripted_rand.so)
for values in tests/golden/*.values; do
  LD_PRELOAD=$PWD/$shim SCRIPTED_RAND_VALUES=$(cat "$values") build/dev/quillmoor </dev/null \
    >"${values%.values}.txt"
done
# The lines between the fences of the README's section "A sample run" are the sample, with the
# line break that the prompt lacks.
sample=$(cat tests/golden/sample.txt)
SAMPLE=$sample perl -0pi -e 's/(## A sample run\n\n```text\n).*?(\n```\n)/$1$ENV{SAMPLE}$2/s' README.md
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git --no-pager diff --stat -- tests/golden README.md
  git --no-pager diff -- tests/golden README.md
fi
