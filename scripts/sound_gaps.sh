#!/usr/bin/env bash
# Counts the gaps in the desktop program's sound (a measurement, not part of the tests): plays
# the music cartridge (tools/bench/music.asm, which never pauses) for a while under a virtual
# X server through SDL's disk audio driver, which writes what the device plays to a file at
# the device's pace, with busy loops beside it to load the machine; then counts the runs of
# silence in the file (both sides exactly 0 for at least 1 ms) and their length.
#   sound_gaps.sh [LUMO [SECONDS [BUSY-LOOPS]]]
#   LUMO        the desktop program (default build/lumo; music.gb is taken from beside it)
#   SECONDS     how long the music plays (default 60)
#   BUSY-LOOPS  shell loops that spin beside it (default 2)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/xvfb.sh"
lumo=$(realpath "${1:-$root/build/lumo}")
seconds=${2:-60}
loops=${3:-2}
rom="$(dirname "$lumo")/music.gb"
[ -f "$rom" ] || { echo "no music cartridge at $rom (built with the music_cartridge target)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid="" lumo_pid=""
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$lumo_pid" ] && kill "$lumo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" || { echo "Xvfb did not start" >&2; exit 1; }
for _ in $(seq "$loops"); do
  (while :; do :; done) &
  busy+=($!)
done
(cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" exec "$lumo" "$rom") &
lumo_pid=$!
sleep "$seconds"
kill -TERM "$lumo_pid"
wait "$lumo_pid" || true
lumo_pid=""
for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
busy=()

# The file: frames of two signed 16-bit samples. The silence before the music starts and
# after the program ended is left out.
od -An -v -td2 -w4 "$work/played.raw" | awk -v list="${LUMO_GAPS_LIST:-0}" '
  { frames++
    if ($1 == 0 && $2 == 0) { run++; next }
    if (started && run >= 48) {
      gaps++; silent += run; if (run > longest) longest = run
      if (list) printf "gap of %.0f ms at %.2f s\n", run / 48, (frames - run) / 48000
    }
    if (!started) { started = 1; first = frames }
    last = frames; run = 0 }
  END {
    printf "played %.1f s of music: %d gaps, %.0f ms of silence in all, the longest %.0f ms\n",
      (last - first) / 48000, gaps, silent / 48, longest / 48 }'
