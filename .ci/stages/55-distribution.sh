declare_stage distribution "the source archive built, tested and installed the way debhelper does it" host trixie sid
needs[distribution]="$test_suite_needs dpkg-dev blhc devscripts"

# The release's source archive, unpacked with no git, configured and built the way debhelper's
# cmake build system does it, with Debian's build flags, then tested and installed into a staging
# tree. blhc reads the build log for objects built without the flags, and hardening-check reads
# the installed program.
stage_distribution() {
  local archive listed tracked
  archive=$(make_source_archive)
  listed=$(tar -tzf "$archive" | sed 's#^[^/]*/##')
  tracked=$(git ls-files -- ':(exclude,attr:export-ignore)' | LC_ALL=C sort)
  [ "$listed" = "$tracked" ] ||
    fault "$archive does not hold exactly the tracked files that .gitattributes doesn't mark export-ignore"
  tar -tvzf "$archive" | awk '$2 != "0/0" { bad = 1 } END { exit bad }' ||
    fault "$archive has entries not owned by 0/0"
  echo "$archive holds the $(wc -l <<<"$tracked") tracked files that git exports, owned by 0/0"

  local dist=$work/distribution
  rm -rf "$dist"
  mkdir -p "$dist"
  tar -xzf "$archive" -C "$dist"
  local source
  source=$(only "$dist/quillmoor-*")
  [ ! -e "$source/.git" ] || fault "the source archive holds .git"
  local configure=(-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None
    -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var
    -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON -DFETCHCONTENT_FULLY_DISCONNECTED=ON
    -DCMAKE_INSTALL_RUNSTATEDIR=/run -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "-GUnix Makefiles"
    -DCMAKE_VERBOSE_MAKEFILE=ON -DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu
    -DCMAKE_BUILD_RPATH_USE_ORIGIN=ON -DCMAKE_INSTALL_BINDIR=games)
  (
    cd "$source"
    eval "$(dpkg-buildflags --export=sh)"
    # debhelper hands CPPFLAGS to CMake inside CFLAGS and CXXFLAGS, since CMake reads no CPPFLAGS.
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    # blhc learns the architecture from dpkg-buildpackage's line in the log.
    echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)" \
      >"$dist/build.log"
    cmake -S . -B "$dist/build" "${configure[@]}" 2>&1 | tee -a "$dist/build.log"
    # Each command's lines stay together in the log, so that blhc reads every command whole.
    cmake --build "$dist/build" --parallel "$(nproc)" -- --output-sync=target 2>&1 |
      tee -a "$dist/build.log"
    ctest --test-dir "$dist/build" --output-on-failure --parallel 4
    DESTDIR="$dist/installed" cmake --install "$dist/build"
  )

  step "blhc: every object built with Debian's flags"
  local report
  report=$(blhc --all "$dist/build.log" || true)
  [ -z "$report" ] || fault "$report"
  echo "clean"

  step "hardening-check: every feature it finds missing is explained"
  # Debian's start files (12, 13 and unstable alike) carry no CET note, so no program built with
  # them shows control-flow protection. Branch protection is an arm64 feature, which a program of
  # any other architecture can't show.
  local program=$dist/installed/usr/games/quillmoor checked missing
  checked=$(hardening-check --verbose --nocfprotection "$program" || true)
  echo "$checked"
  missing=$(grep -E ': no' <<<"$checked" |
    grep -v -e '^ Fortify Source functions: no, only unprotected' -e '(ignored)$' || true)
  if [ "$(dpkg --print-architecture)" != arm64 ]; then
    missing=$(grep -v '^ Branch Protection: no' <<<"$missing" || true)
  fi
  [ -z "$missing" ] || fault "hardening missing: $missing"
  # The program's one fortifiable call is poll on a one-element array, whose size the compiler
  # checks at build time. Newer compilers also emit memcpy and memset of their own for loops and
  # aggregates that copy or clear a whole array; fortification covers only the calls that the
  # sources make, and the sources call neither. Any other unprotected call is a fault.
  local unprotected
  unprotected=$(sed -n 's/^\tunprotected: //p' <<<"$checked" | sort -u |
    grep -vx -e poll -e memcpy -e memset || true)
  [ -z "$unprotected" ] || fault "unprotected calls beyond poll, memcpy and memset: $unprotected"
  ! grep -rnwE 'mem(cpy|set|move)' "$source"/{app,common,generation,report} ||
    fault "the sources call the C library's memory functions, which fortification must cover"

  step "configured with DEB_BUILD_OPTIONS=nocheck on a machine without GoogleTest"
  cmake -S "$source" -B "$dist/nocheck" "${configure[@]}" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
  echo "configures"
}
