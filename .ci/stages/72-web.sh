declare_stage web "the WebAssembly module, its npm package and the page: tests under Node and in three browsers, installed as a user installs it, byte for byte again" host
needs[web]="$test_suite_needs googletest npm:npm nodejs:node binaryen chromium firefox-esr webkit2gtk-driver xvfb xauth"

# The page's tests that must run here rather than be skipped.
page_tests=(e2e.web.page.chromium e2e.web.page.firefox e2e.web.page.webkit)

# The web workflow builds with warnings as errors and runs its tests under Node and, for the
# page, in the three browsers; then the package is installed, run, executed and uninstalled as a
# user does it, and a second clone in another folder builds the same module, package and page
# byte for byte.
stage_web() {
  tools/install-zig.sh
  quietly npm ci
  warning_free_workflow web "$zig_libc_sources"
  local module=build/web/quillmoor.wasm package page=build/web/quillmoor.html test
  package=$(only 'build/web/quillmoor-+([0-9.]).tgz')
  echo "$module: $(wc -c <"$module") bytes, $(gzip -9n <"$module" | wc -c) gzipped; $package"
  for test in "${page_tests[@]}"; do
    grep -Eq " Test +#[0-9]+: $test \.+ +Passed" "$work/workflow.log" ||
      fault "$test did not run and pass"
  done
  local page_weight
  page_weight=$(gzip -9n <"$page" | wc -c)
  echo "$page: $(wc -c <"$page") bytes, $page_weight gzipped; its tests ran in all three engines"
  [ "$page_weight" -le 16384 ] || fault "$page weighs more than 16 KB gzipped"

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
    umask 077
    export TZ=Pacific/Kiritimati
    quietly npm ci
    quietly cmake --preset web
    quietly cmake --build --preset web --target quillmoor quillmoor_page
    quietly cpack --preset web
  )
  (cd "$second/build/web" && sha256sum -c "$OLDPWD/$package.sha256" "$OLDPWD/$page.sha256")
  cmp "$module" "$second/$module" && echo "$module: the same bytes"
}
