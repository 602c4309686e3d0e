#!/usr/bin/env bash
# Starts the program the way the menu entry does, through its launcher in a terminal with a UTF-8
# locale: the window is titled Quillmoor, and the hometown's letter must reach the terminal as the
# UTF-8 é, while the program itself keeps writing the single byte 0xE9.
# Usage: menu_launcher.sh RUNNER LAUNCHER PROGRAM SCRIPTED_RAND_LIBRARY
#   RUNNER must be empty: the launcher starts the program of the build machine itself.
set -u
launcher=$2
program=$3
shim=$4
source "$(dirname "$0")/common.sh"

require_tool luit script

# The launcher finds the program from its own place, as installed; the two are laid out here the
# way the launcher expects, with the program of the build tree in the program's place.
to_program=$(sed -n 's#^program="$(dirname -- "$0")/\(.*\)"$#\1#p' "$launcher")
[ -n "$to_program" ] || { echo "FAIL $launcher names no program beside it"; exit 1; }
launcher_dir=$work/tree/a/b/c/d
mkdir -p "$launcher_dir"
cp "$launcher" "$launcher_dir/quillmoor-menu"
installed_program=$(realpath -m "$launcher_dir/$to_program")
mkdir -p "$(dirname "$installed_program")"
ln -s "$(realpath "$program")" "$installed_program"
expected="$golden_dir/e_acute.txt"

scripted_run "$(values_of e_acute)" >"$work/out" </dev/null 2>"$work/err"
check_run "the program writes the byte itself" $? "$expected"

# script gives the launcher a terminal; the key comes once the prompt has had time to show.
(sleep 1 && printf 'x\n') |
  LC_ALL=C.UTF-8 with_scripted_rand "$(values_of e_acute)" \
    script --quiet --return --command "sh $launcher_dir/quillmoor-menu" /dev/null \
    >"$work/terminal" 2>"$work/err"
status=$?
# The launcher titles the window first. The terminal turns each line break into CR LF and echoes
# the typed key after the prompt.
{
  printf '\033]2;Quillmoor\007'
  iconv -f ISO-8859-1 -t UTF-8 "$expected" | sed 's/$/\r/' | head -c -1
} >"$work/shown"
head -c "$(wc -c <"$work/shown")" "$work/terminal" >"$work/out"
check_run "a UTF-8 terminal, titled Quillmoor, shows the letter through the launcher" "$status" "$work/shown"
finish
