#!/usr/bin/env bash
# Reproduces docs/performance.md and docs/performance.png: installs the peer libraries the
# benchmark compares against (Debian packages, as root), builds the benchmark program, the
# Octave plug-ins and the null plug-in, runs the benchmark program and the Octave timing on
# this machine, and writes the report from their output (build/perf/).
#
# A shared machine's load moves between minutes, so no ratio compares timings taken far
# apart: every ratio is formed round by round, its contenders run back to back in each round
# and their order rotated from round to round. scripts/pairs.py does so for the benchmark
# program (each benchmark run alone by --benchmark_filter): once for the goals of
# scripts/perf_goals.py, one row each, and once for every benchmark of the tables; perf.m
# does the same in Octave, and the allocator settings rotate process by process, round by
# round. The report gives every ratio as its median and spread over the rounds.
#
# OpenBLAS runs single-threaded (OPENBLAS_NUM_THREADS=1): the peer solves one tiny system
# per call, where threads only add cost. Nothing else about OpenBLAS is changed.
#
# Every benchmark run is pinned to one processor, PERF_CPU (default the last one): a core's
# clock changes from minute to minute, and the contenders of a round then share one.
#
# The objects timed are those users get: the benchmark program and the Octave plug-ins of
# build-package/, a CMake tree of the build type Package, which compiles every source with the
# flags the Octave package compiles it with (`mkoctfile --mex -c`: Octave's -g -O2 and the
# rest, then flags.mk's) and every kernel with Octave's mex.h, as package/Makefile does; before
# timing anything the script compares each kernel's compile command there with the package
# Makefile's and stops if a flag differs. PERF_BUILD=release times the CMake Release build
# (build/, -O3) instead.
#
#   scripts/perf.sh          everything: the goals, the tables, Octave; rewrites docs/performance.md
#   scripts/perf.sh goals    the goal rows alone (scripts/perf_goals.py), and their section of
#                            docs/performance.md
#   scripts/perf.sh flags    the solvers' goal rows on the package's objects and on the Release
#                            build in the same rounds, with each kernel's time from the one over
#                            the other, and their section of docs/performance.md
#
# PERF_ROUNDS (default 5) sets the rounds of the benchmarks and of Octave; PERF_ALLOC_ROUNDS
# (default 3) the rounds of the allocator settings; PERF_JOBS (default the processors, at
# most 6) the build's jobs. PERF_BASE may name a benchmark program built from an earlier
# revision: the goals then also give each element-wise kernel's time over that build's, and
# each solver goal for that build, from the same rounds. PERF_ONLY may restrict the goal rows
# to the sets whose name it matches (pairs.py --only), e.g. PERF_ONLY='^(batchsolve n|pagesolve)'.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# scripts/perf.sh build: the build goals instead (scripts/buildcost.sh).
if [ "${1:-}" = build ]; then shift; exec "$root/scripts/buildcost.sh" "$@"; fi
mode="${1:-all}"
case "$mode" in
  all | goals | flags) ;;
  *) echo "usage: scripts/perf.sh [goals|flags|build]" >&2; exit 2 ;;
esac
. "$root/scripts/setup.sh"
if [ "$mode" = all ]; then
  numplug_setup $numplug_packages_main $numplug_packages_perf
else
  numplug_setup $numplug_packages_main
fi

rounds="${PERF_ROUNDS:-5}"
allocrounds="${PERF_ALLOC_ROUNDS:-3}"
cpu="${PERF_CPU:-$(( $(nproc) - 1 ))}"
jobs="${PERF_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"
kind="${PERF_BUILD:-package}"
case "$kind" in
  package) tree="$root/build-package" ;;
  release) tree="$root/build" ;;
  *) echo "PERF_BUILD is package or release, not $kind" >&2; exit 2 ;;
