#!/usr/bin/env bash
# Submits a film or a large render to Slurm: an array job of PARTS tasks,
# each computing its part, and the job that assembles the result, which
# starts only when every task has succeeded (--dependency=afterok). Prints
# the two job ids, one per line.
#
#   submit.sh [-n PARTS] [-c CPUS] [-o LOGDIR] [-s SBATCH-OPTION]... movie PICTURE DIR OPTIONS...
#   submit.sh [-n PARTS] [-c CPUS] [-o LOGDIR] [-s SBATCH-OPTION]... png PICTURE OUT --size S OPTIONS...
#
# -n tasks in the array (1 ... 10000, default 4), -c cores per task (default 1, given to
# orxtool as ORX_THREADS), -o folder for the jobs' output (default: here),
# -s one more option for both sbatch calls (repeatable: -s --time=2:00:00 -s --mem=4G).
# orxtool is ORXTOOL, else the one on PATH, taken as an absolute path that
# the nodes must reach too; nothing is submitted without one, nor when
# orxtool itself (--check) refuses what a part or the assembly would refuse.
# When a task fails, the assembling job is cancelled; the same line submitted
# again computes only what is still missing (every task runs with --resume).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() {
  sed -n 's/^#   \(submit\.sh .*\)/usage: \1/p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

refuse() {
  echo "submit.sh: $*" >&2
  exit 2
}

parts=4 cpus=1 logs=. extra=()
while getopts "n:c:o:s:h" option; do
  case "$option" in
    n) parts="$OPTARG" ;;
    c) cpus="$OPTARG" ;;
    o) logs="$OPTARG" ;;
    s) extra+=("$OPTARG") ;;
    *) usage ;;
  esac
done
shift "$((OPTIND - 1))"
[[ "$parts" =~ ^[1-9][0-9]{0,4}$ && "$cpus" =~ ^[1-9][0-9]*$ ]] && ((parts <= 10000)) || usage  # orxtool's parts
[[ $# -ge 3 ]] || usage
case "$1" in
  movie) script="$here/movie.sbatch" ;;
  png) script="$here/render.sbatch" ;;
  *) usage ;;
esac
command="$1"
shift

# The nodes run the very orxtool checked here, by its absolute path.
if [[ -n "${ORXTOOL:-}" ]]; then
  found="$(command -v -- "$ORXTOOL" 2>/dev/null)" || found=""
  [[ -f "$found" && -x "$found" ]] || refuse "ORXTOOL is no executable file: $ORXTOOL"
else
  found="$(command -v orxtool 2>/dev/null)" || found=""
  [[ -f "$found" && -x "$found" ]] || refuse "no orxtool on the PATH: set ORXTOOL to its path"
fi
orxtool="$(realpath -- "$found")"

# sbatch reads --output as a pattern (%A, %a, %j, ... are its own, %% is a
# %, a backslash anywhere turns every pattern off, so the tasks would share
# one file) and puts the submitting folder before a relative one, patterns
# and all: the folder is made absolute, each % written %%, and a backslash,
# which nothing escapes, refused before anything is made.
[[ "$logs" == /* ]] || logs="$PWD/$logs"
logs="${logs%/.}"
[[ "$logs" != *\\* ]] ||
  refuse "the output folder's name holds a backslash, which Slurm's file names cannot: $logs (-o elsewhere)"
[[ "$logs" != *$'\n'* ]] || refuse "the output folder's name holds a line break: -o elsewhere"

# What every part and the assembly would refuse is refused now.
"$orxtool" "$command" "$@" --part "1/$parts" --resume --check >/dev/null ||
  refuse "orxtool refuses the parts of: $command $*"
"$orxtool" "$command" "$@" --assemble --check >/dev/null ||
  refuse "orxtool refuses the assembly of: $command $*"

mkdir -p -- "$logs"
pattern="${logs//%/%%}"
array="$(sbatch --parsable --array="0-$((parts - 1))" --cpus-per-task="$cpus" \
                --output="$pattern/orx-$command-%A_%a.out" "${extra[@]}" "$script" "$orxtool" "$@")"
array="${array%%;*}"
assemble="$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes \
                   --cpus-per-task="$cpus" --output="$pattern/orx-$command-%j.out" "${extra[@]}" \
                   "$here/assemble.sbatch" "$orxtool" "$command" "$@")"
echo "$array"
echo "${assemble%%;*}"
