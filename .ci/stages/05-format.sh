declare_stage format "the sources are formatted" host
needs[format]="clang-format"

stage_format() {
  local sources
  mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c')
  clang-format --dry-run --Werror "${sources[@]}"
  echo "formatted"
}
