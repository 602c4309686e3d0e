declare_stage install "the install rules, the menu entry and its metadata" host trixie sid
# The installed files, the menu entry and its metadata.
needs[install]="desktop-file-utils appstream"

stage_install() {
  cmake --workflow --preset release
  local staging=$work/install
  rm -rf "$staging"
  cmake --install build/release --prefix "$staging/usr" >/dev/null
  local installed expected
  installed=$(cd "$staging/usr" && find . -type f | sort)
  expected='./bin/quillmoor
./libexec/quillmoor/quillmoor-menu
./share/applications/org.quillmoor.quillmoor.desktop
./share/doc/quillmoor/LICENSE
./share/doc/quillmoor/README.md
./share/icons/hicolor/scalable/apps/org.quillmoor.quillmoor.svg
./share/man/man6/quillmoor.6
./share/metainfo/org.quillmoor.quillmoor.metainfo.xml'
  [ "$installed" = "$expected" ] || fault "unexpected installed files:"$'\n'"$installed"
  echo "$installed"
  desktop-file-validate "$staging"/usr/share/applications/*.desktop
  validate_metadata validate --pedantic --no-net "$staging"/usr/share/metainfo/*.xml
  validate_metadata validate-tree --pedantic --no-net "$staging"
}
