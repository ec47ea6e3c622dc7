#!/usr/bin/env bash
# Makes the reference chain of 17 pictures with one orxtool build, run by
# hand to check that a change keeps every .orx file byte for byte:
#
#   bench/reference_chain.sh ORXTOOL DIR [THREADS]
#
# writes all.orx and 16 zooms (seahorse valley down to the end stop, a
# minibrot and one picture at depth 32,000) into DIR, with ORX_THREADS=THREADS
# when given. Two runs compare with `cmp`:
#   for f in a/*.orx; do cmp "$f" "b/${f#a/}"; done
set -euo pipefail
tool="$(readlink -f "$1")"
mkdir -p "$2"
cd "$2"
[ $# -ge 3 ] && export ORX_THREADS="$3"
z() { "$tool" zoom "$@" --force >/dev/null; }
"$tool" new >/dev/null
z all.orx 193 174 16 500 sea1
z all.orx 35 195 10 500 mini1
z sea1.orx 150 160 100 1000 sea2
z sea2.orx 0 0 399 32000 heavy
parent=sea2
# corners chosen so that every picture keeps most of its cells mixed
corners=("200 150" "180 180" "150 200" "100 300" "120 220" "120 220" "150 200"
         "250 250" "200 150" "200 150" "100 100" "250 250")
for k in {3..14}; do
  read -r x y <<<"${corners[k - 3]}"
  z "$parent.orx" "$x" "$y" 40 $((1000 + 300 * k)) "sea$k"
  parent="sea$k"
done
ls ./*.orx | wc -l
