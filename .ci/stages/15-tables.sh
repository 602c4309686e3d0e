declare_stage tables "every table's first row made longer and a row added, the golden profiles made again, and every test passes" host
needs[tables]="$test_suite_needs"

# The promise that CONTRIBUTING.md makes: a row changes, or a table gains one, with one edit and
# tools/update-golden.sh, and every test passes, since the tests take their texts from the tables
# and the golden profiles. The rows are picked from the tables themselves: the first row of every
# table (and the frame's own lines) is made longer, and every table of plain texts gains a last
# row, the two tables of a pair alike. The tables that take no row alone, the lead-ins and the attribute
# lines, say so when they are built.
change_every_table() {
  local longer='"Longer ' added='    "Added row",'
  LONGER=$longer ADDED=$added perl -0pi -e '
    s{(constexpr auto [A-Z_]+ = std::to_array<[\w:]+>\(\{[^"]*)"}{$1$ENV{LONGER}}g;
    s{(constexpr auto [A-Z_]+ = std::to_array<std::string_view>\(\{\n.*?\n)(\}\);)}{$1$ENV{ADDED}\n$2}sg;
  ' generation/*.hpp report/*.hpp app/*.hpp
  LONGER=$longer perl -pi -e 's{(constexpr std::string_view [A-Z_]+ = )"}{$1$ENV{LONGER}}' \
    app/*.hpp
  local tables changed
  tables=$(cat generation/*.hpp report/*.hpp app/*.hpp | grep -c 'constexpr auto [A-Z_]* = std::to_array<')
  changed=$(cat generation/*.hpp report/*.hpp app/*.hpp | grep -c "$longer")
  echo "$changed rows made longer across $tables tables and the frame's lines"
  [ "$tables" -gt 0 ] && [ "$changed" -gt "$tables" ] || fault "the tables were not found"
}

stage_tables() {
  local copy=$work/tables before
  copy_tree "$copy"
  (
    cd "$copy"
    before=$(git status --porcelain --untracked-files=no)
    change_every_table
    quietly tools/update-golden.sh
    git diff --quiet -- tests/golden && fault "the changed rows changed no golden profile"
    git --no-pager diff --stat
    grep -qF "$(sed -n 1p tests/golden/sample.txt)" README.md ||
      fault "tools/update-golden.sh did not bring the README's sample run up to date"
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
