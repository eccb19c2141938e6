#!/usr/bin/env bash
# The scale-out example's job (examples/scaleout.m: 32 chunks of 10000 systems of order
# 16) by three routes, each a whole command timed from the shell to its result file, on a
# private single-node cluster of 4 CPUs started in the build tree (tests/slurm/cluster.sh;
# stopped at the end, by its PIDs, whatever happens):
#   one        one octave-cli process over all chunks
#   parcellfun one octave-cli process, parcellfun on 4 workers
#   array4     the batch scheduler: a job array of 4 tasks of 8 chunks, then the combine job
#              (examples/scaleout_slurm.sh with --dependency=afterok)
#   array32    the same with 32 tasks of one chunk
# and a task's start-up: one task over a chunk of one system (task1, submitted until its
# end; process1 is the same octave-cli call run from the shell, without the scheduler),
# against the time per system of a large chunk solved inside one process; their ratio is
# the smallest chunk whose work takes as long as its task's start-up. Each round times
# every contender once, in an order rotated by one place each round; every ratio is formed
# within a round; the figures are the median (smallest-largest) over the rounds.
#
#   bench/scaleout_slurm_timing.sh [ROUNDS]          (default 5; run from the checkout,
#                                                     with the plug-ins in build/octave)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
work="$root/build/scaleout_slurm_timing"
cluster="$work/cluster"
mex="$root/build/octave"
PATH="$PATH:/usr/sbin"
mkdir -p "$work"
trap '"$root/tests/slurm/cluster.sh" stop "$cluster"' EXIT
"$root/tests/slurm/cluster.sh" start "$cluster"
. "$cluster/env"
export SCALEOUT_MEX="$mex" SCALEOUT_EXAMPLES="$root/examples"
export SCALEOUT_SIZE=10000 SCALEOUT_N=16 SCALEOUT_SEED=1 SCALEOUT_CHUNKS=32
job="struct('size', $SCALEOUT_SIZE, 'n', $SCALEOUT_N, 'seed', $SCALEOUT_SEED)"
oct() { octave-cli --norc --no-gui --no-history --quiet --eval "addpath('$mex', '$root/examples'); $1"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.9g\", $1 }"; }   # calc EXPRESSION: its value

# Waits until job ID has ended (every task), at most 300 s; fails unless all COMPLETED.
wait_done() {
  local s
  for _ in $(seq 6000); do
    s="$(squeue -h --states=all -r -j "$1" -o '%T' 2>/dev/null)"
    if [ -n "$s" ] && ! grep -vqE '^(COMPLETED|FAILED|CANCELLED|TIMEOUT)$' <<<"$s"; then
      grep -vq '^COMPLETED$' <<<"$s" && { echo "job $1: $s" >&2; exit 1; }
      return 0
    fi
    sleep 0.05
  done
  echo "job $1 not done in 300 s" >&2
  exit 1
}
scheduler() {   # scheduler TASKS PER: the array and the combine, to the combine's end
  local out="$work/out_$1" id
  rm -rf "$out"
  id=$(SCALEOUT_OUT="$out" SCALEOUT_PER=$2 sbatch --parsable --chdir="$work" --output=/dev/null \
    --array=1-"$1" "$root/examples/scaleout_slurm.sh")
  id=$(SCALEOUT_OUT="$out" SCALEOUT_PER=$2 sbatch --parsable --chdir="$work" --output=/dev/null \
    --dependency=afterok:"$id" "$root/examples/scaleout_slurm.sh" combine)
  wait_done "$id"
}
run() {
  case "$1" in
  one) oct "X = scaleout_chunk(1:32, $job); save('-v6', '$work/one.mat', 'X');" ;;
  parcellfun) oct "pkg load parallel; p = parcellfun(4, @(k) scaleout_chunk(k, $job), num2cell(1:32), 'UniformOutput', false, 'VerboseLevel', 0); X = vertcat(p{:}); save('-v6', '$work/par.mat', 'X');" ;;
  array4) scheduler 4 8 ;;
  array32) scheduler 32 1 ;;
  task1)   # one task of one system, submitted until its end
    local id
    rm -rf "$work/out_task1"
    id=$(SCALEOUT_OUT="$work/out_task1" SCALEOUT_SIZE=1 SCALEOUT_CHUNKS=1 SCALEOUT_PER=1 \
      sbatch --parsable --chdir="$work" --output=/dev/null --array=1 "$root/examples/scaleout_slurm.sh")
    wait_done "$id" ;;
  process1)
    rm -rf "$work/out_process1" && mkdir -p "$work/out_process1"
    oct "scaleout_chunk(1, struct('size', 1, 'n', $SCALEOUT_N, 'seed', $SCALEOUT_SEED), '$work/out_process1');" ;;
  esac
}

contenders=(one parcellfun array4 array32 task1 process1)
declare -A t
printf 'load average before: %s\n' "$(cat /proc/loadavg)"
for r in $(seq "$rounds"); do
  k=$(((r - 1) % ${#contenders[@]}))
  order=("${contenders[@]:k}" "${contenders[@]:0:k}")
  for c in "${order[@]}"; do
    s=$(now)
    run "$c" > /dev/null
    t[$c,$r]=$(calc "$(now) - $s")
  done
  # The time per system of a chunk of 200000 systems inside one process.
  t[persys,$r]=$(oct "j = $job; j.size = 200000; scaleout_chunk(1, j); tic; scaleout_chunk(2, j); printf('%.6g', toc / j.size);")
  printf 'round %d:' "$r"
  for c in "${contenders[@]}"; do printf ' %s %.2f s' "$c" "${t[$c,$r]}"; done
  printf ', %.3g us per system\n' "$(calc "${t[persys,$r]} * 1000000")"
done
printf 'load average after: %s\n' "$(cat /proc/loadavg)"

# median (smallest-largest) of the values given
summary() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3g (%.3g-%.3g)", m, v[1], v[NR] }'; }
ratio() {   # ratio A B: A over B in each round
  local r out=()
  for r in $(seq "$rounds"); do out+=("$(calc "${t[$1,$r]} / ${t[$2,$r]}")"); done
  summary "${out[@]}"
}
times() { local r out=(); for r in $(seq "$rounds"); do out+=("${t[$1,$r]}"); done; summary "${out[@]}"; }
echo
echo "32 chunks of 10000 systems of order 16, $rounds rounds, median (smallest-largest):"
for c in one parcellfun array4 array32; do printf '  %-11s %s s\n' "$c" "$(times "$c")"; done
printf '  one / parcellfun (speed-up of 4 workers):      %s\n' "$(ratio one parcellfun)"
printf '  array4 / parcellfun (the scheduler'"'"'s overhead): %s\n' "$(ratio array4 parcellfun)"
printf '  array32 / parcellfun:                          %s\n' "$(ratio array32 parcellfun)"
printf '  array4 / one:                                  %s\n' "$(ratio array4 one)"
out=() us=()
for r in $(seq "$rounds"); do
  out+=("$(calc "${t[task1,$r]} / ${t[persys,$r]}")")
  us+=("$(calc "${t[persys,$r]} * 1000000")")
done
printf 'a task of one system, submitted until its end: %s s\n' "$(times task1)"
printf 'the same octave-cli call from the shell: %s s\n' "$(times process1)"
printf 'time per system of order 16 in one process: %s us\n' "$(summary "${us[@]}")"
printf 'smallest chunk that pays its task'"'"'s start-up (systems of order 16): %s\n' "$(summary "${out[@]}")"
