# Sourced by the scripts that drive the desktop program: starts a 1280 x 1024 virtual X server
# without a window manager, with its display number written to a file in the given directory.
# Sets xvfb_pid (for the caller's clean-up) and exports DISPLAY; fails when the server did not
# come up within a minute.
start_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || return 1
  export DISPLAY=":$(head -1 "$dir/display")"
}
