#!/usr/bin/env bash
# Reproduces docs/performance.md and docs/performance.png: installs the peer libraries the
# benchmark compares against (Debian packages, as root), builds the Release benchmark and
# the Octave plug-ins, runs the one benchmark program and the Octave timing script on this
# machine, and writes the report from their output.
#
# OpenBLAS runs single-threaded (OPENBLAS_NUM_THREADS=1): the peer solves one tiny system
# per call, where threads only add cost. Nothing else about OpenBLAS is changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup
numplug_packages="liblapacke-dev libopenblas-dev libeigen3-dev libboost-dev python3-matplotlib"
numplug_setup

out="$root/build/perf"
mkdir -p "$out"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > "$out/cmake.log"
grep -E "Benchmark peers" "$out/cmake.log" || true
cmake --build "$root/build" -j "$(nproc)" > /dev/null

export OPENBLAS_NUM_THREADS=1
echo "benchmark (a few minutes)"
"$root/build/bench/numplug_bench" --benchmark_repetitions=3 --benchmark_display_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_out="$out/bench.json" --benchmark_out_format=json > "$out/bench.txt"
echo "Octave timing"
(cd "$root" && octave-cli --norc --no-gui --quiet \
  --eval "addpath('$root/build/octave'); addpath('$root/bench/octave'); perf('$out/octave.csv')" > "$out/octave.txt" 2>&1)
/usr/bin/python3 "$root/scripts/perf_report.py" "$out" "$root/docs"
echo "wrote docs/performance.md and docs/performance.png"
