#!/usr/bin/env bash
# The desktop program started as the application menu starts it, without a file, under a
# virtual X display: the game picker shows, the keys open a folder and choose a game in it,
# and the game runs: it is kept as the recent game, F9 writes a PNG screenshot into the
# pictures folder, and Esc ends it through its exit sequence with nothing left in the current
# directory. Every wait polls for its condition with a limit of a minute and prints how long it
# took. Usage: picker_e2e.sh LUMO ROM-MAKER DESKTOP-ENTRY
set -u
source "$(dirname "$0")/../../scripts/xvfb.sh"
lumo=$1
maker=$2
entry=$3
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

# wait_for WHAT KEY COMMAND...: runs COMMAND every 0.2 s until it succeeds, at most a minute;
# when KEY is not "-", the key is pressed and released (held 0.15 s) about once a second
# meanwhile, so that a press the program did not see yet is made again.
wait_for() {
  local what=$1 key=$2
  shift 2
  local start=$SECONDS
  for tick in $(seq 300); do
    if "$@"; then
      echo "   $what: $((SECONDS - start)) s"
      return 0
    fi
    if [ "$key" != - ] && [ $((tick % 5)) -eq 1 ]; then
      xdotool keydown --window "$window" "$key" >/dev/null 2>&1
      sleep 0.15
      xdotool keyup --window "$window" "$key" >/dev/null 2>&1
    fi
    sleep 0.2
  done
  fail "$what: not within a minute"
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$HOME/games" "$work/cwd"
"$maker" "$HOME/games/e2e.gb" || fail "could not write the test cartridge"

# The menu entry's command, without the file a file manager would add, with the built program.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
read -r -a words <<<"$exec_line"
command=("$lumo")
for word in "${words[@]:1}"; do
  [ "$word" = "%f" ] || command+=("$word")
done
echo "== ${command[*]}"

start_xvfb "$work" || fail "Xvfb did not start"
(cd "$work/cwd" && exec "${command[@]}") &
pid=$!

window=""
find_window() {
  window=$(xdotool search --onlyvisible --name '^Lumo' 2>/dev/null | head -1)
  [ -n "$window" ]
}
wait_for "the picker's window" - find_window
running() { kill -0 "$pid" 2>/dev/null; }
running || fail "the program ended in the picker"

# The home folder holds the folder games/ alone, so it is the entry chosen at first: Enter
# opens it, and Enter again chooses e2e.gb, its only game.
recent_is_game() { [ "$(head -1 "$XDG_STATE_HOME/lumo/recent" 2>/dev/null)" = "$HOME/games/e2e.gb" ]; }
wait_for "the game chosen with Enter started" Return recent_is_game
running || fail "the program ended when the game started"

shot() { compgen -G "$HOME/e2e_*.png" >/dev/null; }
wait_for "F9 wrote a PNG screenshot into the pictures folder" F9 shot
ended() { ! running; }
wait_for "Esc ended the program" Escape ended
wait "$pid"
rc=$?
pid=""
[ $rc -eq 0 ] || fail "exit code $rc"
[ -z "$(ls -A "$work/cwd")" ] || fail "files left in the current directory: $(ls -A "$work/cwd")"
[ -z "$(compgen -G "$HOME/*.pcx")" ] || fail "a PCX screenshot in spite of --png"
echo "PASS"
