#!/usr/bin/env bash
# Runs an installed ORX from empty folders: the package unpacked into ROOT
# (ROOT/usr/bin/orx, ...) or a `cmake --install` with DESTDIR=ROOT. orxtool
# makes, describes and exports pictures; the explorer starts on SDL's
# window-less driver, finds its font beside its own folder, and with
# --pictures-folder makes and uses ~/Pictures/ORX; the Slurm submit script
# submits the batch scripts installed beside it. Exits non-zero on the
# first failure, naming it.
#   usage: tests/install/installed_test.sh ROOT
set -euo pipefail
root="$(realpath "${1:?usage: installed_test.sh ROOT}")"
bin="$root/usr/bin"
work="$(mktemp -d)"
orx_pid=""
cleanup() {
  [ -n "$orx_pid" ] && kill "$orx_pid" 2>/dev/null && wait "$orx_pid" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT

fail() { echo "installed_test: FAILED: $*" >&2; exit 1; }
check() { local what="$1"; shift; "$@" || fail "$what"; }

# ---- files in their places ---------------------------------------------------
for f in usr/bin/orx usr/bin/orxtool usr/share/orx/orx.fnt usr/share/orx/orx.fnt.LICENSE \
         usr/share/applications/orx.desktop usr/share/man/man6/orx.6.gz \
         usr/share/man/man1/orxtool.1.gz usr/share/doc/orx/README.md \
         usr/share/doc/orx/copyright usr/share/icons/hicolor/48x48/apps/orx.png; do
  check "missing $f" test -s "$root/$f"
done
desktop="$root/usr/share/applications/orx.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
check "the desktop entry's command is not an installed program: $exec_line" test -x "$bin/${exec_line%% *}"
check "no icon $icon" test -s "$root/usr/share/icons/hicolor/256x256/apps/$icon.png"
if command -v man >/dev/null; then
  for page in man6/orx.6.gz man1/orxtool.1.gz; do
    out="$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)"
    check "man $page: $out" test -z "$out"
  done
fi

# ---- orxtool in an empty folder ---------------------------------------------------
mkdir "$work/pictures" && cd "$work/pictures"
check "orxtool new" "$bin/orxtool" new >/dev/null
check "orxtool zoom" "$bin/orxtool" zoom all.orx 193 174 16 500 seahorse >/dev/null
check "orxtool png" "$bin/orxtool" png seahorse.orx --palette 3 >/dev/null
check "info: not every cell has one record" \
      bash -c "'$bin/orxtool' info seahorse.orx | grep -q 'every cell has exactly one record'"
check "seahorse.png is not a PNG" bash -c "head -c 8 seahorse.png | od -An -c | grep -q 'P   N   G'"

# ---- the Slurm scripts -------------------------------------------------------------
# submit.sh with a stand-in sbatch on the PATH that takes only batch scripts
# that are there and notes them: it must submit the installed ones.
slurm="$root/usr/share/orx/slurm"
for f in submit.sh movie.sbatch render.sbatch assemble.sbatch; do
  check "missing or not executable: usr/share/orx/slurm/$f" test -s "$slurm/$f" -a -x "$slurm/$f"
done
mkdir "$work/stand-in"
cat >"$work/stand-in/sbatch" <<'EOF'
#!/bin/sh
for a; do
  case "$a" in *.sbatch) test -r "$a" || exit 1; echo "$a" >>"$SBATCH_NOTES" ;; esac
done
echo 7
EOF
chmod +x "$work/stand-in/sbatch"
submits() {  # the batch script of the parts, then submit.sh's command
  local parts="$1"; shift
  : >"$work/sbatch.notes"
  PATH="$work/stand-in:$PATH" SBATCH_NOTES="$work/sbatch.notes" ORXTOOL="$bin/orxtool" \
    "$slurm/submit.sh" -n 2 -o "$work/logs" "$@" >/dev/null || return 1
  [ "$(cat "$work/sbatch.notes")" = "$slurm/$parts"$'\n'"$slurm/assemble.sbatch" ] ||
    { echo "submitted: $(cat "$work/sbatch.notes")" >&2; return 1; }
}
check "submit.sh movie" submits movie.sbatch movie seahorse.orx film --frames 10 --size 20
check "submit.sh png" submits render.sbatch png seahorse.orx big.png --size 300

# ---- the explorer -----------------------------------------------------------------
# Started in FOLDER with ARGS, it must still be running after a while (a
# missing font or window ends it at once with status 1); SIGTERM then closes
# the window as the window manager's close does, with status 0.
runs_until_closed() {  # folder, then arguments
  local folder="$1"; shift
  (cd "$folder" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_VIDEODRIVER=dummy \
     SDL_AUDIODRIVER=dummy exec "$bin/orx" "$@" >"$work/orx.log" 2>&1) &
  orx_pid=$!
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    kill -0 "$orx_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$orx_pid" 2>/dev/null; then
    local status=0
    wait "$orx_pid" || status=$?
    orx_pid=""
    echo "orx ended by itself with status $status: $(cat "$work/orx.log")" >&2
    return 1
  fi
  kill -TERM "$orx_pid"
  local status=0
  wait "$orx_pid" || status=$?
  orx_pid=""
  [ "$status" -eq 0 ] || { echo "orx closed with status $status" >&2; return 1; }
}

mkdir -p "$work/empty" "$work/home"
check "orx from an empty folder" runs_until_closed "$work/empty"
check "orx wrote into the folder it was started in" test -z "$(ls -A "$work/empty")"
check "orx --pictures-folder from the home folder" runs_until_closed "$work/home" --pictures-folder
check "no ~/Pictures/ORX" test -d "$work/home/Pictures/ORX"
check "orx --pictures-folder left files in the home folder" test "$(ls -A "$work/home")" = Pictures

# The same start without the installed font must fail, or the checks above
# proved nothing; a font in the build prefix would hide a broken lookup.
if [ -e /usr/share/orx/orx.fnt ] && [ "$root" != / ]; then
  echo "installed_test: /usr/share/orx/orx.fnt exists; the check without the font is skipped" >&2
else
  mv "$root/usr/share/orx/orx.fnt" "$work/orx.fnt.away"
  if runs_until_closed "$work/empty" 2>/dev/null; then
    mv "$work/orx.fnt.away" "$root/usr/share/orx/orx.fnt"
    fail "orx ran without its font"
  fi
  mv "$work/orx.fnt.away" "$root/usr/share/orx/orx.fnt"
  check "no font message: $(cat "$work/orx.log")" grep -q "cannot find its font" "$work/orx.log"
fi
echo "installed_test: the installed orx and orxtool work from empty folders"
