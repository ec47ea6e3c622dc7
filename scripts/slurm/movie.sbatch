#!/usr/bin/env bash
# One task of the array job that renders a film in parts: task I of an array
# of N computes part I+1 of N of the frames (with --keyframes, of the key
# frames) into the film's folder, going on with what a task that was cut
# short or preempted left there. The arguments are orxtool's absolute path,
# then orxtool movie's: ORXTOOL PICTURE DIR OPTIONS... Submitted by
# submit.sh, which also submits the job that assembles the film once every
# task has succeeded.
#SBATCH --job-name=orx-movie
#SBATCH --requeue
set -euo pipefail
: "${SLURM_ARRAY_TASK_ID:?movie.sbatch runs as a task of an array job (see submit.sh)}"
export ORX_THREADS="${SLURM_CPUS_PER_TASK:-1}"
orxtool="$1"
shift
exec "$orxtool" movie "$@" --part "$((SLURM_ARRAY_TASK_ID + 1))/$SLURM_ARRAY_TASK_COUNT" --resume
