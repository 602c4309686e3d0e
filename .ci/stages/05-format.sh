declare_stage format "the sources are formatted" host
needs[format]="clang-format npm:npm nodejs:node"

stage_format() {
  local sources
  mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c')
  clang-format --dry-run --Werror "${sources[@]}"
  # The scripts by prettier, the formatter that the project's npm lock file pins.
  quietly npm ci
  mapfile -t sources < <(git ls-files '*.js' '*.mjs')
  node_modules/.bin/prettier --check "${sources[@]}"
  echo "formatted"
}
