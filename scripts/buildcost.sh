#!/usr/bin/env bash
# The build goals (scripts/buildcost.py has the rows and how each is measured): the compile
# time of every source the package compiles, one core each at the package's flags; a
# `pkg install` of the package archive with 4 jobs, its processor and wall time; the size
# of every plug-in it builds. Installs what it needs (Debian packages, as root) first.
#
# PERF_ROUNDS (default 3) sets the rounds; PERF_CPU the processor(s) the compiles are pinned
# to (default the last; a list such as 9,10 runs that many compiles at a time, each on one);
# PERF_INSTALL_CPUS pins the install (taskset's list, default unpinned); PERF_JOBS its job
# count (default 4). Writes build/perf/build.tsv and prints the rows; the compiles' and
# installs' timings one by one go to build/perf/build.log. Arguments are passed on to
# scripts/buildcost.py (for example --only compile).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup $numplug_packages_demo

out="$root/build/perf"
mkdir -p "$out"
echo "build goals: ${PERF_ROUNDS:-3} rounds"
/usr/bin/python3 "$root/scripts/buildcost.py" --rounds "${PERF_ROUNDS:-3}" ${PERF_CPU:+--cpus "$PERF_CPU"} \
  --jobs "${PERF_JOBS:-4}" ${PERF_INSTALL_CPUS:+--install-cpus "$PERF_INSTALL_CPUS"} --out "$out/build.tsv" "$@" \
  2> "$out/build.log"
cut -f1-6 "$out/build.tsv"
