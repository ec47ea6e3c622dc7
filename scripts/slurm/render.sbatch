#!/usr/bin/env bash
# One task of the array job that renders a large picture in parts: task I of
# an array of N computes part I+1 of N of the horizontal bands of
# orxtool png PICTURE OUT --size S, going on with what a task that was cut
# short left. The arguments are orxtool's absolute path, then orxtool png's:
# ORXTOOL PICTURE OUT --size S OPTIONS... Submitted by submit.sh, which also
# submits the job that joins the bands.
#SBATCH --job-name=orx-render
#SBATCH --requeue
set -euo pipefail
: "${SLURM_ARRAY_TASK_ID:?render.sbatch runs as a task of an array job (see submit.sh)}"
export ORX_THREADS="${SLURM_CPUS_PER_TASK:-1}"
orxtool="$1"
shift
exec "$orxtool" png "$@" --part "$((SLURM_ARRAY_TASK_ID + 1))/$SLURM_ARRAY_TASK_COUNT" --resume
