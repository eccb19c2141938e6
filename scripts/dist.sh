#!/usr/bin/env bash
# Makes the Octave package archive build/numplug-VERSION.tar.gz (or DIR/numplug-VERSION.tar.gz
# with `scripts/dist.sh DIR`). Needs only CMake; the archive holds the sources and is built
# by `pkg install` on the user's machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
outdir="${1:-$root/build}"
mkdir -p "$outdir"
exec cmake -DSOURCE="$root" -DOUTDIR="$(cd "$outdir" && pwd)" -P "$root/package/make_package.cmake"
