declare_stage screen-reader "the site with a real screen reader: Orca in Firefox and Chromium on a desktop of its own, driven by real key presses, heard through Speech Dispatcher's log" host
needs[screen-reader]="@web dbus-daemon dbus-session-bus-common at-spi2-core libatk-adaptor speech-dispatcher orca xdotool procps"

# The web preset's build with the screen reader's tests, which must run and pass rather than be
# skipped. They are left out of the build again afterwards, so that the web stage stays as it is.
stage_screen-reader() {
  tools/install-zig.sh
  quietly npm ci
  quietly cmake --preset web -DQUILLMOOR_SCREEN_READER_TESTS=ON
  quietly cmake --build --preset web --target quillmoor_site replay_profile
  local log=$work/screen-reader.log status=0 engine
  # On two cores, Orca in Chromium sometimes reads the page as it loads (its summary, in browse
  # mode), and then the keys after the first character reach no control: half the runs there.
  # Each test gets five tries until that is mended.
  ctest --test-dir build/web -L screen-reader --output-on-failure --repeat until-pass:5 2>&1 |
    tee "$log" || status=$?
  quietly cmake --preset web -DQUILLMOOR_SCREEN_READER_TESTS=OFF
  [ "$status" = 0 ] || fault "the screen reader's tests failed"
  for engine in firefox chromium; do
    grep -Eq " Test +#[0-9]+: e2e\.screen_reader\.$engine \.+ +Passed" "$log" ||
      fault "e2e.screen_reader.$engine did not run and pass"
  done
}
