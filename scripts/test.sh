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
#   oldx86    the test-host suite of build/ under qemu-x86_64 as two older x86-64 processors
#             side by side: Nehalem (SSE4.2 alone) and Haswell (AVX2, no AVX-512) (build-oldx86/)
# NUMPLUG_TARGETS picks some of them (default: all, in this order), e.g.
#   NUMPLUG_TARGETS="main aarch64" scripts/test.sh
#
# The full output of the builds and of the test runs goes to build/test.log; the terminal
# shows one line per step, where each build has got to (every 10 s) and how many tests each
# run has finished (every 15 s; scripts/progress.sh), the output of every test that failed,
# and at the end one verdict line, "N passed, N failed" (", N skipped" when some did not
# run), over all the targets.
# Each target's summary says which vector widths its suite ran ("widths run: 1 2 4 8"), and
# a build that printed a warning or a note fails.
# NUMPLUG_JOBS sets the parallel jobs of the builds and of CTest (default: all cores).
# A target whose tests all passed is recorded with the hash of everything its run reads (see
# tests_key below); while none of it changes, a re-run shows that record instead of running
# the tests again, saying so (NUMPLUG_TESTS_RERUN=1 runs them anyway).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
. "$root/scripts/progress.sh"
jobs="${NUMPLUG_JOBS:-$(nproc)}"
all_targets="main asan clang novector aarch64 windows oldx86"
targets="${NUMPLUG_TARGETS:-$all_targets}"

mkdir -p "$root/build"
log="$root/build/test.log"
: > "$log"
echo "Full output: $log"
passed=0 failed=0 skipped=0

# Ends the processes PIDS and all their descendants (the test runs started so far).
numplug_stop_tree() {
  local p c
  for p in "$@"; do
    for c in $(ps -o pid= --ppid "$p" 2> /dev/null || true); do numplug_stop_tree "$c"; done
    kill "$p" 2> /dev/null || true
  done
}
pids=()
# An interrupted run stops the test runs it has started as well (they ignore the terminal's
# interrupt, as a script's background commands do).
trap 'numplug_stop_tree "${pids[@]}"; exit 130' INT TERM

# Runs a build step, its output to the log and its progress to the terminal
# (scripts/progress.sh); on failure shows the end of the log and stops.
step() {
  local what="$1"
  shift
  echo "$what"
  echo "==== $what: $*" >> "$log"
  if ! { "$@" 2>&1 | numplug_progress "$log"; }; then
    tail -n 40 "$log"
    echo "$what failed; full output in $log"
    echo "$passed passed, $((failed + 1)) failed"
    exit 1
  fi
}

