#!/usr/bin/env bash
# Installs what is missing, builds the explorer and orxtool, says where they
# are, and starts the explorer in a pictures folder: pictures/ in the
# checkout, or the folder named as the argument.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

case "${1:-}" in
  -h|--help) echo "usage: ./run.sh [PICTURES-FOLDER]   (default: pictures/ in the checkout)"; exit 0 ;;
esac

"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DORX_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target orx orxtool -j "$(nproc)"

folder="${1:-$root/pictures}"
mkdir -p -- "$folder"
cd -- "$folder"
echo "explorer: $root/build/release/orx"
echo "orxtool:  $root/build/release/orxtool"
echo "pictures: $(pwd)"
# Without a display the window cannot open; the command line still works.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
  echo "No display here: the explorer needs a desktop (X11 or Wayland) to open its window." >&2
  echo "orxtool works without one: $root/build/release/orxtool --help" >&2
  exit 1
fi
exec "$root/build/release/orx"
