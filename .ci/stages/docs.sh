# A stage of .ci/run, which sources this file.

# The documents whose marked shell blocks run in CI: a block runs when the line before its fence
# is <!-- ci: run -->. The README's test command is the dev stage itself, so it is not marked.
documents=(README.md INSTALL.md PACKAGING.md CONTRIBUTING.md doc/every-seed.md doc/startup.md)

# Writes each marked block of a document into a file of its own in a folder, numbered in the order
# of the document, with the fence's indentation taken off.
write_marked_blocks() {
  awk -v folder="$2" '
    /^[ \t]*<!-- ci: run -->[ \t]*$/ { marked = 1; next }
    marked && /^[ \t]*```/ {
      match($0, /^[ \t]*/); indent = RLENGTH; marked = 0; inside = 1
      file = sprintf("%s/%03d.sh", folder, ++count); next
    }
    inside && /^[ \t]*```[ \t]*$/ { inside = 0; close(file); next }
    inside { print substr($0, indent + 1) > file; next }
    { marked = 0 }
  ' "$1"
}

# The lines of the README's sample run, as the README shows them.
sample_run() {
  awk '/^## A sample run$/ { section = 1; next }
    section && /^```text$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' README.md
}

stage_docs() {
  step "the README's sample run is a golden profile"
  local sample golden found=""
  sample=$(sample_run)
  [ -n "$sample" ] || fault "the README has no sample run"
  for golden in tests/golden/*.txt; do
    [ "$sample" != "$(cat "$golden")" ] || found=$golden
  done
  [ -n "$found" ] || fault "the README's sample run is none of the golden profiles"
  echo "it is $found"

  # The blocks run in order in a copy of the tree, each given a typed character on its input; a
  # later block may use what an earlier one built. They must leave the tracked files as they were.
  local copy=$work/docs document block count=0 before after
  copy_tree "$copy"
  before=$(cd "$copy" && git status --porcelain --untracked-files=no)
  for document in "${documents[@]}"; do
    local blocks=$work/doc-blocks/$document
    rm -rf "$blocks"
    mkdir -p "$blocks"
    write_marked_blocks "$document" "$blocks"
    for block in "$blocks"/*.sh; do
      [ -e "$block" ] || continue
      step "$document: $(cat "$block")"
      (cd "$copy" && bash -euo pipefail "$block" <<<x >"$work/block.out" 2>&1) ||
        { tail -n 40 "$work/block.out" >&2; fault "a command of $document failed"; }
      tail -n 3 "$work/block.out"
      count=$((count + 1))
    done
  done
  [ "$count" -gt 0 ] || fault "no marked command found in the documents"
  after=$(cd "$copy" && git status --porcelain --untracked-files=no)
  [ "$after" = "$before" ] || fault "the documents' commands changed tracked files:"$'\n'"$after"
  echo "$count marked commands ran, and the tracked files are as they were"
}
