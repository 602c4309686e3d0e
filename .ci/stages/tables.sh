needs[tables]="$test_suite_needs"

# One row of every kind of table changed, each to a text of the same length so that the
# capacities hold: first names, titles, each topic's values, spouses, lead-ins, attribute lines,
# and the banner and closing lines.
table_row_changes=(
  'generation/names.hpp|"Jack"|"Jock"'
  'generation/names.hpp|"Gambler"|"Gamblar"'
  'generation/background.hpp|"Juku"|"Jaku"'
  'generation/background.hpp|"singing"|"sanging"'
  'generation/background.hpp|"drawing some good artwork"|"drawing some fine artwork"'
  'generation/background.hpp|"Curses by Bleakmast"|"Cursed by Bleakmast"'
  'generation/background.hpp|"working on a farm"|"working on a barn"'
  'generation/background.hpp|"Dawescona"|"Dawescana"'
  'generation/background.hpp|"magic"|"mogic"'
  'generation/background.hpp|"Lady Scarlett"|"Lady Scarlatt"'
  'generation/background.hpp|"\nHis hometown is "|"\nHis homeland is "'
  'report/attribute_descriptions.hpp|"He walks, but never runs."|"He walks, but never hops."'
  'app/run_generator.hpp|"This program creates random|"This program invents random'
  'app/run_generator.hpp|"\nCharacter generated."|"\nCharacter completed."'
  'app/run_generator.hpp|press enter to exit."|press Enter to exit."'
)

# The promise that CONTRIBUTING.md makes: a row changes with one edit and tools/update-golden.sh,
# and every test passes, since the tests take their texts from the tables and the golden profiles.
stage_tables() {
  local copy=$work/tables change file from to before
  copy_tree "$copy"
  (
    cd "$copy"
    before=$(git status --porcelain --untracked-files=no)
    for change in "${table_row_changes[@]}"; do
      IFS='|' read -r file from to <<<"$change"
      grep -qF -- "$from" "$file" || fault "$file has no $from to change"
      FROM=$from TO=$to perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/' "$file"
    done
    quietly tools/update-golden.sh
    git diff --quiet -- tests/golden && fault "the changed rows changed no golden profile"
    git --no-pager diff --stat
    cmake --workflow --preset dev
    step "the tables put back: the golden profiles are made again as they were"
    git checkout -- generation report app
    quietly tools/update-golden.sh
    local after
    after=$(git status --porcelain --untracked-files=no)
    [ "$after" = "$before" ] || fault "the tracked files differ after the rows are put back:"$'\n'"$after"
    echo "every tracked file is as it was"
  )
}
