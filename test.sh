#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every
# test; then builds and runs them again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="$(nproc)"

"$root/scripts/deps.sh"

run_suite() {  # build folder, then extra CMake options
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== tests =="
run_suite "$root/build/test"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite "$root/build/sanitize" -DORX_SANITIZE=ON
