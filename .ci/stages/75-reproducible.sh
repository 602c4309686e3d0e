declare_stage reproducible "reprotest on every package and zip, and builds by another user give the same bytes" host
needs[reproducible]="@packages @windows reprotest diffoscope-minimal"

# The package workflow with its tests, then the Windows zip. reprotest runs it twice, with the
# build folder, the time, the umask and the rest of what this machine can vary; it is also the
# reference that the builds of other users are checked against.
package_build='cmake --workflow --preset package && cmake --preset windows &&
  cmake --build --preset windows && cpack --preset windows'

# Checks the packages of another tree against this tree's checksum files.
same_packages() {
  local other=$1 sums
  shift
  for sums in "$@"; do
    (cd "$other/$(dirname "$sums")" && sha256sum -c "$OLDPWD/$sums")
  done
}

stage_reproducible() {
  quietly bash -c "$package_build"

  step "another user"
  # runuser needs root; the user and group variations of reprotest need sudo to another user.
  local other
  other=$(mktemp -d /tmp/quillmoor-other-user.XXXXXX)
  chmod 755 "$other"
  copy_tree "$other/tree"
  chown -R nobody:nogroup "$other"
  (
    cd "$other/tree"
    quietly runuser -u nobody -- env HOME="$other" sh -c \
      'cmake --preset package && cmake --build --preset package && cpack --preset package'
  )
  same_packages "$other/tree" build/package/*.sha256
  rm -rf "$other"

  step "a checkout that another user owns, built by this one"
  # git won't list the files of such a checkout, so the source archive is left out, with the
  # reason and the command that would trust the checkout; the binary packages are built all the
  # same, byte for byte.
  local owned=$work/owned
  copy_tree "$owned"
  chown -R nobody:nogroup "$owned"
  (
    cd "$owned"
    cmake --preset package >"$work/owned.log" 2>&1 || { cat "$work/owned.log" >&2; fault \
      "configuring a checkout that another user owns failed"; }
    quietly cmake --build --preset package
    quietly cpack --preset package
  )
  grep -q 'safe.directory' "$work/owned.log" || fault "the missing source archive is not explained"
  [ -z "$(compgen -G "$owned/build/package/quillmoor-+([0-9.]).tar.gz")" ] ||
    fault "a source archive was made from a checkout that git won't read"
  same_packages "$owned" build/package/*.deb.sha256 build/package/*.rpm.sha256 \
    build/package/*-Linux-*.tar.gz.sha256
  echo "the packages are the same, and the source archive is left out with its reason"

  step "reprotest"
  # Every variation that this machine can make: file ordering needs FUSE, the host name a UTS
  # namespace, the kernel a personality, and the user and group sudo to another user.
  local varied=$work/reprotest
  copy_tree "$varied"
  (
    cd "$varied"
    reprotest --vary=-fileordering,-domain_host,-kernel,-user_group "$package_build" \
      'build/package/*.deb build/package/*.rpm build/package/*.tar.gz build/windows/*.zip'
  )
}
