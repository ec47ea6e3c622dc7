#!/usr/bin/env bash
# The job that runs once every part has succeeded: ORXTOOL movie ... or
# ORXTOOL png ... with --assemble (ORXTOOL orxtool's absolute path, as
# submit.sh gives it), which makes the film from the frames or joins the
# bands, and fails naming what is missing.
#SBATCH --job-name=orx-assemble
set -euo pipefail
export ORX_THREADS="${SLURM_CPUS_PER_TASK:-1}"
orxtool="$1"
shift
exec "$orxtool" "$@" --assemble
