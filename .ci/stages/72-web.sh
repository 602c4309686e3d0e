declare_stage web "the WebAssembly module and its npm package: tests under Node, installed as a user installs it, byte for byte again" host
needs[web]="$test_suite_needs googletest npm:npm nodejs:node"

# The web workflow builds with warnings as errors and runs its tests under Node; then the package
# is installed, run, executed and uninstalled as a user does it, and a second clone in another
# folder builds the same module and package byte for byte.
stage_web() {
  tools/install-zig.sh
  warning_free_workflow web "$zig_libc_sources"
  local module=build/web/quillmoor.wasm package
  package=$(only 'build/web/quillmoor-+([0-9.]).tgz')
  echo "$module: $(wc -c <"$module") bytes, $(gzip -9n <"$module" | wc -c) gzipped; $package"

  step "the npm package, installed, run and uninstalled as a user does it"
  local prefix=$work/npm-prefix replay=build/web/tests/replay_profile.wasm
  local -a runner=(node cmake/toolchains/wasi-run.mjs)
  rm -rf "$prefix"
  quietly npm install --global --offline --prefix "$prefix" "./$package"
  local installed=$prefix/lib/node_modules/quillmoor
  [ -x "$prefix/bin/quillmoor" ] || fault "the package installs no $prefix/bin/quillmoor"
  [ -f "$prefix/share/man/man6/quillmoor.6" ] || fault "the package installs no man page"
  local out prompt
  prompt=$(tail -n 1 tests/golden/sample.txt)
  out=$(printf '  \n\nx\n' | "$prefix/bin/quillmoor" 2>&1)
  [[ "$out" == *"$prompt" ]] || fault "the installed quillmoor printed: $out"
  echo "the installed quillmoor prints a profile and ends on a typed character"
  local seconds=4240408716
  node tests/e2e/held_clock.mjs "$installed/quillmoor.mjs" "$installed/quillmoor.wasm" "$seconds" \
    <<<x >"$work/npm-held.out"
  "${runner[@]}" "$replay" musl "$seconds" --framed </dev/null >"$work/npm-held.expected"
  cmp "$work/npm-held.out" "$work/npm-held.expected" ||
    fault "the installed package's profile at second $seconds is not musl's"
  echo "at second $seconds the installed package prints musl's profile of that second"
  out=$(npm exec --offline --yes --package="./$package" -- quillmoor <<<x 2>&1)
  [[ "$out" == *"$prompt" ]] || fault "npm exec printed: $out"
  echo "npm exec runs it from the tarball"
  quietly npm uninstall --global --prefix "$prefix" quillmoor
  local left
  left=$(find "$prefix" -type f -o -type l)
  [ -z "$left" ] || fault "the uninstalled package left behind:"$'\n'"$left"
  echo "uninstalled, it leaves no file behind"

  step "the module and the package again, from a clone in another folder"
  local second=$work/web-second
  copy_tree "$second"
  (
    cd "$second"
    quietly cmake --preset web
    quietly cmake --build --preset web --target quillmoor
    quietly cpack --preset web
  )
  (cd "$second/build/web" && sha256sum -c "$OLDPWD/$package.sha256")
  cmp "$module" "$second/$module" && echo "$module: the same bytes"
}
