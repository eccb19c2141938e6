#!/usr/bin/env bash
# The scale-out example's batch-scheduler route (examples/scaleout_slurm.sh) on a private
# single-node cluster (tests/slurm/cluster.sh), in three steps that CTest runs as a fixture:
#   scaleout_slurm_test.sh start SOURCE WORK OCTAVE MEXDIR   starts the cluster in WORK/cluster
#   scaleout_slurm_test.sh run   SOURCE WORK OCTAVE MEXDIR   the two cases below
#   scaleout_slurm_test.sh stop  SOURCE WORK OCTAVE MEXDIR   stops every daemon, pass or fail
# 1. A job array of three tasks (two chunks each, the last one chunk) and a combine job
#    that depends on it: the combined result has the bits of the whole job in one process.
# 2. A task that fails (its chunk cannot be stored): the combine job never runs, the
#    combine names that chunk alone, and the chunk re-submitted alone (--array=2) with a
#    new combine job completes the job with the same bits.
# A pass is recorded with the hash of what it rests on (the example's files, these
# scripts, the plug-in, the installed Octave and scheduler); while that is unchanged, the
# steps start nothing and report the recorded pass. Where the scheduler cannot start, the
# start and run steps exit 77 (skipped), saying why.
set -uo pipefail
step="$1" source="$2" work="$3" octave="$4" mexdir="$5"
here="$source/tests/slurm"
cluster="$work/cluster"
mkdir -p "$work"

