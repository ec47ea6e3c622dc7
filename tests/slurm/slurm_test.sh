#!/usr/bin/env bash
# Films and large renders as Slurm array jobs, on a real Slurm: starts a
# one-node cluster on this machine (munged with a fresh key, slurmctld and
# slurmd with a minimal slurm.conf, everything in a temporary folder),
# submits short films (one past the end stop) and a large render through
# scripts/slurm/submit.sh,
# waits for the array jobs and the jobs that assemble them, and checks that
# the frames and the render are byte for byte those of one process and that
# the film was made. Every daemon it started is stopped by its process id
# when it ends, also on failure, when their logs are printed.
#
#   tests/slurm/slurm_test.sh PATH/TO/orxtool
#
# Installs slurm-wlm, munge and ffmpeg when they are missing (as root).
set -euo pipefail
given="${1:?usage: slurm_test.sh PATH/TO/orxtool}"
orxtool="$(realpath -- "$given")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
submit="$root/scripts/slurm/submit.sh"
limit=600  # seconds for all the jobs together

install_missing() {
  local missing=()
  command -v slurmctld >/dev/null 2>&1 || missing+=(slurm-wlm)
  command -v munged >/dev/null 2>&1 || missing+=(munge)
  command -v ffmpeg >/dev/null 2>&1 || missing+=(ffmpeg)
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "slurm_test: ${missing[*]} missing; run: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "== installing ${missing[*]} =="
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing

# ---- the cluster -----------------------------------------------------------------------

work="$(mktemp -d "${TMPDIR:-/tmp}/orx-slurm.XXXXXX")"
chmod 755 "$work"  # munged wants every folder above its socket searchable
daemons=()         # "name pid", in the order started
logs="$work/log"
# The pictures, frames and the jobs' output are in a folder whose name holds
# what shells and Slurm's file name patterns read as their own.
place="$work/a film's \$HOME at 100%j %% \"done\""
jobs="$place/job output"
mkdir -p "$logs" "$work/munge" "$work/socket" "$work/state" "$work/spool" "$jobs"
chmod 700 "$work/munge"
chmod 755 "$work/socket"

print_logs() {
  local log
  for log in "$logs"/* "$jobs"/*; do
    [ -f "$log" ] || continue
    echo "---- $log"
    tail -n 60 -- "$log"
  done
}

cleanup() {
  local status=$? entry pid i
  trap - EXIT INT TERM
  if [ -n "${SLURM_CONF:-}" ] && [ "${#daemons[@]}" -gt 1 ]; then
    scancel --user="$(id -un)" >/dev/null 2>&1 || true
  fi
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
    pid="${daemons[i]#* }"
    kill -TERM "$pid" 2>/dev/null || true
  done
  for entry in "${daemons[@]}"; do
    pid="${entry#* }"
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "slurm_test: ${entry% *} ($pid) did not stop; killed" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    echo "slurm_test: FAILED (status $status); the daemons' and jobs' logs:" >&2
    print_logs >&2
  fi
  rm -rf -- "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "slurm_test: $*" >&2
  exit 1
}

# A port nothing listens on.
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds="$1"
  shift
  for _ in $(seq "$((seconds * 5))"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

start() {  # name, then the daemon in the foreground
  local name="$1"
  shift
  "$@" >"$logs/$name.out" 2>&1 &
  daemons+=("$name $!")
}

node="$(hostname -s)"
user="$(id -un)"
socket="$work/socket/munge.socket"

echo "== a one-node cluster on $node =="
if command -v mungekey >/dev/null 2>&1; then
  mungekey --create --keyfile="$work/munge/munge.key"
else  # munge before 0.5.14 has no mungekey
  dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
  chmod 400 "$work/munge/munge.key"
fi
start munged munged --foreground --key-file="$work/munge/munge.key" --socket="$socket" \
      --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
      --log-file="$logs/munged.log"
wait_for 20 test -S "$socket" || fail "munged did not start"

ctld_port="$(free_port)"
slurmd_port="$(free_port)"
[ "$ctld_port" != "$slurmd_port" ] || slurmd_port=$((ctld_port + 1))
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<EOF
# A cluster of one node for the test: no cgroups and no systemd, so that it
# runs as root in a container too.
ClusterName=orxtest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$logs/slurmctld.log
SlurmdLogFile=$logs/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$logs/jobs.log
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
MinJobAge=3600
SlurmdParameters=config_overrides
NodeName=$node NodeAddr=127.0.0.1 CPUs=8 RealMemory=2000 State=UNKNOWN
PartitionName=orx Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
start slurmctld slurmctld -D -c -f "$SLURM_CONF"
wait_for 30 sh -c 'scontrol ping | grep -q UP' || fail "slurmctld did not come up"
start slurmd slurmd -D -f "$SLURM_CONF" -N "$node"
wait_for 30 sh -c 'sinfo -h -N -o %t | grep -qx idle' || fail "the node did not become idle"
sinfo

# ---- the work ----------------------------------------------------------------------------

cd "$place"
mkdir pictures
(cd pictures && "$orxtool" new >/dev/null && "$orxtool" zoom all.orx 193 174 16 500 sea >/dev/null &&
   "$orxtool" at -0.7436438870371587 0.1318259042053123 1e-12 3000 start >/dev/null &&
   "$orxtool" deep --from start.orx 180 180 40 6000 d1.png --size 41 >/dev/null)

echo "== one process =="
"$orxtool" movie pictures/sea.orx alone --frames 24 --size 160 --no-video >/dev/null
"$orxtool" movie pictures/sea.orx alone-keyed --frames 24 --size 160 --keyframes --no-video >/dev/null
"$orxtool" png pictures/sea.orx alone.png --size 300 >/dev/null
"$orxtool" movie pictures/d1.png alone-deep --frames 12 --size 80 --smooth --no-video >/dev/null
"$orxtool" movie pictures/d1.png alone-deep-keyed --frames 12 --size 80 --smooth --keyframes --no-video >/dev/null

# Prints the job ids of the submission and waits until they have left the
# queue, then says whether each ended COMPLETED.
run_jobs() {
  local ids
  ids="$(ORXTOOL="$orxtool" "$submit" -o "$jobs" "$@" | paste -sd, -)"
  echo "jobs $ids: $*"
  local waited=0
  while [ -n "$(squeue -h -j "$ids" -o %i 2>/dev/null)" ]; do
    [ "$waited" -lt "$limit" ] || fail "jobs $ids still queued after $limit s"
    sleep 1
    waited=$((waited + 1))
  done
  echo "   done in about $waited s"
}

echo "== a film as an array job of 4 tasks, the same from key frames, a render as one of 3, a film past the end stop as one of 3, the same from key frames =="
run_jobs -n 4 -c 2 movie pictures/sea.orx film --frames 24 --size 160
run_jobs -n 4 -c 2 movie pictures/sea.orx keyed --frames 24 --size 160 --keyframes
run_jobs -n 3 -c 2 png pictures/sea.orx poster.png --size 300
run_jobs -n 3 -c 2 movie pictures/d1.png deep --frames 12 --size 80 --smooth
run_jobs -n 3 -c 2 movie pictures/d1.png deep-keyed --frames 12 --size 80 --smooth --keyframes

# Every job (4 + 1, 4 + 1, 3 + 1, 3 + 1 and 3 + 1) ended COMPLETED.
states="$(grep -o 'JobState=[A-Z_]*' "$logs/jobs.log" | sort | uniq -c)"
echo "$states"
[ "$(grep -c 'JobState=COMPLETED' "$logs/jobs.log")" -eq 22 ] || fail "not every job completed: $states"
[ "$(grep -c 'JobState=' "$logs/jobs.log")" -eq 22 ] || fail "jobs other than completed ones: $states"

# Nothing is submitted that can only fail: orxtool refuses the line first.
if ORXTOOL="$orxtool" "$submit" -o "$jobs" movie pictures/missing.orx never --frames 4 --size 20 2>/dev/null; then
  fail "submit.sh submitted a film of a missing picture"
fi

# ---- the results -------------------------------------------------------------------------

# The images of the film in folder $2 are those of one process in $1 (frames
# and key frames alike), and the assembled film $2.mp4 holds its $3 frames.
same_film() {
  local alone="$1" film="$2" frames="$3" image images=0 counted
  for image in "$alone"/*.png; do
    cmp -- "$image" "$film/${image#"$alone"/}" || fail "$film/${image#"$alone"/} differs from one process's"
    images=$((images + 1))
  done
  [ "$(ls "$alone" | grep -c '^frame.*\.png$')" -eq "$frames" ] || fail "one process made no $frames frames in $alone"
  [ "$(ls "$film" | grep -c '\.png$')" -eq "$images" ] || fail "the parts made other images: $(ls "$film")"
  [ -s "$film.mp4" ] || fail "the assembling job made no $film.mp4"
  counted="$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
                     -of csv=p=0 "$film.mp4")"
  [ "$counted" -eq "$frames" ] || fail "$film.mp4 holds $counted frames, not $frames"
  echo "   $film: $images images as one process makes them, $film.mp4 of $frames frames"
}
same_film alone film 24
same_film alone-keyed keyed 24
same_film alone-deep deep 12
same_film alone-deep-keyed deep-keyed 12
cmp -- alone.png poster.png || fail "the render joined from bands differs from one process's"
echo "slurm_test: the films (one past the end stop) and the 300-point render are those of one process"
