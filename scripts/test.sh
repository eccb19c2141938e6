#!/usr/bin/env bash
# Builds everything and runs every test: the C++ tests through the test host (also under
# valgrind memcheck, label "memcheck"), the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Octave tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/setup.sh"
numplug_setup
jobs="$(nproc)"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest -j "$jobs" --output-on-failure)

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMPLUG_SANITIZE=ON -DNUMPLUG_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ctest -j "$jobs" --output-on-failure -L testhost)
