#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every
# test; builds everything again as a Release build, warnings as errors too;
# then builds and runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then runs the tests that drive the engine's
# threads under ThreadSanitizer; then, when clang is installed, fuzzes the
# picture readers for about 30 seconds under the first two. Exits non-zero
# on any failure.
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
# Tests that need a program this machine lacks are skipped; say which and why.
command -v ffmpeg >/dev/null 2>&1 ||
  echo "ffmpeg is not installed: the film test was skipped (scripts/deps.sh --film installs it)"
command -v Xvfb >/dev/null 2>&1 ||
  echo "Xvfb is not installed: the X window test was skipped (scripts/deps.sh --window installs it)"
# Optimised code draws warnings of its own (GCC's -Wrestrict, -Wstringop-*):
# the Release build must be clean too. Built, not run.
echo "== Release build with warnings as errors =="
cmake -S "$root" -B "$root/build/release-werror" -DCMAKE_BUILD_TYPE=Release -DORX_WERROR=ON >/dev/null
cmake --build "$root/build/release-werror" -j "$jobs"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite "$root/build/sanitize" -DORX_SANITIZE=ON
echo "== engine threads under ThreadSanitizer =="
configure "$root/build/tsan" -DORX_TSAN=ON -DORX_SDL=OFF
cmake --build "$root/build/tsan" -j "$jobs" --target test_engine test_ui test_tools orxtool
(cd "$root/build/tsan" && TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
   ctest --output-on-failure -j "$jobs" -R "$tsan_tests")

echo "== fuzzing the picture readers (30 s, AddressSanitizer and UndefinedBehaviorSanitizer) =="
if command -v clang++ >/dev/null 2>&1; then
  fuzz="$root/build/fuzz"
  # The engine's x87 loop is written in Intel syntax inside inline assembly,
  # which clang's own assembler does not take: the system assembler does.
  # -fno-autolink: clang would give every object an empty .linker-options
  # section of a type only its own tools know, which the system assembler
  # warns of once a file.
  cmake -S "$root" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORX_WERROR=ON -DORX_SANITIZE=ON -DORX_FUZZ=ON \
        -DORX_TESTS=OFF -DORX_SDL=OFF "-DCMAKE_CXX_FLAGS=-fno-integrated-as -fno-autolink" >/dev/null
  cmake --build "$fuzz" -j "$jobs" --target orx_fuzz orxtool
  rm -rf "$fuzz/seeds"
  "$root/tests/fuzz/make_seeds.sh" "$fuzz/orxtool" "$fuzz/seeds"
  mkdir -p "$fuzz/corpus"
  # libFuzzer reports every new input it finds: that goes to the log, and one
  # line here says how it went. A crash leaves its input in build/fuzz.
  log="$fuzz/fuzz.log"
  fuzz_status=0
  "$fuzz/orx_fuzz" -max_total_time=30 -max_len=8192 -timeout=10 -close_fd_mask=3 \
                   -artifact_prefix="$fuzz/" "$fuzz/corpus" "$fuzz/seeds" >"$log" 2>&1 || fuzz_status=$?
  runs="$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | grep -o '[0-9]*' || true)"
  [ -n "$runs" ] || runs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)"
  crashes="$(grep -c '^artifact_prefix=.*Test unit written to' "$log" || true)"
  echo "fuzzing: ${runs:-no} runs, crashes: ${crashes:-0} (exit status $fuzz_status); the log is $log"
  if [ "$fuzz_status" -ne 0 ]; then
    grep -m 5 -E '^==[0-9]+==ERROR|^SUMMARY|Test unit written to' "$log" || true
    exit 1
  fi
else
  echo "clang++ is not installed: fuzzing skipped (scripts/deps.sh --fuzz installs it)"
fi
