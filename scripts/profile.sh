#!/usr/bin/env bash
# Where the time goes (not part of the tests): makes a Release build with debug information in
# build-profile/ (optimised across files, as the Release build), runs the headless runner under
# callgrind on each named cartridge and prints the share of the instructions executed by each
# part of the program, from the source file that each instruction was compiled from (so the
# routines expanded in place count for their own file).
#   scripts/profile.sh [--frames N] [--runner FILE] [CARTRIDGE ...] [-- RUNNER OPTIONS]
# CARTRIDGE: a ROM file, or the name of a bundled cartridge (busy, game, waiting, demo);
# default busy and game. N: frames per run (default 600). RUNNER OPTIONS go to every run
# (for example -- --accurate). FILE: another build's runner to profile instead (an older commit
# built with -g, for a table of before and after); the cartridges still come from this tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=600
roms=()
options=()
runner=""
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) frames=$2; shift 2 ;;
    --runner) runner=$(realpath "$2"); shift 2 ;;
    --) shift; options=("$@"); break ;;
    *) roms+=("$1"); shift ;;
  esac
done
[ ${#roms[@]} -eq 0 ] && roms=(busy game)
bash "$root/scripts/setup.sh" valgrind

build="$root/build-profile"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumo-headless busy_cartridge game_cartridge waiting_cartridge demo_cartridge >/dev/null
[ -n "$runner" ] || runner="$build/lumo-headless"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The part of the program that a source file belongs to; the C library's copies serve the
# presentation and the sprite cache, and count with the start-up and the host.
classify() {
  awk '
    function part(file) {
      if (file ~ /core\/cpu_step\.h$/) return "instruction dispatch (fetch, cost, jump to the handler)"
      if (file ~ /core\/(cpu_base|cpu_cb|cpu_ops|cpu_published|alu|cpu)\.(cpp|h)$/) return "instruction handlers"
      if (file ~ /core\/(bus|io_readback|pages)[a-z_]*\.(cpp|h)$/ || file ~ /cart\//) return "memory access (bus, controllers)"
      if (file ~ /core\/(lcd|timer|interrupts|quiet_stretch)[a-z_]*\.(cpp|h)$/) return "timer, LCD timing, interrupts, serial, joypad"
      if (file ~ /video\/present|frontend\/frame_end|video\/screen/) return "frame end and presentation"
      if (file ~ /frontend\// || file ~ /core\/halt_/) return "main-loop turn (marks, polls, HALT batches)"
      if (file ~ /video\/(render|sprites|tile_row|tile_cache)[a-z_]*\.(cpp|h)$/) return "line renderer"
      if (file ~ /sound\//) return "sound unit"
      return "start-up, host, C library"
    }
    # Lines of callgrind_annotate: "  1,234 (12.34%)  file:function [object]".
    /^ *[0-9,]+ +\([ 0-9.%]+\) +/ {
      cost = $1; gsub(",", "", cost)
      source_line = $0; sub(/^ *[0-9,]+ +\([ 0-9.%]+\) +/, "", source_line); sub(/:.*/, "", source_line)
      if (source_line ~ /^PROGRAM TOTALS/) { total = cost; next }
      sum[part(source_line)] += cost
    }
    END {
      for (p in sum) printf "%6.1f%%  %s\n", 100 * sum[p] / total, p | "sort -rn"
      close("sort -rn")
      printf "%6.1f M instructions in all\n", total / 1e6
    }'
}

for rom in "${roms[@]}"; do
  [ -f "$rom" ] || rom="$build/$rom.gb"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    "$runner" --frames "$frames" -- "${options[@]}" "$rom" >/dev/null 2>&1)
  echo "== $(basename "$rom") ${options[*]}, $frames frames"
  callgrind_annotate --threshold=100 --auto=no "$work/out" | classify
done
