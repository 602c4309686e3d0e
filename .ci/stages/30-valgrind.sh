declare_stage valgrind "valgrind memcheck of the program" host
needs[valgrind]="valgrind"

stage_valgrind() {
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target quillmoor
  local input
  for input in 'x\n' '' '  \n\n'; do
    printf '%b' "$input" | valgrind --quiet --error-exitcode=1 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect ./build/dev/quillmoor >/dev/null
  done
  echo "no errors"
}
