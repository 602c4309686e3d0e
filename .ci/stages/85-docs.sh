declare_stage docs "the other documents' marked commands run" host
# A document's shell block runs in CI when the line before its fence is <!-- ci: run -->. The
# readme stage runs the README's; this stage runs those of every other tracked document.
needs[docs]="$test_suite_needs"

# The tracked documents other than the README that hold a marked block, in the order git lists them.
marked_documents() { git grep -l -F '<!-- ci: run -->' -- '*.md' ':!README.md'; }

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

# Runs the marked blocks of the documents in order in a copy of the tree, each given a typed
# character on its input; a later block may use what an earlier one built. They must leave the
# tracked files as they were. Each block's output is kept beside it, as NNN.out.
run_marked_blocks() {
  local copy=$work/docs-$1 document block count=0 before after
  copy_tree "$copy"
  before=$(cd "$copy" && git status --porcelain --untracked-files=no)
  for document in "$@"; do
    local blocks=$work/doc-blocks/$document
    rm -rf "$blocks"
    mkdir -p "$blocks"
    write_marked_blocks "$document" "$blocks"
    for block in "$blocks"/*.sh; do
      [ -e "$block" ] || continue
      step "$document: $(cat "$block")"
      (cd "$copy" && bash -euo pipefail "$block" <<<x >"${block%.sh}.out" 2>&1) ||
        { tail -n 40 "${block%.sh}.out" >&2; fault "a command of $document failed"; }
      # The program's prompt ends without a line break; the log's next line starts on its own.
      tail -n 3 "${block%.sh}.out" | sed '$a\'
      count=$((count + 1))
    done
  done
  [ "$count" -gt 0 ] || fault "no marked command found in the documents"
  after=$(cd "$copy" && git status --porcelain --untracked-files=no)
  [ "$after" = "$before" ] || fault "the documents' commands changed tracked files:"$'\n'"$after"
  echo "$count marked commands ran, and the tracked files are as they were"
}

stage_docs() {
  local -a documents
  mapfile -t documents < <(marked_documents)
  run_marked_blocks "${documents[@]}"
}
