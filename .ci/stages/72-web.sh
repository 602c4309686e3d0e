declare_stage web "the WebAssembly module, its npm package, the page and the site: tests under Node and in every engine, the package installed and published as a user meets it, byte for byte again" host
needs[web]="$test_suite_needs googletest npm:npm nodejs:node binaryen librsvg2-bin pngquant chromium firefox-esr webkit2gtk-driver xvfb xauth nginx apache2 lighttpd zbar-tools"

# The web workflow builds with warnings as errors and runs its tests under Node and, for the
# page and the site, in every engine of the registry; the hosts' modules are held to killing
# every mutant; then the package is installed, run, executed and uninstalled as a user does it,
# published to a local registry and run by npx, and a second clone in another folder builds the
# same module, package, page and site byte for byte.
stage_web() {
  tools/install-zig.sh
  quietly npm ci
  warning_free_workflow web "$zig_libc_sources"
  local module=build/web/quillmoor.wasm package page=build/web/quillmoor.html engine test
  package=$(only 'build/web/quillmoor-+([0-9.]).tgz')
  echo "$module: $(wc -c <"$module") bytes, $(gzip -9n <"$module" | wc -c) gzipped; $package"
  # The page's and the site's tests of every engine in the registry, and Lighthouse's, must run
  # here rather than be skipped, and so must each static host's, whose servers the site's tests
  # run on where they are installed.
  local -a required=(e2e.web.lighthouse)
  for test in $(node --input-type=module --eval \
    "console.log(Object.keys((await import('./tests/web/hosts.mjs')).HOSTS).join(' '))"); do
    required+=("web.hosts.$test")
  done
  for engine in $(node tests/web/engine_names.mjs); do
    required+=("e2e.web.page.$engine" "e2e.web.site.$engine")
  done
  for test in "${required[@]}"; do
    grep -Eq " Test +#[0-9]+: ${test//./\\.} \.+ +Passed" "$work/workflow.log" ||
      fault "$test did not run and pass"
  done
  local site
  site=$(only 'build/web/quillmoor-site-+([0-9.]).tar.gz')
  echo "$page: $(wc -c <"$page") bytes, $(gzip -9n <"$page" | wc -c) gzipped; $site:" \
    "$(wc -c <"$site") bytes; their tests ran in every engine"

  step "the site left open for minutes, in every engine side by side"
  # Their tests are in the build only while they run, so that the web workflow stays as it is.
  local log=$work/left-open.log status=0
  quietly cmake --preset web -DQUILLMOOR_LEFT_OPEN_TESTS=ON
  ctest --test-dir build/web -L left-open -j3 --output-on-failure 2>&1 | tee "$log" || status=$?
  quietly cmake --preset web -DQUILLMOOR_LEFT_OPEN_TESTS=OFF
  [ "$status" = 0 ] || fault "the site left open changed by itself"
  for engine in $(node tests/web/engine_names.mjs); do
    grep -Eq " Test +#[0-9]+: e2e\.web\.left_open\.$engine \.+ +Passed" "$log" ||
      fault "e2e.web.left_open.$engine did not run and pass"
  done

  step "the hosts' mutants, tried again where their code or their tests have changed"
  # The tree's incremental file holds the last full run's results (npm run mutate); the run reads
  # a copy in the build, which Stryker writes back, where a test whose stand-ins or other files
  # have changed counts as changed. It fails on any mutant that no test kills and no comment marks
  # equivalent.
  node tools/mutate.mjs --changed --concurrency 2 --allowConsoleColors false \
    --reporters clear-text,html,json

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
  node tests/e2e/held_clock.mjs "$installed/node/quillmoor.mjs" "$installed/quillmoor.wasm" \
    "$seconds" <<<x >"$work/npm-held.out"
  "${runner[@]}" "$replay" musl "$seconds" --framed </dev/null >"$work/npm-held.expected"
  cmp "$work/npm-held.out" "$work/npm-held.expected" ||
    fault "the installed package's profile at second $seconds is not musl's"
  echo "at second $seconds the installed package prints musl's profile of that second"
  local e_acute_second=1797854404
  script -qec "echo x | LANG=C.UTF-8 node tests/e2e/held_clock.mjs $installed/node/quillmoor.mjs \
    $installed/quillmoor.wasm $e_acute_second" /dev/null </dev/null >"$work/npm-terminal.out"
  grep -q $'Harjel\xC3\xA9' "$work/npm-terminal.out" ||
    fault "the installed launcher shows no é on a UTF-8 terminal at second $e_acute_second"
  echo "on a UTF-8 terminal, the installed launcher shows the é of Harjel\xC3\xA9 as UTF-8"
  out=$(npm exec --offline --yes --package="./$package" -- quillmoor <<<x 2>&1)
  [[ "$out" == *"$prompt" ]] || fault "npm exec printed: $out"
  echo "npm exec runs it from the tarball"
  node tests/web/publish_test.mjs "$package" "$prompt"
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
    quietly cmake --build --preset web --target quillmoor quillmoor_page quillmoor_site
    quietly cpack --preset web
  )
  (cd "$second/build/web" &&
    sha256sum -c "$OLDPWD/$package.sha256" "$OLDPWD/$page.sha256" "$OLDPWD/$site.sha256")
  cmp "$module" "$second/$module" && echo "$module: the same bytes"
}
