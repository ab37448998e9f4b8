#!/usr/bin/env bash
# Measures Lumo's speed (not part of the tests): installs what is missing, makes a Release
# build in build-release/, runs the headless runner on the three bundled cartridges (every
# frame rendered and presented at the default scale 4, 8 bits) for a few seconds each, without
# and with the sound recorded (--wav), and in the published-console mode (--accurate), and
# prints frames per second, the multiple of the console's real speed and the peak memory;
# then runs the micro-benchmarks of the hot routines, and the desktop program at real speed
# under a virtual X server, reporting the share of one core it uses.
#   LUMO_BENCH_SECONDS  wanted length of one run (default 3)
#   LUMO_BENCH_RUNS     runs per cartridge; the fastest counts (default 5)
#   LUMO_BENCH_MICRO=0  skips the micro-benchmarks
#   LUMO_BENCH_DESKTOP  seconds the desktop program is measured for (default 20; 0 skips it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/xvfb.sh"
bash "$root/scripts/setup.sh" libbenchmark-dev time

build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(lumo-headless demo_cartridge busy_cartridge waiting_cartridge)
desktop=${LUMO_BENCH_DESKTOP:-20}
if [ "$desktop" != 0 ] && ninja -C "$build" -t query lumo >/dev/null 2>&1 && command -v Xvfb >/dev/null; then
  targets+=(lumo)
else
  desktop=0
fi
micro=${LUMO_BENCH_MICRO:-1}
if [ "$micro" != 0 ] && ninja -C "$build" -t query lumo-micro >/dev/null 2>&1; then
  targets+=(lumo-micro)
else
  micro=0
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

seconds=${LUMO_BENCH_SECONDS:-3}
runs=${LUMO_BENCH_RUNS:-5}
work=$(mktemp -d)
xvfb_pid="" lumo_pid=""
cleanup() {
  [ -n "$lumo_pid" ] && kill "$lumo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The runs take a raised priority where that is allowed, so that other jobs on a shared
# machine interrupt them less.
priority=()
nice -n -10 true 2>/dev/null && priority=(nice -n -10)

# One run: ROM, frames, runner options and then Lumo's options after "--"; prints "wall seconds
# cpu seconds peak KB" on one line.
run_once() {
  local rom=$1 frames=$2
  shift 2
  (cd "$work" && "${priority[@]}" /usr/bin/time -f "%U %S %M" -o "$work/time" \
    "$build/lumo-headless" --frames "$frames" "$@" "$rom" >"$work/out")
  local wall
  wall=$(sed -n 's/.*host seconds \([0-9.]*\).*/\1/p' "$work/out")
  read -r user sys peak <"$work/time"
  echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $peak"
}

real_fps=$(awk 'BEGIN { print 4194304 / 70224 }')
echo "== headless runner (one core, every frame rendered and presented, scale 4, 8 bits)"
printf '%-17s %8s %10s %12s %10s %12s %9s\n' cartridge frames "frames/s" "x real time" "cpu fps" "cpu x real" "peak MB"
for row in busy busy+wav busy+accurate waiting waiting+wav waiting+accurate demo demo+wav demo+accurate; do
  name=${row%+*}
  rom="$build/$name.gb"
  options=(--)
  [ "$row" = "$name+wav" ] && options=(--wav "$work/sound.wav" --)
  [ "$row" = "$name+accurate" ] && options=(-- --accurate)
  # A short run gives the pace; the measured runs last about the wanted time.
  read -r wall _ _ < <(run_once "$rom" 1000 "${options[@]}")
  frames=$(awk -v w="$wall" -v s="$seconds" 'BEGIN { f = int(1000 / (w > 0 ? w : 0.001) * s); print f < 1000 ? 1000 : f }')
  best_wall=0 best_cpu=0 peak=0
  for _ in $(seq "$runs"); do
    read -r wall cpu kb < <(run_once "$rom" "$frames" "${options[@]}")
    best_wall=$(awk -v a="$best_wall" -v b="$wall" 'BEGIN { print (a == 0 || b < a) ? b : a }')
    best_cpu=$(awk -v a="$best_cpu" -v b="$cpu" 'BEGIN { print (a == 0 || b < a) ? b : a }')
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  awk -v n="$row" -v f="$frames" -v w="$best_wall" -v c="$best_cpu" -v k="$peak" -v r="$real_fps" 'BEGIN {
    printf "%-17s %8d %10.0f %11.1fx %10.0f %11.1fx %9.1f\n", n, f, f / w, f / w / r, f / c, f / c / r, k / 1024 }'
done
echo "(frames/s from the wall clock of the fastest run; cpu fps from its user + system time,"
echo " which another busy process on the machine disturbs less; +wav: the sound written to a WAV file;"
echo " +accurate: the published-console mode)"

if [ "$micro" != 0 ]; then
  echo
  echo "== micro-benchmarks"
  "${priority[@]}" "$build/lumo-micro" --benchmark_min_time=0.5 2>&1 | grep -v 'Library was built as DEBUG'
fi

# CPU time (user + system, from /proc) of the desktop program over the measured seconds,
# after two seconds of start-up, as a share of one core.
measure_desktop() {
  local rom=$1
  (cd "$work" && exec "$build/lumo" "$rom") &
  lumo_pid=$!
  sleep 2
  local hz before after
  hz=$(getconf CLK_TCK)
  before=$(awk '{ print $14 + $15 }' "/proc/$lumo_pid/stat")
  sleep "$desktop"
  after=$(awk '{ print $14 + $15 }' "/proc/$lumo_pid/stat")
  kill "$lumo_pid"
  wait "$lumo_pid" 2>/dev/null || true
  lumo_pid=""
  awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$desktop" -v n="$(basename "$rom" .gb)" \
    'BEGIN { printf "%-8s %6.2f s of CPU in %d s: %4.1f%% of one core\n", n, (a - b) / hz, s, 100 * (a - b) / hz / s }'
}

if [ "$desktop" != 0 ]; then
  echo
  echo "== desktop program at real speed (virtual X server, scale 4, 8 bits)"
  start_xvfb "$work" || { echo "Xvfb did not start" >&2; exit 1; }
  for name in demo waiting; do measure_desktop "$build/$name.gb"; done
fi
