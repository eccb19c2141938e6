#!/usr/bin/env bash
# Builds everything and runs every test: the C++ tests through the test host (also under
# valgrind memcheck, label "memcheck"), the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Octave tests, and the Windows build (MinGW-w64) with the
# test-host suite under wine.
#
# The full output of the builds and of both test runs goes to build/test.log; the terminal
# shows one line per step, the output of every test that failed, and at the end one verdict
# line, "N passed, N failed" (", N skipped" when some did not run), over both test runs.
# NUMPLUG_JOBS sets the parallel jobs of the builds and of CTest (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup
jobs="${NUMPLUG_JOBS:-$(nproc)}"

mkdir -p "$root/build"
log="$root/build/test.log"
: > "$log"
echo "Full output: $log"
passed=0 failed=0 skipped=0

# Runs a build step, its output to the log; on failure shows the end of it and stops.
step() {
  local what="$1"
  shift
  echo "$what"
  echo "==== $what: $*" >> "$log"
  if ! "$@" >> "$log" 2>&1; then
    tail -n 40 "$log"
    echo "$what failed; full output in $log"
    echo "$passed passed, $((failed + 1)) failed"
    exit 1
  fi
}

# Runs CTest in a build tree, its output to the log; shows the output of each failed test
# and adds the run's counts to the totals.
tests() {
  local dir="$1" what="$2"
  shift 2
  local out="$dir/ctest.log"
  echo "$what"
  echo "==== $what" >> "$log"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure "$@") > "$out" 2>&1 || true
  cat "$out" >> "$log"
  # A failed test's status line, then its output up to the next status line.
  awk '/^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 ~ /\*\*\*/ && $0 !~ /Disabled|Skipped/) }
       /^[0-9]+% tests passed/ { show = 0 }
       show && !/^ *Start +[0-9]+: /' "$out"
  local line total nfail nskip ndisabled
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -n 1 || true)"
  if [ -z "$line" ]; then
    tail -n 20 "$out"
    echo "$what: CTest gave no summary"
    failed=$((failed + 1))
    return
  fi
  nfail="$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")"
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  # CTest counts a skipped test among those passed, and a disabled one not at all.
  nskip="$(grep -cE '^\s*[0-9]+ - .*\(Skipped\)$' "$out" || true)"
  ndisabled="$(grep -cE '^\s*[0-9]+ - .*\(Disabled\)$' "$out" || true)"
  passed=$((passed + total - nfail - nskip))
  failed=$((failed + nfail))
  skipped=$((skipped + nskip + ndisabled))
  echo "  $line"
}

step "Configuring build" cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
step "Building build" cmake --build "$root/build" -j "$jobs"
tests "$root/build" "Testing build (test host, memcheck, Octave)"

step "Configuring build-asan" cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUMPLUG_SANITIZE=ON -DNUMPLUG_BENCH=OFF
step "Building build-asan" cmake --build "$root/build-asan" -j "$jobs"
tests "$root/build-asan" "Testing build-asan (test host under the sanitizers)" -L testhost

# Windows x86-64: cross-built with MinGW-w64 (plug-ins NAME.mexw64), the test-host suite run
# under wine with a wine prefix in the build tree.
windows() {
  local dir="$root/build-mingw"
  step "Configuring build-mingw" cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" \
    -DNUMPLUG_GTEST_SOURCE=/usr/src/googletest -DNUMPLUG_BENCH=OFF
  step "Building build-mingw" cmake --build "$dir" -j "$jobs"
  tests "$dir" "Testing build-mingw (Windows: test host under wine)" -L testhost
}
windows

verdict="$passed passed, $failed failed"
[ "$skipped" -gt 0 ] && verdict="$verdict, $skipped skipped"
echo "$verdict"
[ "$failed" -eq 0 ]
