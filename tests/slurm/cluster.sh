#!/usr/bin/env bash
# A private single-node batch-scheduler cluster in one folder, for the tests:
#   tests/slurm/cluster.sh start DIR   starts it; exits 77, saying why, where it cannot start
#   tests/slurm/cluster.sh stop DIR    stops every daemon it started, by the PID it recorded
# Everything lives in DIR: the authentication daemon's key, socket, seed, log and PID file;
# one slurm.conf (the controller is this host, on 127.0.0.1 and two free ports of its own);
# the state, spool, log and PID files of the controller and the node daemon. No system
# service, file or port is used, and nothing needs root: the daemons run as the user who
# starts them, and the jobs run as that user too. Clients find the cluster through
# SLURM_CONF=DIR/slurm.conf (DIR/env sets it).
set -uo pipefail

cmd="${1:-}" dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
pids="$dir/pids"   # one line per daemon started: NAME PID

# Whether PID is still the daemon NAME, running (a PID left in the list may have been
# reused since; a process that ended but was not reaped is a zombie, which runs no more).
alive() {
  [ "$(cat "/proc/$2/comm" 2>/dev/null)" = "$1" ] && [ "$(awk '{ print $3 }' "/proc/$2/stat" 2>/dev/null)" != Z ]
}

# The processes of this cluster's jobs that outlived it: the step daemons (slurmstepd,
# started by slurmd, which ignore SIGTERM) and the jobs' own processes, known by the
# SLURM_CONF of this cluster in their environment; never this script or its callers.
leftovers() {
  local conf="$dir/slurm.conf" p q keep=" "
  q=$$
  while [ "$q" -gt 1 ] 2>/dev/null; do
    keep="$keep$q "
    q="$(awk '{ print $4 }' "/proc/$q/stat" 2>/dev/null || echo 0)"
  done
  for p in /proc/[0-9]*; do
    p="${p#/proc/}"
    case "$keep" in *" $p "*) continue ;; esac
    grep -qzxF "SLURM_CONF=$conf" "/proc/$p/environ" 2>/dev/null || continue
    if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = slurmstepd ] || grep -qz '^SLURM_JOB_ID=' "/proc/$p/environ"; then
      echo "$p"
    fi
  done
}

# Stops the cluster: cancels its jobs and waits up to 15 s for them to end, stops the
# daemons listed in DIR/pids (SIGTERM, then SIGKILL to one still running after 10 s), then
# kills what is left of its jobs. Returns non-zero when a process is still running after
# that.
stop() {
  [ -f "$pids" ] || return 0
  local name pid left=0 p
  if [ -f "$dir/env" ] && grep -q '^slurmctld ' "$pids" && alive slurmctld "$(awk '$1 == "slurmctld" { print $2 }' "$pids")"; then
    export SLURM_CONF="$dir/slurm.conf"
    scancel --user="$(id -un)" 2>/dev/null
    for _ in $(seq 150); do
      [ -z "$(squeue -h -t RUNNING,COMPLETING,CONFIGURING,SUSPENDED -o %i 2>/dev/null)" ] && break
      sleep 0.1
    done
  fi
  while read -r name pid; do
    alive "$name" "$pid" && kill -TERM "$pid"
  done < <(tac "$pids")
  while read -r name pid; do
    for _ in $(seq 100); do
      alive "$name" "$pid" || break
      sleep 0.1
    done
    if alive "$name" "$pid"; then
      echo "$name (PID $pid) did not stop on SIGTERM within 10 s: killed" >&2
      kill -KILL "$pid"
      sleep 0.5
    fi
    if alive "$name" "$pid"; then
      echo "$name (PID $pid) is still running" >&2
      left=1
    fi
  done < "$pids"
  for p in $(leftovers); do
    echo "PID $p ($(cat "/proc/$p/comm" 2>/dev/null)) of a job outlived the cluster: killed" >&2
    kill -KILL "$p" 2>/dev/null
  done
  sleep 0.2
  for p in $(leftovers); do
    # A killed process whose parent does not reap it stays a zombie: it runs no more.
    [ "$(awk '{ print $3 }' "/proc/$p/stat" 2>/dev/null)" = Z ] && continue
    echo "PID $p ($(cat "/proc/$p/comm" 2>/dev/null)) of a job is still running" >&2
    left=1
  done
  [ "$left" -eq 0 ] || return 1
  rm -f "$pids"
  if [ -f "$dir/socketdir" ]; then
    rm -rf "$(cat "$dir/socketdir")" && rm -f "$dir/socketdir"
  fi
}