# The key of a tree's test run: tests_key DIR ARGS... prints the SHA-256 of everything the
# run reads and executes, as it is now:
# - every file of the checkout but .git and the build trees (the sources, the test
#   scripts and data, the toolbox and help files, this script), by content;
# - every file of the build tree DIR (for oldx86 also of build/, whose suite it runs): the
#   programs, plug-ins, test lists and objects, but not what the tests themselves write there
#   (the CTest logs, the recorded runs and the work folders below), nor the build tool's own
#   records in CMakeFiles/ but the objects (make rewrites its lists of dependencies in the
#   first build after a tree's first, with nothing to compile);
# - the Debian packages installed (dpkg's status file: the compilers, Octave with its
#   functions, valgrind, qemu, wine, the system's libraries) and the programs the runs start
#   as found on PATH (their path, size and time);
# - the processor's features (the vector widths run), the user, the resource limits, CTest's
#   arguments and the environment the tests read (NUMPLUG_* but NUMPLUG_TARGETS, NUMPLUG_JOBS and the *_RERUN
#   switches, GTEST_*, OCTAVE*, WINE*, QEMU_*, CCACHE_*, LD_*, PATH, the locale, the
#   compiler variables).
# A file of the tree or the checkout that the key leaves out is a folder the tests write to;
# one the key wrongly takes in only makes the run repeat.
tests_key() {
  local dir="$1"
  shift
  local dirs=("$dir") d p
  [ "$dir" != "$root/build-oldx86" ] || dirs+=("$root/build")
  {
    printf 'ctest %s\n' "$*"
    env | LC_ALL=C sort | grep -E '^(NUMPLUG_|GTEST_|OCTAVE|WINE|QEMU_|CCACHE_|LD_|PATH=|HOME=|TMPDIR=|LANG=|LANGUAGE=|LC_|CC=|CXX=|CPP=|CFLAGS=|CXXFLAGS=|CPPFLAGS=|LDFLAGS=)' |
      grep -vE '^NUMPLUG_(TARGETS|JOBS|[A-Z_]*_RERUN)=' || true
    grep -m 1 -E '^(flags|Features)' /proc/cpuinfo 2> /dev/null || true
    id -u
    ulimit -a
    sha256sum /var/lib/dpkg/status 2> /dev/null || true
    for p in cmake ctest make g++ gcc clang++ ccache octave-cli mkoctfile valgrind qemu-aarch64 qemu-x86_64 \
      wine wine64 clang-format nm readelf objdump aarch64-linux-gnu-g++ x86_64-w64-mingw32-g++ sbatch slurmctld; do
      p="$(command -v "$p" || true)"
      [ -z "$p" ] || stat -L -c '%n %s %Y' "$p" "$(readlink -f "$p")"
    done
    # The checkout, without .git, the build trees (each holds a CMakeCache.txt) and this
    # script's log (in build/, which is no tree when main is not among the targets).
    (cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name .git \
      -exec sh -c '[ -d "$1" ] && [ -f "$1/CMakeCache.txt" ] || printf "%s\0" "$1"' prune {} \; |
      xargs -0 -I{} find {} \( -type f -o -type l \) ! -path ./build/test.log -print0 | LC_ALL=C sort -z |
      xargs -0 -r sha256sum)
    for d in "${dirs[@]}"; do
      (cd "$d" && find . \( -path ./Testing -o -path ./recorded -o -path ./ctest.log -o -path ./summary \
        -o -path ./counts -o -path ./test.log -o -path ./compiler-cache -o -path ./wine -o -path ./passed \
        -o -path ./tests/memcheck -o -path ./tests/leak_check -o -path ./tests/quiet_build \
        -o -path ./tests/package_test -o -path ./tests/toolbox_test -o -path ./tests/kernelhost \
        -o -path ./tests/slurm -o \( -path '*/CMakeFiles/*' -type f ! -name '*.o' ! -name '*.obj' \) \) -prune \
        -o \( -type f -o -type l \) -print0 |
        LC_ALL=C sort -z | xargs -0 -r sha256sum | sed "s|  \./|  $d/|")
    done
  } 2>&1 | sha256sum | cut -d' ' -f1
}

# Runs CTest in a build tree: tests DIR ARGS... Its output goes to DIR/ctest.log; the
# lines to show (the output of each failed test, the summary) go to standard output, and
# the run's counts to DIR/counts as "passed failed skipped".
# A run in which every test passed is recorded in DIR/recorded with its key (tests_key).
# While the key stays the same, the run is not repeated: its record is shown again (its
# lines, its counts, its CTest log), saying so; NUMPLUG_TESTS_RERUN=1 in the environment, or
# removing DIR/recorded, runs it again.
tests() {
  local dir="$1"
  shift
  local rec="$dir/recorded" key
  key="$(tests_key "$dir" "$@")"
  if [ "${NUMPLUG_TESTS_RERUN:-}" != 1 ] && [ -f "$rec/key" ] && [ "$(cat "$rec/key")" = "$key" ] &&
    [ -f "$rec/shown" ] && [ -f "$rec/counts" ] && [ -f "$rec/ctest.log" ]; then
    echo "  passed before with all these inputs (key ${key:0:16}); not run again (NUMPLUG_TESTS_RERUN=1 runs it). Then:"
    cat "$rec/shown"
    cp "$rec/ctest.log" "$dir/ctest.log"
    cp "$rec/counts" "$dir/counts"
    return
  fi
  rm -rf "$rec"
  local shown
  shown="$(tests_run "$dir" "$@")"
  [ -z "$shown" ] || printf '%s\n' "$shown"
  local p f s
  if read -r p f s < "$dir/counts" && [ "$f" -eq 0 ]; then
    mkdir -p "$rec"
    printf '%s\n' "$shown" > "$rec/shown"
    cp "$dir/ctest.log" "$rec/ctest.log"
    cp "$dir/counts" "$rec/counts"
    echo "$key" > "$rec/key"
  fi
}

