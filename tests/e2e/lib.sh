# What the end-to-end scripts share: a scratch folder and the processes to end with it, the
# failure report, and waits for a condition with one generous limit, so that a loaded machine
# only makes a test slower; each wait says how long it took. The scripts source it.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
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

wait_limit=60
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }
seconds_since() { awk -v a="$1" -v b="$(now_us)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }

# Runs the command (the words after the description) every tenth of a second until it
# succeeds; false when it has not within the limit.
wait_until() {
  local what=$1 start
  shift
  start=$(now_us)
  until "$@"; do
    if [ $(($(now_us) - start)) -gt $((wait_limit * 1000000)) ]; then
      echo "   gave up waiting for $what after $(seconds_since "$start") s"
      return 1
    fi
    sleep 0.1
  done
  echo "   waited $(seconds_since "$start") s for $what"
}

# What a failure to find the program's window reports: the titles of its windows, and whether
# the process $pid still runs.
program_state() {
  local titles
  titles=$(xdotool search --name '^Lumo' getwindowname 2>/dev/null | tr '\n' ';')
  echo "titles: ${titles:-none}; the program $(kill -0 "$pid" 2>/dev/null && echo runs || echo has ended)"
}

# Sets window to the first visible window whose name matches the pattern, once there is one.
find_window_now() { window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$window" ]; }
find_window() {
  window=""
  wait_until "$2" find_window_now "$1"
}
