declare_stage manpage "the man page renders without a warning" host
needs[manpage]="man-db"

# The release that the man page names is checked when the build is configured.
stage_manpage() {
  local warnings
  warnings=$(man --warnings -l doc/quillmoor.6 2>&1 >/dev/null)
  [ -z "$warnings" ] || fault "$warnings"
  echo "renders without a warning"
}
