declare_stage packages "the packages, their end-to-end tests, lintian and rpmlint" host trixie sid
# On Debian 12 the .deb must install beside chromium, whose x11-utils gives the luit command there.
needs_packages() {
  echo "$test_suite_needs dpkg-dev file rpm rpmlint lintian appstream"
  [ "$1" != bookworm ] || echo chromium
}

stage_packages() {
  cmake --workflow --preset package
  local deb rpm tgz contents
  deb=$(only 'build/package/*.deb')
  rpm=$(only 'build/package/*.rpm')
  tgz=$(only 'build/package/*-Linux-*.tar.gz')
  dpkg-deb --field "$deb" Package Version Section Depends
  # Each listing is read whole before it is searched: grep -q on a pipe would stop reading early
  # and fail the listing command with SIGPIPE.
  contents=$(dpkg-deb --contents "$deb")
  local path
  for path in ./usr/games/quillmoor ./usr/share/man/man6/quillmoor.6.gz \
    ./usr/share/doc/quillmoor/copyright; do
    grep -q " $path\$" <<<"$contents" || fault "$deb holds no $path"
  done
  grep -q '/share/doc/quillmoor/LICENSE$' <<<"$(tar -tzf "$tgz")" || fault "$tgz holds no LICENSE"
  grep -qx /usr/share/doc/quillmoor/LICENSE <<<"$(rpm -qlp "$rpm")" || fault "$rpm holds no LICENSE"

  step "the binary archive's launcher finds the program wherever the archive is unpacked"
  # The package workflow's e2e.menu_launcher runs the launcher of this layout in a terminal; here
  # the archive must hold the program where that launcher looks for it.
  local unpacked=$work/binary-archive launcher to_program
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  tar -xzf "$tgz" -C "$unpacked"
  launcher=$(only "$unpacked/*/libexec/quillmoor/quillmoor-menu")
  to_program=$(sed -n 's#^program="$(dirname -- "$0")/\(.*\)"$#\1#p' "$launcher")
  [ -x "$(dirname "$launcher")/$to_program" ] ||
    fault "$launcher looks for the program at $to_program, which the archive doesn't hold"
  echo "$launcher finds $to_program"

  step "the program's read-only data is not executable"
  local layout segment flags
  layout=$(readelf -lW build/package/quillmoor)
  segment=$(awk '/Section to Segment mapping/ { mapping = 1 }
    mapping && / \.rodata / { print $1 + 0 }' <<<"$layout")
  flags=$(awk -v wanted="$segment" '/^ +[A-Z_]+ +0x/ { if (n++ == wanted) print $(NF - 1) }' \
    <<<"$layout")
  echo ".rodata is in segment $segment, flags $flags"
  [ -n "$flags" ] && [[ "$flags" != *E* ]] || fault ".rodata is in an executable segment"

  step "the packages declare the newest C library that the program needs"
  local newest declared
  newest=$(objdump -p build/package/quillmoor | sed -n 's/.* GLIBC_\([0-9.]*\)$/\1/p' |
    sort -V | tail -1)
  declared=$(dpkg-deb --field "$deb" Depends | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
  echo "the program needs glibc $newest; the .deb declares libc6 (>= $declared)"
  dpkg --compare-versions "$declared" ge "$newest" || fault "$deb declares too old a libc6"
  grep -q "^libc.so.6(GLIBC_$newest)" <<<"$(rpm -qRp "$rpm")" ||
    fault "$rpm does not require libc.so.6(GLIBC_$newest)"

  step "the .rpm owns only its own directories"
  local directories foreign
  directories=$(rpm -qlvp "$rpm" | awk '/^d/ { print $NF }')
  echo "$directories"
  foreign=$(grep -v '/quillmoor\(/\|$\)' <<<"$directories" || true)
  [ -z "$foreign" ] || fault "directories of other packages:"$'\n'"$foreign"

  step "lintian: no tag but the overrides that the package ships"
  # Overridden tags are not shown; anything shown is a fault. The one exception has no override,
  # since Debian 12's lintian doesn't know the tag and would refuse it: from Debian 13 on, lintian
  # reports appstream-metadata-validation-failed for any warning of appstream's, and the one
  # warning that the metadata gets, for the home page that the project doesn't have, is let
  # through after the package's own tree has been validated.
  local tags failed_metadata='W: quillmoor: appstream-metadata-validation-failed '
  tags=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null)
  if grep -q "^$failed_metadata" <<<"$tags"; then
    local tree=$work/deb-tree
    rm -rf "$tree"
    dpkg-deb -x "$deb" "$tree"
    validate_metadata validate-tree --no-net "$tree" >/dev/null
    tags=$(grep -v "^$failed_metadata" <<<"$tags" || true)
  fi
  [ -z "$tags" ] || fault "$tags"
  lintian --pedantic --display-info --show-overrides "$deb" 2>/dev/null
  echo "clean"

  step "rpmlint: nothing beyond the tags that the shipped rpmlintrc explains"
  rpmlint -r packaging/quillmoor.rpmlintrc "$rpm"

  step "the .deb installs with apt beside what this machine has, and removes nothing"
  local plan removed
  plan=$(apt-get install --simulate --no-install-recommends "./$deb")
  removed=$(grep '^Remv ' <<<"$plan" || true)
  [ -z "$removed" ] || fault "installing $deb would remove:"$'\n'"$removed"
  quietly apt-get install -y --no-install-recommends "./$deb"
  [ "$(dpkg-query -W -f='${Status}' quillmoor)" = "install ok installed" ] ||
    fault "$deb did not install"
  command -v luit >/dev/null || fault "$deb installed without the luit command"
  local beside
  beside=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' chromium luit x11-utils 2>/dev/null |
    awk '/^ii/ { printf "%s ", $2 }' || true)
  echo "installed beside: ${beside:-none of chromium, luit and x11-utils}"
  quietly apt-get purge -y quillmoor
}
