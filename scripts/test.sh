#!/usr/bin/env bash
# Builds and tests every target, each in its own build tree:
#   main      GCC: the C++ tests through the test host (also under valgrind memcheck, label
#             "memcheck"), the Octave tests                                    (build/)
#   asan      the test-host suite under AddressSanitizer and UBSan             (build-asan/)
#   clang     the test-host suite built with Clang                             (build-clang/)
#   novector  the test-host suite built without the compiler's vector extensions, the path
#             of a compiler that has none (MSVC)                               (build-novector/)
#   aarch64   the test-host suite cross-built for 64-bit ARM (NEON) and run under
#             qemu-aarch64                                                     (build-aarch64/)
#   windows   the plug-ins cross-built for Windows x86-64 with MinGW-w64 as NAME.mexw64 DLLs,
#             the test-host suite run under wine                              (build-mingw/)
# NUMPLUG_TARGETS picks some of them (default: all, in this order), e.g.
#   NUMPLUG_TARGETS="main aarch64" scripts/test.sh
#
# The full output of the builds and of the test runs goes to build/test.log; the terminal
# shows one line per step, the output of every test that failed, and at the end one verdict
# line, "N passed, N failed" (", N skipped" when some did not run), over all the targets.
# NUMPLUG_JOBS sets the parallel jobs of the builds and of CTest (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup
jobs="${NUMPLUG_JOBS:-$(nproc)}"
all_targets="main asan clang novector aarch64 windows"
targets="${NUMPLUG_TARGETS:-$all_targets}"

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
  [ "$nskip" -eq 0 ] || echo "  ($nskip of them skipped)"
  # The seeded-call record's count of results that differ where exp and log are the C library's.
  grep -hoE '\[ record   \] .*' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null | sed 's/^\[ record   \]/ /' | sort -u || true
}

# Configures and builds one tree: build DIR WHAT CMAKE-ARGS...
build() {
  local dir="$1" what="$2"
  shift 2
  step "Configuring $what" cmake -S "$root" -B "$root/$dir" "$@"
  step "Building $what" cmake --build "$root/$dir" -j "$jobs"
}

# The test-host suite of a build tree alone (no memcheck, no Octave): label testhost.
testhost_target() {
  local dir="$1" what="$2"
  shift 2
  build "$dir" "$what" -DCMAKE_BUILD_TYPE=Release -DNUMPLUG_OCTAVE=OFF -DNUMPLUG_BENCH=OFF "$@"
  tests "$root/$dir" "Testing $what (test host)" -L testhost
}

target_main() {
  build build "build" -DCMAKE_BUILD_TYPE=Release
  tests "$root/build" "Testing build (test host, memcheck, Octave)"
}

target_asan() {
  build build-asan "build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMPLUG_SANITIZE=ON -DNUMPLUG_BENCH=OFF
  tests "$root/build-asan" "Testing build-asan (test host under the sanitizers)" -L testhost
}

target_clang() {
  testhost_target build-clang "build-clang (Clang)" -DCMAKE_CXX_COMPILER=clang++
}

target_novector() {
  testhost_target build-novector "build-novector (no vector extensions)" -DNUMPLUG_VECTOR=OFF
}

# Under emulation the hostile-call tests make a tenth of their calls: what they check is the
# argument handling, which the other targets run in full.
target_aarch64() {
  NUMPLUG_HOSTILE_CALLS=2000 testhost_target build-aarch64 "build-aarch64 (aarch64, under qemu-aarch64)" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DNUMPLUG_GTEST_SOURCE=/usr/src/googletest
}

target_windows() {
  build build-mingw "build-mingw (Windows x86-64, MinGW-w64)" -DCMAKE_BUILD_TYPE=Release -DNUMPLUG_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" -DNUMPLUG_GTEST_SOURCE=/usr/src/googletest
  tests "$root/build-mingw" "Testing build-mingw (test host under wine)" -L testhost
  # The suite runs there as a few shards, one CTest test each: a test that googletest skips
  # inside a shard leaves it passed, so such skips are counted here, with their reasons
  # (googletest prints "FILE:LINE: Skipped" and the reason on the next line).
  local reasons n
  reasons="$(awk '/^[0-9]+\/[0-9]+ Testing: / { shard = ($3 ~ /^testhost\.[0-9]+$/) }
                  shard && next_is_reason { print; next_is_reason = 0; next }
                  shard && /^[^ ]+:[0-9]+: Skipped$/ { next_is_reason = 1 }' \
    "$root/build-mingw/Testing/Temporary/LastTest.log" 2>/dev/null || true)"
  if [ -n "$reasons" ]; then
    n="$(wc -l <<<"$reasons")"
    skipped=$((skipped + n))
    echo "  $n tests skipped inside the shards:"
    sort <<<"$reasons" | uniq -c | sed 's/^ */    /'
  fi
}

for t in $targets; do
  case " $all_targets " in
    *" $t "*)
      start=$SECONDS
      "target_$t"
      echo "  ($t: $((SECONDS - start)) s)"
      ;;
    *) echo "NUMPLUG_TARGETS: no target \"$t\" (the targets: $all_targets)"; exit 2 ;;
  esac
done

verdict="$passed passed, $failed failed"
[ "$skipped" -gt 0 ] && verdict="$verdict, $skipped skipped"
echo "$verdict"
[ "$failed" -eq 0 ]
