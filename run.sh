#!/usr/bin/env bash
# Installs what is missing, builds the explorer and starts it in a pictures
# folder: pictures/ in the checkout, or the folder named as the argument.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

case "${1:-}" in
  -h|--help) echo "usage: ./run.sh [PICTURES-FOLDER]   (default: pictures/ in the checkout)"; exit 0 ;;
esac

"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DORX_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target orx -j "$(nproc)"

folder="${1:-$root/pictures}"
mkdir -p -- "$folder"
cd -- "$folder"
exec "$root/build/release/orx"
