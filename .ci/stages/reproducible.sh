# A stage of .ci/run, which sources this file.

# Checks the packages of another tree against this tree's checksum files.
same_packages() {
  local other=$1 sums
  shift
  for sums in "$@"; do
    (cd "$other/$(dirname "$sums")" && sha256sum -c "$OLDPWD/$sums")
  done
}

stage_reproducible() {
  build_packages

  step "another folder, later"
  local second=$work/second
  copy_tree "$second"
  sleep 2
  (
    cd "$second"
    build_packages
  )
  same_packages "$second" build/package/*.sha256 build/windows/*.sha256

  step "another user, with umask 002"
  # runuser needs root; the user and group variations of reprotest need sudo to another user.
  local other
  other=$(mktemp -d /tmp/quillmoor-other-user.XXXXXX)
  chmod 755 "$other"
  copy_tree "$other/tree"
  chown -R nobody:nogroup "$other"
  (
    cd "$other/tree"
    quietly runuser -u nobody -- env HOME="$other" sh -c 'umask 002 &&
      cmake --preset package && cmake --build --preset package && cpack --preset package' 
  )
  same_packages "$other/tree" build/package/*.sha256
  rm -rf "$other"

  step "reprotest"
  # Every variation that this machine can make: file ordering needs FUSE, the host name a UTS
  # namespace, the kernel a personality, and the user and group sudo to another user.
  local varied=$work/reprotest
  copy_tree "$varied"
  (
    cd "$varied"
    reprotest --vary=-fileordering,-domain_host,-kernel,-user_group \
      'cmake --workflow --preset package' \
      'build/package/*.deb build/package/*.rpm build/package/*.tar.gz'
  )
}
