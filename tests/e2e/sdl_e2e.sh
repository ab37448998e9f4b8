#!/usr/bin/env bash
# Drives the desktop program from outside: without a display it must refuse the screen mode
# on the text console; under a virtual X display it must show its usage text and end on a key,
# and run a cartridge (when one is given and exists) until Alt+F4, SIGTERM or SIGINT ends it
# through its exit sequence; in window mode the picture must follow resizes at a whole scale
# and F11 must switch to full screen and back (the picture is read back with
# $E2E_PICTURE_BOX where it is set). Usage: sdl_e2e.sh LUMO ROM-MAKER [ROM...]: runs a
# cartridge written by ROM-MAKER and every further ROM that exists.
set -u
source "$(dirname "$0")/../../scripts/xvfb.sh"
lumo=$1
maker=$2
shift 2
work=$(mktemp -d)
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Leaks inside the X and SDL libraries are not the program's; everything else stays checked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*"
  exit 1
}

# Waits up to $2 seconds for process $1 to end, typing the keys $3 into window $4 every
# second (a key typed before the program waits for one is discarded); its exit code, or fails
# when it does not end.
wait_for_exit() {
  local pid=$1 seconds=$2 keys=$3 window=$4
  for tick in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return $?
    fi
    [ $((tick % 10)) -eq 1 ] && xdotool key --window "$window" $keys >/dev/null 2>&1
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  fail "the program did not end within $seconds s"
}

window_of() {
  timeout 10 xdotool search --sync --onlyvisible --name '^Lumo' 2>/dev/null | head -1
}

echo "== no display"
out=$(cd "$work" && DISPLAY= WAYLAND_DISPLAY= timeout 20 "$lumo" game.gb)
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc without a display"
grep -qx "Resolution not supported by your graphic adapter!" <<<"$out" || fail "no mode message: $out"

echo "== virtual display"
start_xvfb "$work" || fail "Xvfb did not start"

echo "== usage text, ended by a key"
(cd "$work" && exec "$lumo") &
pid=$!
window=$(window_of)
[ -n "$window" ] || fail "no window for the usage text"
wait_for_exit $pid 20 space "$window"
rc=$?
pid=""
[ $rc -eq 0 ] || fail "exit code $rc after the usage text"

run_until_alt_f4() {
  local rom=$1
  echo "== $(basename "$rom") until Alt+F4"
  (cd "$work" && exec "$lumo" --showfps "$rom") &
  pid=$!
  # The frames-per-second line, which only the main loop prints, also goes into the title.
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Lumo - [0-9]+ FPS$' 2>/dev/null | head -1)
  [ -n "$window" ] || fail "the main loop did not start (title: $(xdotool search --name '^Lumo' getwindowname 2>/dev/null))"
  sleep 1
  kill -0 $pid 2>/dev/null || fail "the program ended before Alt+F4"
  # Full screen also without a window manager: the window covers the whole virtual screen.
  geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | tr '\n' ' ')
  grep -q "Position: 0,0 .*Geometry: 1280x1024" <<<"$geometry" || fail "not full screen: $geometry"
  wait_for_exit $pid 20 alt+F4 "$window"
  rc=$?
  pid=""
  [ $rc -eq 0 ] || fail "exit code $rc after Alt+F4"
}

# Checks that window $1 shows the picture (160 x 144 emulated pixels) at the largest whole
# scale that fits, centred on the border colour; the picture must not be all border colour.
check_window_picture() {
  local window=$1 what=$2
  [ -n "${E2E_PICTURE_BOX:-}" ] || return 0
  local box
  box=$("$E2E_PICTURE_BOX" "$window" "$work/window.png") || fail "$what: could not read the window"
  read -r width height left top boxwidth boxheight <<<"$box"
  [ "$left" != none ] || fail "$what: the window shows no picture ($box)"
  local scale=$((width / 160 < height / 144 ? width / 160 : height / 144))
  [ $scale -ge 1 ] || scale=1
  [ "$boxwidth" -eq $((160 * scale)) ] && [ "$boxheight" -eq $((144 * scale)) ] ||
    fail "$what: picture not at scale $scale ($box)"
  [ "$left" -eq $(((width - boxwidth) / 2)) ] && [ "$top" -eq $(((height - boxheight) / 2)) ] ||
    fail "$what: picture not centred ($box)"
  echo "   $what: ${width}x$height window, picture at scale $scale from $left,$top"
}

geometry_of() { xdotool getwindowgeometry "$1" 2>/dev/null | tr '\n' ' '; }

# Window mode: a window of the scale's mode size (800 x 600), smaller than the 1280 x 1024
# screen; after a resize the picture follows at a whole scale; F11 switches to full screen and
# back; Pause, and the window closed while paused ends the program through its exit sequence.
run_window_mode() {
  local rom=$1
  echo "== window mode"
  (cd "$work" && exec "$lumo" --window "$rom") &
  pid=$!
  window=$(window_of)
  [ -n "$window" ] || fail "no window in window mode"
  sleep 1
  local geometry
  geometry=$(geometry_of "$window")
  grep -q "Geometry: 800x600" <<<"$geometry" || fail "window not of the mode's size: $geometry"
  check_window_picture "$window" "first size"
  xdotool windowsize "$window" 700 500
  sleep 0.5
  grep -q "Geometry: 700x500" <<<"$(geometry_of "$window")" || fail "window not resized: $(geometry_of "$window")"
  check_window_picture "$window" "resized"
  xdotool key --window "$window" F11
  sleep 0.5
  geometry=$(geometry_of "$window")
  grep -q "Position: 0,0 .*Geometry: 1280x1024" <<<"$geometry" || fail "F11 did not switch to full screen: $geometry"
  xdotool key --window "$window" F11
  sleep 0.5
  geometry=$(geometry_of "$window")
  grep -q "Geometry: 800x600" <<<"$geometry" || fail "F11 did not switch back to a window: $geometry"
  check_window_picture "$window" "back from full screen"
  xdotool key --window "$window" Pause
  sleep 0.5
  kill -0 $pid 2>/dev/null || fail "the program ended on Pause"
  wait_for_exit $pid 20 alt+F4 "$window"
  rc=$?
  pid=""
  [ $rc -eq 0 ] || fail "exit code $rc after Alt+F4 while paused"
}

# SIGINT and SIGTERM end the program through its exit sequence within a moment, also with
# typed keys waiting in the buffer ahead of any Alt+F4.
run_until_signal() {
  local rom=$1 signal=$2
  echo "== $(basename "$rom") until SIG$signal"
  (cd "$work" && exec "$lumo" --showfps "$rom") &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Lumo - [0-9]+ FPS$' 2>/dev/null | head -1)
  [ -n "$window" ] || fail "the main loop did not start"
  xdotool key --window "$window" --delay 5 a b c d e f g h i j k l m n o p >/dev/null 2>&1
  kill -"$signal" $pid
  for _ in $(seq 40); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill -0 $pid 2>/dev/null && fail "the program did not end within 4 s of SIG$signal"
  wait $pid
  rc=$?
  pid=""
  [ $rc -eq 0 ] || fail "exit code $rc after SIG$signal"
}

"$maker" "$work/e2e.gb" || fail "could not write the test cartridge"
run_until_alt_f4 "$work/e2e.gb"
run_window_mode "$work/e2e.gb"
run_until_signal "$work/e2e.gb" TERM
run_until_signal "$work/e2e.gb" INT
for rom in "$@"; do
  if [ -f "$rom" ]; then
    run_until_alt_f4 "$rom"
  else
    echo "== no cartridge at '$rom': left out"
  fi
done
echo "PASS"