tests_run() {
  local dir="$1"
  shift
  local out="$dir/ctest.log"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure "$@") > "$out" 2>&1 || true
  # A failed test's status line, then its output up to the next status line.
  awk '/^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 ~ /\*\*\*/ && $0 !~ /Disabled|Skipped/) }
       /^[0-9]+% tests passed/ { show = 0 }
       show && !/^ *Start +[0-9]+: /' "$out"
  local line total nfail nskip ndisabled reasons nshard
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -n 1 || true)"
  if [ -z "$line" ]; then
    tail -n 20 "$out"
    echo "  CTest gave no summary"
    echo "0 1 0" > "$dir/counts"
    return
  fi
  nfail="$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")"
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  # CTest counts a skipped test among those passed, and a disabled one not at all.
  nskip="$(grep -cE '^\s*[0-9]+ - .*\(Skipped\)$' "$out" || true)"
  ndisabled="$(grep -cE '^\s*[0-9]+ - .*\(Disabled\)$' "$out" || true)"
  echo "  $line"
  [ "$nskip" -eq 0 ] || echo "  ($nskip of them skipped)"
  # Under an emulator the suite runs as a few googletest shards, one CTest test each
  # (testhost.K). The tests inside a passing shard are counted here instead of the shard:
  # googletest ends each shard with "[  PASSED  ] N tests." and prints each test it skips as
  # "FILE:LINE: Skipped" with the reason on the next line; the skips are named by reason.
  local tlog="$dir/Testing/Temporary/LastTest.log" shards inner
  shards="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: testhost\.[0-9]+ .* Passed' "$out" || true)"
  inner="$(awk '/^[0-9]+\/[0-9]+ Testing: / { shard = ($3 ~ /^testhost\.[0-9]+$/) }
                shard && /^\[  PASSED  \] [0-9]+ tests?\.$/ { n += $4 }
                END { print n + 0 }' "$tlog" 2>/dev/null || echo 0)"
  reasons="$(awk '/^[0-9]+\/[0-9]+ Testing: / { shard = ($3 ~ /^testhost\.[0-9]+$/) }
                  shard && next_is_reason { print; next_is_reason = 0; next }
                  shard && /^[^ ]+:[0-9]+: Skipped$/ { next_is_reason = 1 }' "$tlog" 2>/dev/null || true)"
  nshard=0
  if [ -n "$reasons" ]; then
    nshard="$(wc -l <<<"$reasons")"
    echo "  $nshard tests skipped inside the shards:"
    sort <<<"$reasons" | uniq -c | sed 's/^ */    /'
  fi
  [ "$shards" -eq 0 ] || echo "  $inner tests passed inside $shards shards"
  # The seeded-call record's count of results that differ where exp and log are the C library's.
  grep -hoE '\[ record   \] .*' "$tlog" 2>/dev/null | sed 's/^\[ record   \]/ /' | sort -u || true
  # The vector widths the suite ran at, as it prints them (valgrind's processor has no AVX-512).
  awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
       sub(/^\[ widths   \] /, "") { print "  " (name ~ /^memcheck\./ ? "under valgrind, " : "") $0 }' \
    "$tlog" 2>/dev/null | sort -u || true
  echo "$((total - nfail - nskip - shards + inner)) $nfail $((nskip + ndisabled + nshard))" > "$dir/counts"
}

