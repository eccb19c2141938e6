#!/usr/bin/env bash
# Installs the Debian packages a command needs, when any of them is missing. As root it
# installs directly; otherwise it prints the exact command and stops. Sourced by demo.sh,
# test.sh and perf.sh, each of which checks only what it needs itself:
#   numplug_setup PACKAGES...
# Run on its own, it installs what every command needs.
set -euo pipefail

# What each command and each target of scripts/test.sh needs, one list each; a package
# needed by several is named in each of their lists.
# The demo: the Octave plug-ins built with CMake, run in Octave.
numplug_packages_demo="cmake g++ make octave octave-dev"
# The main build (test.sh's target main): the test host and its suite (GoogleTest), the
# benchmarks (Google Benchmark), the Octave tests, the package and toolbox builds through
# ccache, nm and readelf for the export and string-table tests, valgrind memcheck,
# clang-format for the layout check, Octave's parallel package for the scale-out test, and
# slurm-wlm and munge for its private single-node batch scheduler.
numplug_packages_main="cmake g++ make binutils ccache libgtest-dev libbenchmark-dev valgrind octave octave-dev octave-parallel clang-format slurm-wlm munge"
# The test-host suite under AddressSanitizer and UBSan.
numplug_packages_asan="cmake g++ make binutils libgtest-dev"
# The test-host suite built with Clang.
numplug_packages_clang="cmake clang make binutils libgtest-dev"
# The test-host suite built without the compiler's vector extensions.
numplug_packages_novector="cmake g++ make binutils libgtest-dev"
# aarch64: the cross compiler, GoogleTest built from Debian's sources (/usr/src/googletest),
# run under qemu-user.
numplug_packages_aarch64="cmake make g++-aarch64-linux-gnu googletest qemu-user"
# Windows x86-64: MinGW-w64, GoogleTest from its sources, run under wine.
numplug_packages_windows="cmake make g++-mingw-w64-x86-64 googletest wine64"
# Older x86-64 processors: the main build's suite run under qemu-x86_64 (qemu-user); the
# main build itself when main is not among the targets.
numplug_packages_oldx86="$numplug_packages_main qemu-user"
# scripts/perf.sh beside the main build: the peer libraries and the plot.
numplug_packages_perf="liblapacke-dev libopenblas-dev libeigen3-dev libboost-dev python3-matplotlib"

# Every list above, for this script run on its own.
numplug_packages_all() {
  local v
  for v in $(compgen -v numplug_packages_); do printf '%s ' ${!v}; done
}

numplug_setup() {
  local missing=() p
  for p in "$@"; do
    case " ${missing[*]} " in *" $p "*) continue ;; esac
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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then numplug_setup $(numplug_packages_all); fi
