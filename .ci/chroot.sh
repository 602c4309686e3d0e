# Debian release chroots for the CI stages that build on other releases than the machine's own.

# The Debian archive that this machine's apt sources name: the first source that is neither the
# security archive nor a backports or updates suite. No archive host is named here.
debian_archive() {
  local uri
  uri=$(
    {
      awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' /etc/apt/sources.list.d/*.sources \
        2>/dev/null || true
      sed -En 's/^deb +(\[[^]]*\] +)?([^ ]+).*/\2/p' /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.list 2>/dev/null || true
    } | grep -v -e security -e backports | head -n 1
  )
  [ -n "$uri" ] || fault "no Debian archive among this machine's apt sources"
  echo "$uri"
}

# Runs a command as root inside a chroot, with /dev, /proc and /sys mounted in a mount namespace
# of its own, so that the mounts end with the command whatever happens to it.
in_chroot() {
  local root=$1
  shift
  unshare --mount --propagation private sh -c '
    root=$1
    shift
    mount --rbind /dev "$root/dev" && mount -t proc proc "$root/proc" &&
      mount -t sysfs sys "$root/sys" && mount -t tmpfs tmpfs "$root/tmp" &&
      exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 CI=true "$@"' sh "$root" "$@"
}

# Makes a minimal chroot of a Debian suite with the given packages, once: a chroot that is already
# complete is kept as it is. A package written PACKAGE? is installed where the suite has it.
make_chroot() {
  local suite=$1 root=$2
  shift 2
  [ -e "$root/.complete" ] && return 0
  local archive try
  archive=$(debian_archive)
  # debootstrap mounts /proc and /sys in the chroot while it works; in a mount namespace of its
  # own those mounts end with it, even when it is stopped halfway. A package that the archive
  # fails to send once (seen while a mirror updates) is asked for again, in a new chroot.
  for try in 1 2 3; do
    rm -rf "$root"
    mkdir -p "$root"
    unshare --mount --propagation private debootstrap --variant=minbase "$suite" "$root" \
      "$archive" >"$root.log" 2>&1 && break
    tail -n 30 "$root.log" >&2
    [ "$try" != 3 ] || fault "debootstrap of $suite failed three times"
    echo "debootstrap of $suite failed; trying again" >&2
    sleep 10
  done
  echo "deb $archive $suite main" >"$root/etc/apt/sources.list"
  # Unstable's archive is renewed every few hours, so a mirror or a snapshot that the machine
  # takes it from can carry a Release file whose Valid-Until has passed. Its signature is still
  # checked; only its age is not.
  [ "$suite" != sid ] || echo 'Acquire::Check-Valid-Until "false";' \
    >"$root/etc/apt/apt.conf.d/99quillmoor-unstable"
  echo 'APT::Install-Recommends "false";' >"$root/etc/apt/apt.conf.d/99quillmoor-no-recommends"
  # The chroot only builds and tests: the packages' documentation and man pages, and the man-db
  # index that would be rebuilt for them, cost unpacking time and serve nothing there.
  printf '%s\n' 'path-exclude=/usr/share/doc/*' 'path-include=/usr/share/doc/*/copyright' \
    'path-exclude=/usr/share/man/*' 'path-exclude=/usr/share/info/*' \
    >"$root/etc/dpkg/dpkg.cfg.d/99quillmoor-no-docs"
  echo 'man-db man-db/auto-update boolean false' | in_chroot "$root" debconf-set-selections
  in_chroot "$root" apt-get -o Acquire::Retries=3 update -qq >>"$root.log" 2>&1 ||
    { tail -n 30 "$root.log" >&2; fault "updating the $suite chroot's package lists failed"; }
  local package packages=()
  for package in "$@"; do
    if [[ "$package" == *'?' ]]; then
      in_chroot "$root" apt-cache show "${package%'?'}" >/dev/null 2>&1 || continue
      package=${package%'?'}
    fi
    packages+=("$package")
  done
  in_chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3 \
    install -y -qq "${packages[@]}" >>"$root.log" 2>&1 ||
    { tail -n 30 "$root.log" >&2; fault "installing the packages into the $suite chroot failed"; }
  in_chroot "$root" apt-get clean
  touch "$root/.complete"
}
