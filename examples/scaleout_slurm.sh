#!/bin/sh
# The scale-out example's job on a batch scheduler: a job array whose task T solves
# chunks (T-1)*PER+1 to T*PER of the job with scaleout_chunk, each written whole to
# OUT/chunk_K.mat, then one job that checks and stacks them in chunk order with
# scaleout_combine into OUT/result.mat. From the top of the checkout:
#
#   id=$(sbatch --parsable --array=1-4 --output=build/slurm-%A_%a.out examples/scaleout_slurm.sh)
#   sbatch --dependency=afterok:$id --output=build/slurm-%j.out examples/scaleout_slurm.sh combine
#
# The combine job runs only once every task of the array has ended with success. Where
# one failed, the combine job waits for ever (squeue: DependencyNeverSatisfied): cancel it,
# run again the array tasks that scaleout_combine names (sbatch --array=LIST ...), then
# submit the combine job after them. Each task runs one octave-cli (or, with SCALEOUT_HOST=matlab,
# one matlab -batch) with the same call; the job is set by the environment, which sbatch
# passes on to the tasks:
#   SCALEOUT_SIZE, SCALEOUT_N, SCALEOUT_SEED  systems per chunk, order, base seed
#                                             (default 10000, 16, 1: examples/scaleout.m's)
#   SCALEOUT_CHUNKS                           the chunks of the job (default 32)
#   SCALEOUT_PER                              chunks per task (default 8, so 4 tasks;
#                                             with 1, task T runs chunk T)
#   SCALEOUT_OUT                              the folder of the results, on a file system
#                                             every node sees (default build/scaleout)
#   SCALEOUT_MEX, SCALEOUT_EXAMPLES           the folders of the plug-ins and of this
#                                             example (default build/octave, examples)
# Relative folders are taken from the folder sbatch was run in.
#SBATCH --job-name=scaleout
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=00:30:00
set -eu

cd "${SLURM_SUBMIT_DIR:-.}"
size="${SCALEOUT_SIZE:-10000}" n="${SCALEOUT_N:-16}" seed="${SCALEOUT_SEED:-1}"
chunks="${SCALEOUT_CHUNKS:-32}" per="${SCALEOUT_PER:-8}"
out="${SCALEOUT_OUT:-build/scaleout}"
mex="${SCALEOUT_MEX:-build/octave}" examples="${SCALEOUT_EXAMPLES:-examples}"
mkdir -p "$out"

# A folder as a quoted string of the host language (a ' doubled).
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/''/g")"; }
call="addpath($(quote "$mex"), $(quote "$examples")); job = struct('size', $size, 'n', $n, 'seed', $seed);"
if [ "${1:-}" = combine ]; then
  call="$call scaleout_combine($(quote "$out"), job, $chunks, $(quote "$out/result.mat"), $per);"
else
  task="${SLURM_ARRAY_TASK_ID:?not a task of a job array: submit with sbatch --array=...}"
  first=$(((task - 1) * per + 1))
  last=$((task * per < chunks ? task * per : chunks))
  [ "$first" -le "$last" ] || { echo "task $task is past chunk $chunks" >&2; exit 1; }
  call="$call scaleout_chunk($first:$last, job, $(quote "$out"));"
fi
if [ "${SCALEOUT_HOST:-octave}" = matlab ]; then
  exec matlab -batch "$call"
else
  exec octave-cli --norc --no-gui --no-history --quiet --eval "$call"
fi