# Ends a start that cannot go on: stops what it started, says why, exits with 77 (skipped).
cannot() {
  echo "The batch scheduler cannot start here: $*" >&2
  for log in "$dir"/munged.log "$dir"/slurmctld.log "$dir"/slurmd.log; do
    [ -s "$log" ] && { echo "--- end of $log:" >&2; tail -n 5 "$log" >&2; }
  done
  stop
  echo "$*" > "$dir/skipped"
  exit 77
}

# The PID a daemon wrote to its PID file, waited for up to 10 s; recorded in DIR/pids.
record() {
  local name="$1" file="$2" pid=""
  for _ in $(seq 100); do
    pid="$(cat "$file" 2>/dev/null || true)"
    [ -n "$pid" ] && alive "$name" "$pid" && break
    pid=""
    sleep 0.1
  done
  [ -n "$pid" ] || cannot "$name did not start"
  echo "$name $pid" >> "$pids"
}

# A TCP port on 127.0.0.1 that nothing listens on, from a range of its own.
free_port() {
  local p
  for p in $(seq "$1" $(($1 + 200))); do
    (: < "/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
  return 1
}

case "$cmd" in
stop)
  stop
  exit $?
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

stop || exit 1   # a cluster left over from an interrupted run
rm -rf "$dir/state" "$dir/spool" "$dir"/*.log "$dir"/*.pid "$dir/skipped" "$dir"/munge.socket*
for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol sinfo; do
  command -v "$tool" > /dev/null || [ -x "/usr/sbin/$tool" ] || cannot "$tool not found (scripts/setup.sh installs slurm-wlm and munge)"
done
PATH="$PATH:/usr/sbin"
host="$(hostname -s)"
user="$(id -un)"
socket="$dir/munge.socket"
# A local socket's path has at most 107 bytes: for a longer one the socket goes into a
# folder of its own under /tmp, removed by stop.
if [ "${#socket}" -ge 100 ]; then
  mktemp -d /tmp/numplug-munge.XXXXXX > "$dir/socketdir" || cannot "no folder for the socket"
  socket="$(cat "$dir/socketdir")/munge.socket"
fi
mkdir -p "$dir/state" "$dir/spool"
chmod 700 "$dir" "$dir/state" "$dir/spool"

# The authentication daemon, with a key of its own.
[ -s "$dir/munge.key" ] || mungekey --create --keyfile="$dir/munge.key" > /dev/null 2>&1 ||
  cannot "mungekey could not create a key"
chmod 600 "$dir/munge.key"
munged --force --socket="$socket" --key-file="$dir/munge.key" --pid-file="$dir/munged.pid" \
  --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" 2> "$dir/munged.err" ||
  cannot "munged failed: $(cat "$dir/munged.err")"
record munged "$dir/munged.pid"

ctld_port="$(free_port 36810)" && slurmd_port="$(free_port $((ctld_port + 1)))" ||
  cannot "no free port on 127.0.0.1"
cat > "$dir/slurm.conf" <<CONF
ClusterName=numplug
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
# A job is scheduled when it is submitted (by default that may wait up to 3 s).
SchedulerParameters=batch_sched_delay=0
MpiDefault=none
ReturnToService=2
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/jobcomp.txt
NodeName=$host NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
echo "export SLURM_CONF='$dir/slurm.conf'" > "$dir/env"
export SLURM_CONF="$dir/slurm.conf"

slurmctld -i 2> "$dir/slurmctld.err" || cannot "slurmctld failed: $(cat "$dir/slurmctld.err")"
record slurmctld "$dir/slurmctld.pid"
slurmd -N "$host" 2> "$dir/slurmd.err" || cannot "slurmd failed: $(cat "$dir/slurmd.err")"
record slurmd "$dir/slurmd.pid"

# Ready when the node is idle.
for _ in $(seq 200); do
  state="$(sinfo -h -n "$host" -o %T 2>/dev/null || true)"
  [ "$state" = idle ] && { echo "cluster up in $dir (controller port $ctld_port)"; exit 0; }
  sleep 0.1
done
cannot "the node did not become idle within 20 s (state: ${state:-none})"
