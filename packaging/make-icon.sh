#!/usr/bin/env bash
# Draws the Windows icon, quillmoor.ico, from the one drawing quillmoor.svg, in the sizes that
# Explorer asks for. The icon is kept in the tree so that a Windows build needs neither tool; run
# this again after the drawing changes. Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 24 32 48 64 256; do
  rsvg-convert --width "$size" --height "$size" quillmoor.svg --output "$work/$size.png"
  pngs+=("$work/$size.png")
done
# The largest size is stored as PNG, as Windows does it, and the others as bitmaps.
icotool --create --output quillmoor.ico --raw="$work/256.png" "${pngs[@]:0:5}"
