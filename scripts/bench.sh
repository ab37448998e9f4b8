#!/usr/bin/env bash
# Measures Lumo's speed (not part of the tests): installs what is missing, makes a Release
# build in build-release/, runs the headless runner on the three bundled cartridges (every
# frame rendered and presented at the default scale 4, 8 bits) for a few seconds each, without
# and with the sound recorded (--wav), and in the published-console mode (--accurate), and
# prints frames per second, the multiple of the console's real speed and the peak memory;
# then runs the micro-benchmarks of the hot routines, and the desktop program at real speed
# under a virtual X server, reporting the share of one core it uses.
#
#   scripts/bench.sh --against REVISION
# instead compares this tree with an older commit (any git revision): builds that commit's
# runner in build-bench/, then runs the two runners in turn, old and new, pinned to processor 0,
# on the busy and the game cartridge in both modes (default and --accurate), and prints the
# median frames per second of each from the CPU time, with the median of the new-to-old ratios
# of the pairs. Both runners play the cartridges assembled by this tree.
#   LUMO_BENCH_SECONDS  wanted length of one run (default 3)
#   LUMO_BENCH_RUNS     runs per cartridge; the fastest counts (default 5)
#   LUMO_BENCH_MICRO=0  skips the micro-benchmarks
#   LUMO_BENCH_DESKTOP  seconds the desktop program is measured for (default 20; 0 skips it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
against=""
if [ "${1:-}" = --against ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 [--against REVISION]" >&2; exit 2; }
  against=$(git -C "$root" rev-parse --verify "$2^{commit}") || { echo "not a commit: $2" >&2; exit 2; }
fi
source "$root/scripts/xvfb.sh"
bash "$root/scripts/setup.sh" libbenchmark-dev time

# ccache, where installed, spares rebuilding what an earlier build already compiled.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null

# One timed run of a runner, pinned to processor 0 where taskset exists: runner, frames, then
# the runner's options; prints the CPU seconds (user + system).
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
cpu_seconds() {
  local runner=$1 frames=$2
  shift 2
  (cd "$work" && "${pin[@]}" /usr/bin/time -f "%U %S" -o "$work/time" "$runner" --frames "$frames" "$@" >/dev/null)
  awk '{ print $1 + $2 }' "$work/time"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The comparison with an older commit: its runner is built from an export of that commit in
# build-bench/<commit>/, so that the working tree stays as it is.
compare_with() {
  local old_src="$root/build-bench/$against"
  local old_build="$old_src/build"
  if [ ! -x "$old_build/lumo-headless" ]; then
    rm -rf "$old_src"
    mkdir -p "$old_src"
    git -C "$root" archive "$against" | tar -x -C "$old_src"
    cmake -S "$old_src" -B "$old_build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
    cmake --build "$old_build" -j "$(nproc)" --target lumo-headless >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target lumo-headless busy_cartridge game_cartridge >/dev/null
  local old="$old_build/lumo-headless" new="$build/lumo-headless"
  local runs=${LUMO_BENCH_RUNS:-7} seconds=${LUMO_BENCH_SECONDS:-2}
  echo "== $(git -C "$root" log -1 --format='%h %s' "$against" | cut -c1-70)"
  echo "   against this tree: CPU time of $runs alternating runs each${pin:+, pinned to processor 0}; medians"
  printf '%-10s %-10s %8s %12s %12s %10s\n' cartridge mode frames "old fps" "new fps" "new/old"
  local name mode
  for name in busy game; do
    for mode in default accurate; do
      local options=()
      [ "$mode" = accurate ] && options=(--accurate)
      local rom="$build/$name.gb"
      # A short run of the old runner gives the pace; the measured runs last about the wanted time.
      local pace frames
      pace=$(cpu_seconds "$old" 500 -- "${options[@]}" "$rom")
      frames=$(awk -v p="$pace" -v s="$seconds" 'BEGIN { f = int(500 / (p > 0 ? p : 0.001) * s); print f < 500 ? 500 : f }')
      local olds=() news=() ratios=()
      for _ in $(seq "$runs"); do
        local a b
        a=$(cpu_seconds "$old" "$frames" -- "${options[@]}" "$rom")
        b=$(cpu_seconds "$new" "$frames" -- "${options[@]}" "$rom")
        olds+=("$a") news+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print (b > 0 ? a / b : 0) }')")
      done
      awk -v n="$name" -v m="$mode" -v f="$frames" -v a="$(median "${olds[@]}")" -v b="$(median "${news[@]}")" \
        -v r="$(median "${ratios[@]}")" 'BEGIN { printf "%-10s %-10s %8d %12.0f %12.0f %9.2fx\n", n, m, f, f / a, f / b, r }'
    done
  done
}
targets=(lumo-headless demo_cartridge busy_cartridge waiting_cartridge game_cartridge)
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

if [ -n "$against" ]; then
  compare_with
  exit 0
fi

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
for row in busy busy+wav busy+accurate game game+wav game+accurate waiting waiting+wav waiting+accurate demo demo+wav demo+accurate; do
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
