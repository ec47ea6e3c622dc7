#!/usr/bin/env bash
# Installs the Debian packages ORX builds with, when some are missing: with
# apt-get when run as root, otherwise it prints the one line to run and stops.
# With --fuzz it also installs clang and its runtime for the fuzz target,
# which test.sh runs only when clang is there; with --film ffmpeg, which the
# film test and orxtool movie need; with --window Xvfb, for the test of the
# explorer's window on a real X server. The options go together.
set -euo pipefail

packages=(cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libmpfr-dev libgmp-dev libgtest-dev
          libbenchmark-dev
          dpkg-dev file)  # the last two: the Debian package (scripts/package.sh)
optional_fuzz=(clang libclang-rt-dev)
optional_film=(ffmpeg)
optional_window=(xvfb)
for option in "$@"; do
  case "$option" in
    --fuzz) packages+=("${optional_fuzz[@]}") ;;
    --film) packages+=("${optional_film[@]}") ;;
    --window) packages+=("${optional_window[@]}") ;;
    *) echo "usage: scripts/deps.sh [--fuzz] [--film] [--window]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "ORX needs these packages first; run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