esac
out="$root/build/perf"
mkdir -p "$out"
# A full run starts afresh but for the rows of perf.sh flags, which the report keeps under the
# run they name.
if [ "$mode" = all ]; then find "$out" -mindepth 1 -maxdepth 1 ! -name 'flags.*' -exec rm -rf {} +; fi
launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# buildtree package|release [TARGET...]: configures the tree and builds the targets (all
# without any). The package's tree takes mkoctfile's compiler and no CXXFLAGS of the
# environment, as the package Makefile gives mkoctfile its own.
buildtree() {
  local k="$1" dir
  shift
  if [ "$k" = package ]; then
    dir="$root/build-package"
    env -u CXXFLAGS cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Package -DCMAKE_CXX_COMPILER="$(mkoctfile -p CXX)" \
      -DNUMPLUG_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${launcher[@]}" > "$out/cmake-$k.log"
  else
    dir="$root/build"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" > "$out/cmake-$k.log"
  fi
  grep -E "Benchmark peers" "$out/cmake-$k.log" || true
  cmake --build "$dir" -j "$jobs" ${1:+--target "$@"} > "$out/build-$k.log"
  if [ "$k" = package ]; then checkflags; fi
}

# Each kernel object of build-package/ against the command package/Makefile compiles its
# source with (mkoctfile -n prints it without compiling): the same flags, whatever their
# order, but for the project root as include folder (the package's "-I.") and the warnings
# the CMake build adds. A difference stops the script.
checkflags() {
  local tmp
  tmp="$(mktemp -d)"
  /usr/bin/python3 - "$root" "$tmp" <<'PY'
import json, os, shlex, subprocess, sys
root, tmp = sys.argv[1], sys.argv[2]
entries = json.load(open(os.path.join(root, "build-package", "compile_commands.json")))
kernels = {os.path.relpath(e["file"], root): e["command"] for e in entries
           if "/numplug_kernels_" in e["command"] or "/numplug_shared_" in e["command"]}
targets = [os.path.join(tmp, f[:-3] + ".o") for f in sorted(kernels)]
made = subprocess.run(["make", "-s", "-C", root, "-f", "package/Makefile", "OBJ=" + tmp, "MKOCTFILE=mkoctfile -n"]
                      + targets, check=True, capture_output=True, text=True).stdout.splitlines()

def flags(cmd, source):
    words, kept, skip = shlex.split(cmd)[1:], set(), False
    for w in words:
        if skip:
            skip = False
        elif w == "-o":
            skip = True
        elif w not in ("-c", "-I.", "-I" + root, "-Wall", "-Wextra") and not w.endswith(source):
            kept.add(w)
    return kept

bad = 0
for f, cmd in sorted(kernels.items()):
    theirs = [l for l in made if l.split()[-3:-2] == [f]]
    if len(theirs) != 1:
        sys.exit("checkflags: package/Makefile gives no single command for %s" % f)
    ours, pkg = flags(cmd, f), flags(theirs[0], f)
    if ours != pkg:
        bad += 1
        print("checkflags: %s: only here %s; only in the package %s" % (f, sorted(ours - pkg), sorted(pkg - ours)))
if bad:
    sys.exit("checkflags: %d kernel sources of build-package/ are not compiled as the package compiles them" % bad)
print("build-package/: the %d kernel sources compiled with the package's flags: %s"
      % (len(kernels), " ".join(sorted(flags(theirs[0], f)))))
PY
  rm -rf "$tmp"
}

# goalrun NAME ARGS...: scripts/pairs.py over scripts/perf_goals.py into $out/NAME.tsv, with
# what the report says about the run in $out/NAME.meta.
goalrun() {
  local name="$1"
  shift
  {
    echo "command	$goalcommand"
    echo "date	$(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "revision	$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)"
    echo "rounds	$rounds"
    echo "cpu	$cpu"
    echo "load start	$(cut -d' ' -f1-3 /proc/loadavg)"
    if [ -n "${PERF_BASE:-}" ] && [ "$name" = goals ]; then
      echo "base	$PERF_BASE, revision $(git -C "$(dirname "$PERF_BASE")" describe --always 2>/dev/null || echo unknown)"
    fi
  } > "$out/$name.meta"
  /usr/bin/python3 "$root/scripts/pairs.py" --rounds "$rounds" --cpu "$cpu" "$@" ${PERF_ONLY:+--only "$PERF_ONLY"} \
    --out "$out/$name.tsv" "$root/scripts/perf_goals.py" 2> "$out/$name.log"
  echo "load end	$(cut -d' ' -f1-3 /proc/loadavg)" >> "$out/$name.meta"
  cut -f1-6 "$out/$name.tsv"
}