# Configures and builds one tree: build DIR WHAT CMAKE-ARGS... Every tree compiles through
# ccache when the machine has it (none given, a tree configured with it before drops it).
build() {
  local dir="$1" what="$2"
  shift 2
  step "Configuring $what" cmake -S "$root" -B "$root/$dir" "$@" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
  step "Building $what" cmake --build "$root/$dir" -j "$jobs"
}

# Each target: its tree, its name on the terminal, its build and its test run.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
testhost_flags=(-DCMAKE_BUILD_TYPE=Release -DNUMPLUG_OCTAVE=OFF -DNUMPLUG_BENCH=OFF "$werror")

tree_main=build what_main="build (test host, memcheck, Octave)"
build_main() { build build "build" -DCMAKE_BUILD_TYPE=Release "$werror"; }
test_main() { tests "$root/build"; }

tree_asan=build-asan what_asan="build-asan (test host under the sanitizers)"
# The sanitizer tree at -O1: the instrumented lane solvers take several times as long to
# optimise at -O2 (solvethree.cc 136 s of one core against 24 s), and -O1 keeps the checks
# whole (the sanitizers instrument every access whatever the level).
build_asan() {
  build build-asan "build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
    -DNUMPLUG_SANITIZE=ON -DNUMPLUG_BENCH=OFF "$werror"
}
test_asan() { tests "$root/build-asan" -L testhost; }

tree_clang=build-clang what_clang="build-clang (Clang, test host)"
build_clang() { build build-clang "build-clang (Clang)" "${testhost_flags[@]}" -DCMAKE_CXX_COMPILER=clang++; }
test_clang() { tests "$root/build-clang" -L testhost; }

tree_novector=build-novector what_novector="build-novector (no vector extensions, test host)"
build_novector() {
  build build-novector "build-novector (no vector extensions)" "${testhost_flags[@]}" -DNUMPLUG_VECTOR=OFF
}
test_novector() { tests "$root/build-novector" -L testhost; }

tree_aarch64=build-aarch64 what_aarch64="build-aarch64 (aarch64 test host, under qemu-aarch64)"
build_aarch64() {
  build build-aarch64 "build-aarch64 (aarch64)" "${testhost_flags[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DNUMPLUG_GTEST_SOURCE=/usr/src/googletest
}
# Under emulation the hostile-call tests make a tenth of their calls: what they check is the
# argument handling, which the other targets run in full. The single large systems stop at
# order 1000 there (order 2000 alone takes minutes emulated; 1000 crosses as many kinds of
# panel boundary), and the larger ones are reported skipped.
test_aarch64() {
  NUMPLUG_HOSTILE_CALLS=2000 NUMPLUG_LARGEST_ORDER=1000 tests "$root/build-aarch64" -L testhost
}

tree_windows=build-mingw what_windows="build-mingw (Windows x86-64 test host, under wine)"
build_windows() {
  build build-mingw "build-mingw (Windows x86-64, MinGW-w64)" -DCMAKE_BUILD_TYPE=Release -DNUMPLUG_BENCH=OFF "$werror" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" -DNUMPLUG_GTEST_SOURCE=/usr/src/googletest
}
test_windows() { tests "$root/build-mingw" -L testhost; }

