#!/usr/bin/env bash
# Installs what the build, the tests and the demo need from Debian's packages, when any of
# it is missing. As root it installs directly; otherwise it prints the exact command and
# stops. Sourced by demo.sh and test.sh; usable on its own.
set -euo pipefail

# The main build: compilers, test and benchmark libraries, valgrind, Octave.
numplug_packages="cmake g++ make binutils ccache libgtest-dev libbenchmark-dev valgrind octave octave-dev"
# The scale-out test runs the example's chunks in parcellfun workers.
numplug_packages="$numplug_packages octave-parallel"
numplug_packages="$numplug_packages slurm-wlm munge"  # the scale-out test's private single-node batch scheduler
# The other targets scripts/test.sh builds and tests: Clang; aarch64 with the cross compiler
# (GoogleTest built from Debian's sources in /usr/src/googletest), run under qemu-user;
# Windows x86-64 with MinGW-w64, run under wine. clang-format checks the layout of the sources.
numplug_packages="$numplug_packages clang clang-format googletest g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine64"

numplug_setup() {
  local missing=()
  for p in $numplug_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local cmd="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  sudo sh -c '$cmd'" >&2
    exit 1
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then numplug_setup; fi
