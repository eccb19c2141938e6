#!/usr/bin/env bash
# Builds the Octave plug-ins (nothing of the test host, the tests or the benchmarks) in a
# build tree of their own, build-demo/, and runs the demo in Octave. Needs cmake, g++, make,
# octave and octave-dev (scripts/setup.sh checks them). The build's output goes to
# build-demo/build.log; the terminal shows its progress (scripts/progress.sh).
# NUMPLUG_JOBS sets the parallel jobs of the build (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
. "$root/scripts/progress.sh"
numplug_setup $numplug_packages_demo
tree="$root/build-demo"
mkdir -p "$tree"
log="$tree/build.log"
: > "$log"
# The Octave plug-ins, one target NAME_octave each for the names of plugins/LIST, and the
# help files and toolbox functions copied beside them.
targets=($(sed -n 's/^\([a-z][a-z0-9_]*\).*/\1_octave/p' "$root/plugins/LIST") numplug_mfiles)
echo "Configuring build-demo (the Octave plug-ins alone; output in $log)"
if ! { cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DNUMPLUG_TESTS=OFF -DNUMPLUG_BENCH=OFF 2>&1 |
  numplug_progress "$log"; }; then
  tail -n 40 "$log"
  exit 1
fi
echo "Building the $((${#targets[@]} - 1)) Octave plug-ins with ${NUMPLUG_JOBS:-$(nproc)} jobs"
if ! { cmake --build "$tree" -j "${NUMPLUG_JOBS:-$(nproc)}" --target "${targets[@]}" 2>&1 |
  numplug_progress "$log"; }; then
  tail -n 40 "$log"
  exit 1
fi
cd "$root/examples"
exec octave-cli --norc --no-gui --no-history --quiet --eval "addpath('$tree/octave', '$root/toolbox'); numplug_demo"
