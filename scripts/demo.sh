#!/usr/bin/env bash
# Builds the plug-ins for Octave and runs the demo in Octave.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$root/build" -j "$(nproc)" > /dev/null
cd "$root/examples"
exec octave-cli --norc --no-gui --no-history --quiet --eval "addpath('$root/build/octave', '$root/toolbox'); numplug_demo"
