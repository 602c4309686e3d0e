declare_stage windows "the Windows builds on both C runtimes, their tests under wine, and the zips" host trixie/2
# The Universal C Runtime's cross compiler comes with Debian 13.
needs[windows]="g++-mingw-w64-x86-64 g++-mingw-w64-ucrt64? wine wine64 python3-pefile googletest"

# The unit tests, the end-to-end rows and the check of the DLLs run under wine in each workflow;
# the fault table then runs twice more, since a message of wine's own would show only now and
# then.
windows_workflow() {
  local preset=$1
  cmake --workflow --preset "$preset"
  only "build/$preset/*.zip"
  step "$preset: the fault table three times in a row under $(wine --version 2>/dev/null)"
  ctest --preset "$preset" -R '^e2e\.windows\.faults$' --repeat until-fail:3
}

stage_windows() {
  windows_workflow windows
  if command -v x86_64-w64-mingw32ucrt-g++ >/dev/null; then
    windows_workflow windows-ucrt
  else
    step "windows-ucrt skipped: this release has no cross compiler for the Universal C Runtime"
    echo "g++-mingw-w64-ucrt64 comes with Debian 13; the debian-releases stage builds and tests"
    echo "the windows-ucrt workflow in its Debian 13 chroot."
  fi
}
