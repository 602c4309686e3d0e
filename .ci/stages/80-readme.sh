declare_stage readme "the README's commands run, and its sample run is the golden profile sample.txt" host trixie sid
# The README's marked commands: its run command, answered with a typed character, and its held
# clock. Its test command is the dev stage itself, so it is not marked.
needs[readme]="faketime"

# The lines of the README's sample run, as the README shows them.
sample_run() {
  awk '/^## A sample run$/ { section = 1; next }
    section && /^```text$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' README.md
}

stage_readme() {
  step "the README's sample run is the golden profile sample.txt"
  local found=tests/golden/sample.txt
  [ "$(sample_run)" = "$(cat "$found")" ] ||
    fault "the README's sample run is not $found: run tools/update-golden.sh"
  echo "it is $found"
  run_marked_blocks README.md
  # The first block is the run command: it ends on the typed character after a whole profile.
  grep -qxF "$(tail -n 2 "$found" | head -n 1)" "$work/doc-blocks/README.md/001.out" ||
    fault "the README's run command printed no profile"
  echo "the README's run command prints a profile and ends on a typed character"
}
