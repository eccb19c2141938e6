#!/usr/bin/env bash
# Reproduces docs/performance.md and docs/performance.png: installs the peer libraries the
# benchmark compares against (Debian packages, as root), builds the Release benchmark, the
# Octave plug-ins and the null plug-in, runs the benchmark program and the Octave timing on
# this machine, and writes the report from their output (build/perf/).
#
# A shared machine's load moves between minutes, so no ratio compares timings taken far
# apart: the benchmark program runs every benchmark once per round, in a fresh random order
# (random interleaving), for several rounds; in Octave the contenders of each case run side
# by side in random order, and the allocator settings alternate process by process, round
# by round. The report gives every ratio as its median and spread over the rounds.
#
# OpenBLAS runs single-threaded (OPENBLAS_NUM_THREADS=1): the peer solves one tiny system
# per call, where threads only add cost. Nothing else about OpenBLAS is changed.
#
# PERF_ROUNDS (default 5) sets the benchmark's rounds and the Octave repetitions;
# PERF_ALLOC_ROUNDS (default 3) the rounds of the allocator settings. About 10 minutes with
# the defaults on a 15-core virtual machine (7 of them with the build already made).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup
numplug_packages="liblapacke-dev libopenblas-dev libeigen3-dev libboost-dev python3-matplotlib"
numplug_setup

rounds="${PERF_ROUNDS:-5}"
allocrounds="${PERF_ALLOC_ROUNDS:-3}"
out="$root/build/perf"
rm -rf "$out"
mkdir -p "$out"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > "$out/cmake.log"
grep -E "Benchmark peers" "$out/cmake.log" || true
cmake --build "$root/build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" > /dev/null

export OPENBLAS_NUM_THREADS=1
echo "benchmark: $rounds interleaved rounds"
"$root/build/bench/numplug_bench" --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.05 --benchmark_out="$out/bench.json" --benchmark_out_format=json > "$out/bench.txt"

octave_perf() {  # octave_perf OUTFILE REPS QUICK [GLIBC_TUNABLES]
  (cd "$root" && env ${4:+GLIBC_TUNABLES="$4"} octave-cli --norc --no-gui --quiet --eval \
    "addpath('$root/build/octave', '$root/build/bench/octave', '$root/bench/octave'); perf('$1', $2, $3)" \
    >> "$out/octave.txt" 2>&1)
}
echo "Octave: every case, $rounds repetitions"
octave_perf "$out/octave.tsv" "$rounds" false
echo "Octave: allocator settings, $allocrounds rounds"
for r in $(seq "$allocrounds"); do
  octave_perf "$out/alloc-default-$r.tsv" 2 true
  octave_perf "$out/alloc-mmap-$r.tsv" 2 true "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=17179869184"
  octave_perf "$out/alloc-hugetlb-$r.tsv" 2 true "glibc.malloc.hugetlb=1"
done
/usr/bin/python3 "$root/scripts/perf_report.py" "$out" "$root/docs"
echo "wrote docs/performance.md and docs/performance.png"
