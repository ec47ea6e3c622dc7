#!/usr/bin/env bash
# Makes the application icons in data/icons/ from ORX's own overview picture:
# orxtool computes all.orx and exports it in palette 4 (dark set on light
# ground, which still reads at 16 pixels), ImageMagick trims it to the set
# and scales it to the usual icon sizes. The icons are kept in the checkout,
# so a build needs neither ImageMagick nor this script.
#   usage: scripts/make-icons.sh PATH/TO/orxtool
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
orxtool="$(realpath "${1:?usage: scripts/make-icons.sh PATH/TO/orxtool}")"
work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

(cd "$work" && "$orxtool" new >/dev/null && "$orxtool" png all.orx overview.png --palette 4 >/dev/null)
# The set lies within points 10 ... 389 of the 401 x 401 overview.
convert "$work/overview.png" -crop 380x380+10+10 +repage "$work/square.png"
for size in 16 22 24 32 48 64 128 256; do
  out="$root/data/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$out"
  convert "$work/square.png" -filter Lanczos -resize "${size}x${size}" \
          -strip -define png:exclude-chunks=date,time "$out/orx.png"
done
echo "icons written to $root/data/icons/hicolor/"
