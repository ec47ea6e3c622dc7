#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every
# test; then builds and runs them again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then runs the tests that drive the engine's
# threads under ThreadSanitizer. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="$(nproc)"

"$root/scripts/deps.sh"

configure() {  # build folder, then extra CMake options
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORX_WERROR=ON "$@" >/dev/null
}

run_suite() {  # build folder, then extra CMake options
  local dir="$1"; shift
  configure "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

# The engine's tests, the interrupt menu's (a request while the threads
# iterate) and orxtool's; any report of the sanitizer fails the test.
tsan_tests='^(ComputeTest|ScanTest|ThreadsTest|IterateTest|.*Interrupt.*|OrxtoolTest)\.'

echo "== tests =="
run_suite "$root/build/test"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite "$root/build/sanitize" -DORX_SANITIZE=ON
echo "== engine threads under ThreadSanitizer =="
configure "$root/build/tsan" -DORX_TSAN=ON -DORX_SDL=OFF
cmake --build "$root/build/tsan" -j "$jobs" --target test_engine test_ui test_tools orxtool
(cd "$root/build/tsan" && TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
   ctest --output-on-failure -j "$jobs" -R "$tsan_tests")
