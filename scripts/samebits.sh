#!/usr/bin/env bash
# Compares the element-wise plug-ins and the solvers (batchsolve, boxstep, boxclip, pagesolve, their
# warnings included) of this checkout with those of an earlier revision, bit for bit, in
# Octave (bench/octave/samebits.m):
#   scripts/samebits.sh [REV]      (default: main)
# The revision's plug-ins are built in build/samebits/ from `git archive REV`, renamed
# NAME_old, and called beside this checkout's build/octave/NAME on the same inputs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rev="${1:-main}"
work="$root/build/samebits"
rm -rf "$work"
mkdir -p "$work/src" "$work/old"
git -C "$root" archive "$rev" | tar -x -C "$work/src"
names="boxsmooth gaussprob gaussquant seriessum batchsolve boxstep boxclip pagesolve"
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release > "$work/cmake.log"
cmake --build "$work/build" -j 4 --target $(for n in $names; do printf '%s_octave ' "$n"; done) > "$work/build.log"
cmake --build "$root/build" -j 4 --target $(for n in $names; do printf '%s_octave ' "$n"; done) > /dev/null
for n in $names; do cp "$work/build/octave/$n.mex" "$work/old/${n}_old.mex"; done
octave-cli --norc --no-gui --quiet --eval \
  "addpath('$root/build/octave', '$work/old', '$root/bench/octave'); samebits"
