#!/usr/bin/env bash
# The desktop program started as the application menu starts it, without a file, under a
# virtual X display: the game picker shows, the keys open a folder and choose a game in it,
# and the game runs: it is kept as the recent game, F9 writes a PNG screenshot into the
# pictures folder, and Esc ends it through its exit sequence with nothing left in the current
# directory. Every wait polls for its condition with a limit of a minute and prints how long it
# took. Usage: picker_e2e.sh LUMO ROM-MAKER DESKTOP-ENTRY
set -u
lumo=$1
maker=$2
entry=$3
source "$(dirname "$0")/lib.sh"

# wait_pressing WHAT KEY COMMAND...: waits for COMMAND as wait_until does, pressing and
# releasing the key (held 0.15 s) about once a second meanwhile, so that a press the program
# did not see yet is made again; fails when the wait gives up.
wait_pressing() {
  local what=$1 key=$2 tick=0
  shift 2
  press_and_try() {
    "$@" && return 0
    if [ $((tick++ % 10)) -eq 0 ]; then
      xdotool keydown --window "$window" "$key" >/dev/null 2>&1
      sleep 0.15
      xdotool keyup --window "$window" "$key" >/dev/null 2>&1
    fi
    return 1
  }
  wait_until "$what" press_and_try "$@" || fail "$what: not within a minute"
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

find_window '^Lumo' "the picker's window" || fail "no window for the picker ($(program_state))"
running() { kill -0 "$pid" 2>/dev/null; }
running || fail "the program ended in the picker"

# The home folder holds the folder games/ alone, so it is the entry chosen at first: Enter
# opens it, and Enter again chooses e2e.gb, its only game.
recent_is_game() { [ "$(head -1 "$XDG_STATE_HOME/lumo/recent" 2>/dev/null)" = "$HOME/games/e2e.gb" ]; }
wait_pressing "the game chosen with Enter started" Return recent_is_game
running || fail "the program ended when the game started"

shot() { compgen -G "$HOME/e2e_*.png" >/dev/null; }
wait_pressing "F9 wrote a PNG screenshot into the pictures folder" F9 shot
ended() { ! running; }
wait_pressing "Esc ended the program" Escape ended
wait "$pid"
rc=$?
pid=""
[ $rc -eq 0 ] || fail "exit code $rc"
[ -z "$(ls -A "$work/cwd")" ] || fail "files left in the current directory: $(ls -A "$work/cwd")"
[ -z "$(compgen -G "$HOME/*.pcx")" ] || fail "a PCX screenshot in spite of --png"
echo "PASS"
