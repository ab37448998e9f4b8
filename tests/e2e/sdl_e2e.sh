#!/usr/bin/env bash
# Drives the desktop program from outside: without a display it must refuse the screen mode
# on the text console; under a virtual X display it must show its usage text and end on a key,
# and run a cartridge (when one is given and exists) until Alt+F4, SIGTERM or SIGINT ends it
# through its exit sequence; in window mode the picture must follow resizes at a whole scale
# and F11 must switch to full screen and back (the picture is read back with
# $E2E_PICTURE_BOX where it is set). Usage: sdl_e2e.sh LUMO ROM-MAKER [ROM...]: runs a
# cartridge written by ROM-MAKER and every further ROM that exists.
set -u
lumo=$1
maker=$2
shift 2
source "$(dirname "$0")/lib.sh"

# Waits for process $1 to end, typing the keys $2 into window $3 every second (a key typed
# before the program waits for one is discarded); its exit code, or fails when it does not end.
wait_for_exit() {
  local pid=$1 keys=$2 window=$3 tick=0 start
  start=$(now_us)
  while kill -0 "$pid" 2>/dev/null; do
    if [ $(($(now_us) - start)) -gt $((wait_limit * 1000000)) ]; then
      kill "$pid" 2>/dev/null
      fail "the program did not end within $wait_limit s"
    fi
    [ $((tick % 10)) -eq 0 ] && xdotool key --window "$window" $keys >/dev/null 2>&1
    tick=$((tick + 1))
    sleep 0.1
  done
  echo "   waited $(seconds_since "$start") s for the program to end on $keys"
  wait "$pid"
}

echo "== no display"
start=$(now_us)
out=$(cd "$work" && DISPLAY= WAYLAND_DISPLAY= timeout $wait_limit "$lumo" game.gb)
rc=$?
echo "   ended after $(seconds_since "$start") s"
[ $rc -eq 0 ] || fail "exit code $rc without a display"
grep -qx "Resolution not supported by your graphic adapter!" <<<"$out" || fail "no mode message: $out"

echo "== virtual display"
start=$(now_us)
start_xvfb "$work" || fail "Xvfb did not start"
echo "   waited $(seconds_since "$start") s for the server"

echo "== usage text, ended by a key"
(cd "$work" && exec "$lumo") &
pid=$!
find_window '^Lumo' "the usage text's window" || fail "no window for the usage text"
wait_for_exit $pid space "$window"
rc=$?
pid=""
[ $rc -eq 0 ] || fail "exit code $rc after the usage text"

run_until_alt_f4() {
  local rom=$1
  echo "== $(basename "$rom") until Alt+F4"
  (cd "$work" && exec "$lumo" --showfps "$rom") &
  pid=$!
  # The frames-per-second line, which only the main loop prints, also goes into the title.
  find_window '^Lumo - [0-9]+ FPS$' "the frames-per-second title" ||
    fail "the main loop did not start ($(program_state))"
  sleep 1
  kill -0 $pid 2>/dev/null || fail "the program ended before Alt+F4"
  # Full screen also without a window manager: the window covers the whole virtual screen.
  wait_until "full screen" geometry_is "$window" "Position: 0,0 .*Geometry: 1280x1024" ||
    fail "not full screen: $(geometry_of "$window")"
  wait_for_exit $pid alt+F4 "$window"
  rc=$?
  pid=""
  [ $rc -eq 0 ] || fail "exit code $rc after Alt+F4"
}

# Whether window $1 shows the picture (160 x 144 emulated pixels) at the largest whole scale
# that fits, centred on the border colour; the picture must not be all border colour. Leaves
# what it found in picture_found.
picture_found=""
window_picture_fits() {
  local window=$1 box
  box=$("$E2E_PICTURE_BOX" "$window" "$work/window.png") || { picture_found="no reading of the window"; return 1; }
  picture_found=$box
  read -r width height left top boxwidth boxheight <<<"$box"
  [ "$left" != none ] || return 1
  local scale=$((width / 160 < height / 144 ? width / 160 : height / 144))
  [ $scale -ge 1 ] || scale=1
  picture_found="$box: ${width}x$height window, picture at scale $scale from $left,$top"
  [ "$boxwidth" -eq $((160 * scale)) ] && [ "$boxheight" -eq $((144 * scale)) ] &&
    [ "$left" -eq $(((width - boxwidth) / 2)) ] && [ "$top" -eq $(((height - boxheight) / 2)) ]
}

check_window_picture() {
  local window=$1 what=$2
  [ -n "${E2E_PICTURE_BOX:-}" ] || return 0
  wait_until "the picture ($what)" window_picture_fits "$window" ||
    fail "$what: the picture is not centred at the largest whole scale ($picture_found)"
  echo "   $what: $picture_found"
}

geometry_of() { xdotool getwindowgeometry "$1" 2>/dev/null | tr '\n' ' '; }
geometry_is() { grep -q "$2" <<<"$(geometry_of "$1")"; }

# Window mode: a window of the scale's mode size (800 x 600), smaller than the 1280 x 1024
# screen; after a resize the picture follows at a whole scale; F11 switches to full screen and
# back; Pause, and the window closed while paused ends the program through its exit sequence.
run_window_mode() {
  local rom=$1
  echo "== window mode"
  (cd "$work" && exec "$lumo" --window "$rom") &
  pid=$!
  find_window '^Lumo' "the window" || fail "no window in window mode"
  wait_until "the mode's size" geometry_is "$window" "Geometry: 800x600" ||
    fail "window not of the mode's size: $(geometry_of "$window")"
  check_window_picture "$window" "first size"
  xdotool windowsize "$window" 700 500
  wait_until "the resize" geometry_is "$window" "Geometry: 700x500" || fail "window not resized: $(geometry_of "$window")"
  check_window_picture "$window" "resized"
  xdotool key --window "$window" F11
  wait_until "full screen" geometry_is "$window" "Position: 0,0 .*Geometry: 1280x1024" ||
    fail "F11 did not switch to full screen: $(geometry_of "$window")"
  xdotool key --window "$window" F11
  wait_until "the window again" geometry_is "$window" "Geometry: 800x600" ||
    fail "F11 did not switch back to a window: $(geometry_of "$window")"
  check_window_picture "$window" "back from full screen"
  xdotool key --window "$window" Pause
  sleep 0.5
  kill -0 $pid 2>/dev/null || fail "the program ended on Pause"
  wait_for_exit $pid alt+F4 "$window"
  rc=$?
  pid=""
  [ $rc -eq 0 ] || fail "exit code $rc after Alt+F4 while paused"
}

# SIGINT and SIGTERM end the program through its exit sequence, also with typed keys waiting
# in the buffer ahead of any Alt+F4.
run_until_signal() {
  local rom=$1 signal=$2
  echo "== $(basename "$rom") until SIG$signal"
  (cd "$work" && exec "$lumo" --showfps "$rom") &
  pid=$!
  find_window '^Lumo - [0-9]+ FPS$' "the frames-per-second title" || fail "the main loop did not start ($(program_state))"
  xdotool key --window "$window" --delay 5 a b c d e f g h i j k l m n o p >/dev/null 2>&1
  kill -"$signal" $pid
  wait_until "the end after SIG$signal" eval "! kill -0 $pid 2>/dev/null" ||
    fail "the program did not end within $wait_limit s of SIG$signal"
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
