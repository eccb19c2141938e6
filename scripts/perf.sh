#!/usr/bin/env bash
# Reproduces docs/performance.md and docs/performance.png: installs the peer libraries the
# benchmark compares against (Debian packages, as root), builds the Release benchmark, the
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
# PERF_ROUNDS (default 5) sets the rounds of the benchmarks and of Octave; PERF_ALLOC_ROUNDS
# (default 3) the rounds of the allocator settings. PERF_BASE may name a benchmark program
# built from an earlier revision: the goals then also give each element-wise kernel's time
# over that build's, and each solver goal for that build, from the same rounds. The goal rows
# alone: scripts/perf.sh goals.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# scripts/perf.sh build: the build goals instead (scripts/buildcost.sh).
if [ "${1:-}" = build ]; then shift; exec "$root/scripts/buildcost.sh" "$@"; fi
. "$root/scripts/setup.sh"
numplug_setup $numplug_packages_main $numplug_packages_perf

rounds="${PERF_ROUNDS:-5}"
allocrounds="${PERF_ALLOC_ROUNDS:-3}"
cpu="${PERF_CPU:-$(( $(nproc) - 1 ))}"
out="$root/build/perf"
rm -rf "$out"
mkdir -p "$out"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > "$out/cmake.log"
grep -E "Benchmark peers" "$out/cmake.log" || true
cmake --build "$root/build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" > /dev/null

export OPENBLAS_NUM_THREADS=1
echo "goals: $rounds rounds, paired by round"
/usr/bin/python3 "$root/scripts/pairs.py" --rounds "$rounds" --cpu "$cpu" ${PERF_BASE:+--bin base="$PERF_BASE"} \
  --out "$out/goals.tsv" "$root/scripts/perf_goals.py" 2> "$out/goals.log"
cut -f1-6 "$out/goals.tsv"
if [ "${1:-}" = goals ]; then exit 0; fi
echo "benchmark tables: $rounds rounds, paired by round"
/usr/bin/python3 "$root/scripts/pairs.py" --rounds "$rounds" --cpu "$cpu" --min-time 0.05 --tables "$out/bench.json" \
  2> "$out/bench.log"

octave_perf() {  # octave_perf OUTFILE REPS QUICK [GLIBC_TUNABLES]
  (cd "$root" && env ${4:+GLIBC_TUNABLES="$4"} octave-cli --norc --no-gui --quiet --eval \
    "addpath('$root/build/octave', '$root/build/bench/octave', '$root/bench/octave'); perf('$1', $2, $3)" \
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