export OPENBLAS_NUM_THREADS=1
if [ "$mode" = flags ]; then
  buildtree package numplug_bench
  buildtree release numplug_bench
  echo "the solvers on the package's objects and the Release build: $rounds rounds, paired by round"
  goalcommand="${PERF_ROUNDS:+PERF_ROUNDS=$rounds }PERF_CPU=$cpu${PERF_ONLY:+ PERF_ONLY='$PERF_ONLY'} scripts/perf.sh flags"
  goalrun flags --bin bench="$root/build-package/bench/numplug_bench" --bin release="$root/build/bench/numplug_bench" \
    --only '^(batchsolve n|batch of 10|box n|pagesolve n|package-built)'
  /usr/bin/python3 "$root/scripts/perf_report.py" --goals "$out" "$root/docs"
  exit 0
fi
if [ "$mode" = goals ] && [ "$kind" = release ]; then
  buildtree release numplug_bench
else  # build-package/ has no tests: all of it is the plug-ins (build-package/octave) and the benchmark
  buildtree "$kind"
fi
echo "goals ($kind build): $rounds rounds, paired by round"
goalcommand="${PERF_BUILD:+PERF_BUILD=$kind }${PERF_ROUNDS:+PERF_ROUNDS=$rounds }PERF_CPU=$cpu${PERF_BASE:+ PERF_BASE=BENCH}${PERF_ONLY:+ PERF_ONLY='$PERF_ONLY'} scripts/perf.sh${1:+ $1}"
goalrun goals --bin bench="$tree/bench/numplug_bench" ${PERF_BASE:+--bin base="$PERF_BASE"}
echo "build	$kind" >> "$out/goals.meta"
if [ "$mode" = goals ]; then
  /usr/bin/python3 "$root/scripts/perf_report.py" --goals "$out" "$root/docs"
  exit 0
fi
echo "benchmark tables: $rounds rounds, paired by round"
/usr/bin/python3 "$root/scripts/pairs.py" --rounds "$rounds" --cpu "$cpu" --min-time 0.05 \
  --bin bench="$tree/bench/numplug_bench" --tables "$out/bench.json" \
  2> "$out/bench.log"

octave_perf() {  # octave_perf OUTFILE REPS QUICK [GLIBC_TUNABLES]
  (cd "$root" && env ${4:+GLIBC_TUNABLES="$4"} octave-cli --norc --no-gui --quiet --eval \
    "addpath('$tree/octave', '$tree/bench/octave', '$root/bench/octave'); perf('$1', $2, $3)" \
    >> "$out/octave.txt" 2>&1)
}
echo "Octave: every case, $rounds rounds"
octave_perf "$out/octave.tsv" "$rounds" false
# The allocator settings: the C library's defaults; keeping every freed byte (no mmap, trim
# only above 16 GB); no mmap but trimming above 512 MB; transparent huge pages for the heap.
settings=(default "" keep "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=17179869184"
          trim "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=536870912" hugetlb "glibc.malloc.hugetlb=1")
echo "Octave: allocator settings, $allocrounds rounds"
for r in $(seq "$allocrounds"); do
  for k in 0 1 2 3; do  # the order rotated by one each round
    j=$(( (k + r - 1) % 4 ))
    octave_perf "$out/alloc-${settings[2 * j]}-$r.tsv" 2 true "${settings[2 * j + 1]}"
  done
done
/usr/bin/python3 "$root/scripts/perf_report.py" "$out" "$root/docs"
echo "wrote docs/performance.md and docs/performance.png"
