#!/usr/bin/env bash
# The fuzz target's seed corpus: real picture files made by orxtool (the
# overview, a zoomed child, a child of side 0 with every cell uniform) and
# a child cut short in its records; a PNG with its picture parameters; and
# the deep pictures, as PNGs and as .orxd files; and numbers as a command or
# a chunk gives them.
# usage: make_seeds.sh ORXTOOL FOLDER
set -euo pipefail
tool="$(realpath "$1")"
mkdir -p "$2"
cd "$2"
"$tool" new >/dev/null
"$tool" zoom all.orx 100 40 200 300 child --force >/dev/null
"$tool" zoom all.orx 5 5 0 100 dot --force >/dev/null
head -c 2000 child.orx > cut.orx
"$tool" png dot.orx dot.png >/dev/null
# The other readers' inputs: a colour map and a GIMP palette, a
# user-dirs.dirs, and a movie frame as --resume reads it.
"$tool" palette 3 three.map >/dev/null
{ echo "GIMP Palette"; echo "Name: three"; echo "# comment"; sed 's/$/\tname/' three.map; } > three.gpl
printf '%s\n' '# comment' 'XDG_DESKTOP_DIR="$HOME/Desktop"' 'XDG_PICTURES_DIR="$HOME/Bilder"' > user-dirs.dirs
"$tool" movie all.orx film --frames 2 --size 2 --no-video >/dev/null
mv film/frame00001.png frame.png
rm -r film
# Two deep PNGs, the second a child of the first.
"$tool" deep --from child.orx 0 0 1 50 deep.png --size 3 >/dev/null
"$tool" deep --from deep.png 0 0 1 50 deeper.png --size 2 >/dev/null
# Deep picture files: a child of an .orx picture with its smooth values and
# flags, and a child of it; and one cut short in its counts.
"$tool" deep --from child.orx 0 0 1 50 deep.orxd --size 3 >/dev/null
"$tool" deep --from deep.orxd 0 0 1 50 deeper.orxd --size 2 --smooth >/dev/null
head -c 120 deep.orxd > cut.orxd
# Numbers: a long decimal, one far past every bound, a whole number.
printf '%s' '-0.74364388703715870475219150611477e-3' > decimal.txt
printf '%s' '1e-300000000' > exponent.txt
printf '%s' '+0032000' > whole.txt
