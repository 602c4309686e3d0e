declare_stage format "the sources are formatted" host
needs[format]="clang-format npm:npm nodejs:node"

stage_format() {
  local sources
  mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c')
  clang-format --dry-run --Werror "${sources[@]}"
  # The scripts by prettier, the formatter that tests/web pins.
  quietly npm ci --prefix tests/web
  mapfile -t sources < <(git ls-files '*.js' '*.mjs')
  tests/web/node_modules/.bin/prettier --check "${sources[@]}"
  echo "formatted"
}