fingerprint() {
  {
    cat "$source"/examples/scaleout_chunk.m "$source"/examples/scaleout_combine.m \
      "$source"/examples/scaleout_slurm.sh "$here"/*.sh "$mexdir/batchsolve.mex" 2>&1
    dpkg-query -W octave slurm-wlm munge 2>&1
  } | sha256sum | cut -d' ' -f1
}

case "$step" in
start)
  rm -f "$work/current"
  if [ "$(cat "$work/passed" 2>/dev/null)" = "$(fingerprint)" ]; then
    echo "unchanged since its last pass: no cluster started"
    touch "$work/current"
    exit 0
  fi
  exec "$here/cluster.sh" start "$cluster"
  ;;
stop)
  exec "$here/cluster.sh" stop "$cluster"
  ;;
run) ;;
*)
  echo "unknown step $step" >&2
  exit 2
  ;;
esac

if [ -f "$work/current" ]; then
  echo "unchanged since its last pass (recorded in $work/passed)"
  exit 0
fi
if [ -f "$cluster/skipped" ]; then
  echo "skipped: the batch scheduler cannot start here: $(cat "$cluster/skipped")"
  exit 77
fi
rm -f "$work/passed"
. "$cluster/env"
PATH="$PATH:/usr/sbin"
logs="$work/logs"
rm -rf "$logs" && mkdir -p "$logs"
export SCALEOUT_SIZE=3000 SCALEOUT_N=5 SCALEOUT_SEED=7 SCALEOUT_CHUNKS=5
export SCALEOUT_MEX="$mexdir" SCALEOUT_EXAMPLES="$source/examples"
job="struct('size', $SCALEOUT_SIZE, 'n', $SCALEOUT_N, 'seed', $SCALEOUT_SEED)"
octave_eval() { "$octave" --norc --no-gui --no-history --quiet --eval "addpath('$mexdir', '$source/examples'); $1"; }
fail() {
  echo "FAILED: $*"
  for f in "$logs"/*; do
    [ -s "$f" ] && { echo "--- $f:"; tail -n 20 "$f"; }
  done
  echo "--- end of the controller's log:"
  tail -n 20 "$cluster/slurmctld.log"
  exit 1
}
submit() { sbatch --parsable --chdir="$work" "$@" "$source/examples/scaleout_slurm.sh" "${extra[@]}"; }

# The state of job ID (of every task of an array, one line each: TASK STATE REASON).
states() { squeue -h --states=all -r -j "$1" -o '%i %T %r' 2>/dev/null; }
# Waits up to 120 s until every line of states ID matches PATTERN; fails at once when a
# task has ended otherwise.
wait_for() {
  local id="$1" pattern="$2" s
  for _ in $(seq 600); do
    s="$(states "$id")"
    if [ -n "$s" ] && ! grep -vqE "$pattern" <<<"$s"; then
      return 0
    fi
    grep -E ' (FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY|BOOT_FAIL|DEADLINE|PREEMPTED) ' <<<"$s" |
      grep -vqE "$pattern" && fail "job $id: $s"
    sleep 0.2
  done
  fail "job $id not done within 120 s: $s"
}
# The combined result in OUT against the whole job in one process, bit for bit.
same_bits() {
  octave_eval "r = load('$1/result.mat'); one = scaleout_chunk(1:$SCALEOUT_CHUNKS, $job);
    if ~isequal(r.X, one), error('the combined result differs from one process'); end
    printf('%d-by-%d: the bits of one process\n', rows(r.X), columns(r.X));" ||
    fail "the combined result in $1"
}

# 1. Three tasks of two chunks each (the last has chunk 5 alone), then the combine.
start=$SECONDS
export SCALEOUT_OUT="$work/out1" SCALEOUT_PER=2
rm -rf "$SCALEOUT_OUT"
extra=()
array=$(submit --array=1-3 --output="$logs/task-%A_%a.out") || fail "sbatch of the array"
extra=(combine)
combine=$(submit --dependency=afterok:"$array" --output="$logs/combine-%j.out") || fail "sbatch of the combine"
wait_for "$combine" ' COMPLETED '
wait_for "$array" ' COMPLETED '
echo "1. job array $array of 3 tasks and combine job $combine completed in $((SECONDS - start)) s"
same_bits "$SCALEOUT_OUT"

# 2. One task per chunk; chunk 2 cannot be stored (a folder holds its name), so its task
# fails and the combine job waits for ever.
start=$SECONDS
export SCALEOUT_OUT="$work/out2" SCALEOUT_PER=1 SCALEOUT_CHUNKS=4
rm -rf "$SCALEOUT_OUT" && mkdir -p "$SCALEOUT_OUT/chunk_2.mat"
extra=()
array=$(submit --array=1-4 --output="$logs/task-%A_%a.out") || fail "sbatch of the array"
extra=(combine)
combine=$(submit --dependency=afterok:"$array" --output="$logs/combine-%j.out") || fail "sbatch of the combine"
wait_for "$array" ' (COMPLETED|FAILED) '
wait_for "$combine" ' PENDING DependencyNeverSatisfied'
s="$(states "$array" | sort)"
[ "$(grep -c ' COMPLETED ' <<<"$s")" -eq 3 ] && grep -qE "^${array}_2 FAILED " <<<"$s" ||
  fail "expected task 2 alone failed: $s"
scancel "$combine"
rmdir "$SCALEOUT_OUT/chunk_2.mat"
# The combine names the chunk to run again, and the array task that runs it.
named="$(octave_eval "scaleout_combine('$SCALEOUT_OUT', $job, 4)" 2>&1)"
grep -q 'chunks 2 of 1-4 are missing' <<<"$named" && grep -q -- '--array=2)' <<<"$named" ||
  fail "the combine did not name chunk 2 alone: $named"
extra=()
again=$(submit --array=2 --output="$logs/task-%A_%a.out") || fail "sbatch of the re-run"
extra=(combine)
combine=$(submit --dependency=afterok:"$again" --output="$logs/combine-%j.out") || fail "sbatch of the combine"
wait_for "$combine" ' COMPLETED '
echo "2. task 2 failed, re-submitted alone as job $again, combined by job $combine in $((SECONDS - start)) s"
SCALEOUT_CHUNKS=4 same_bits "$SCALEOUT_OUT"

fingerprint > "$work/passed"