# The suite of the main tree (built with it, or here when main is not among the targets) as
# 12 shards per processor model, each recorded when it passes (tests/emulated_test.cmake),
# with the reductions of the aarch64 target.
tree_oldx86=build-oldx86 what_oldx86="build-oldx86 (build/'s test host under qemu-x86_64 -cpu Nehalem and Haswell)"
build_oldx86() {
  case " $targets " in
    *" main "*) ;;
    *) build_main ;;
  esac
  step "Configuring build-oldx86 (qemu-x86_64 -cpu Nehalem, Haswell)" cmake -S "$root/tests/emulated" \
    -B "$root/build-oldx86" -DSOURCE="$root" -DSUITE="$root/build/tests/numplug_tests" \
    -DPLUGINS="$root/build/testhost-plugins" -DEMULATOR=qemu-x86_64 "-DMODELS=Nehalem;Haswell" -DSHARDS=12
}
test_oldx86() {
  NUMPLUG_HOSTILE_CALLS=2000 NUMPLUG_LARGEST_ORDER=1000 tests "$root/build-oldx86" -L testhost
}

for t in $targets; do
  case " $all_targets " in
    *" $t "*) ;;
    *) echo "NUMPLUG_TARGETS: no target \"$t\" (the targets: $all_targets)"; exit 2 ;;
  esac
done
# The Debian packages of the targets run, and of those alone: each target's list is its
# line numplug_packages_TARGET in scripts/setup.sh.
needed=""
for t in $targets; do
  list="numplug_packages_$t"
  if [ -z "${!list+set}" ]; then echo "scripts/setup.sh has no list numplug_packages_$t"; exit 2; fi
  needed="$needed ${!list}"
done
numplug_setup $needed

# The builds one after the other, each using every job; then the test runs of all the
# targets side by side (they share the cores as one CTest run would), their results shown
# in the order of the targets. (Test runs started beside the later builds were measured
# slower: the cold run's CPU grew by a fifth, more than the idle cores they filled.)
for t in $targets; do
  start=$SECONDS
  "build_$t"
  echo "  ($t build: $((SECONDS - start)) s)"
done

echo "Testing: $targets (side by side)"
start=$SECONDS
pids=() runs=()
for t in $targets; do
  tree="tree_$t"
  rm -f "$root/${!tree}/counts" "$root/${!tree}/ctest.log"
  ( tstart=$SECONDS; "test_$t" > "$root/${!tree}/summary" 2>&1; echo "  ($t tests: $((SECONDS - tstart)) s)" >> "$root/${!tree}/summary" ) &
  pids+=($!) runs+=("$t=$root/${!tree}/ctest.log")
done
numplug_test_progress "${pids[@]}" -- "${runs[@]}"
wait
passed=0 failed=0 skipped=0
for t in $targets; do
  tree="tree_$t" what="what_$t"
  echo "Tested ${!what}"
  cat "$root/${!tree}/summary"
  { echo "==== Testing ${!what}"; cat "$root/${!tree}/ctest.log"; } >> "$log"
  read -r p f s < "$root/${!tree}/counts" || { p=0 f=1 s=0; echo "  the test run of $t gave no counts"; }
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
done
echo "  (tests: $((SECONDS - start)) s)"

# A build step that printed a warning or a note (the compiler's, the linker's or CMake's)
# counts as failed; its lines are shown with the step that printed them. (The trees are
# built with warnings as errors too, so that a warning cannot pass unseen in an object that a
# later run does not compile again.)
warned="$(awk '/^==== / { step = substr($0, 6); sub(/: .*/, "", step); build = step ~ /^(Configuring|Building) /; next }
               build && /: (warning|note): |^CMake (Deprecation )?Warning/ { print step ": " $0 }' "$log")"
if [ -n "$warned" ]; then
  echo "Builds that printed a warning or a note:"
  head -n 40 <<<"$warned" | sed 's/^/  /'
  failed=$((failed + $(cut -d: -f1 <<<"$warned" | sort -u | wc -l)))
fi

verdict="$passed passed, $failed failed"
[ "$skipped" -gt 0 ] && verdict="$verdict, $skipped skipped"
echo "$verdict"
[ "$failed" -eq 0 ]
