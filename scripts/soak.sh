#!/usr/bin/env bash
# Soak test (benchmark set, not part of CI): the headless runner, built with AddressSanitizer
# and UndefinedBehaviorSanitizer (build directory build-soak), runs each cartridge for FRAMES
# frames (default 100,000) with random button presses and random save-state (F5) and
# load-state (F7) presses, plus a few layer toggles and resets. A cartridge passes when the
# run reaches its last frame, ends with exit code 0 and no sanitizer report (leaks included),
# and its peak memory is no larger than that of the same run cut to a tenth of the frames
# (allowing SOAK_RSS_SLACK_KB, default 16 MB, for the allocator).
#
#   scripts/soak.sh [FRAMES] [ROM...]
#
# Without ROM arguments it runs the demo and benchmark cartridges of the build (demo.gb,
# busy.gb, waiting.gb, when they exist) and two generated cartridges with battery RAM
# (MBC1 with 32 KB, MBC5 with 128 KB; see tests/fuzz/fuzz_carts.h).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
frames=${1:-100000}
shift || true
slack_kb=${SOAK_RSS_SLACK_KB:-16384}

bash scripts/setup.sh
dir=build-soak
cmake -S . -B "$dir" -G Ninja -DLUMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(lumo-headless fuzz_seeds)
for cart in demo_cartridge busy_cartridge waiting_cartridge; do
  if cmake --build "$dir" --target help | grep -q "^$cart:"; then targets+=("$cart"); fi
done
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumo-soak.XXXXXX")
"$dir"/tests/fuzz/fuzz_seeds "$scratch/generated" >/dev/null
roms=("$@")
if [ ${#roms[@]} -eq 0 ]; then
  for name in demo.gb busy.gb waiting.gb; do
    if [ -f "$dir/$name" ]; then roms+=("$root/$dir/$name"); fi
  done
  roms+=("$scratch/generated/cartridges/kind1.gb" "$scratch/generated/cartridges/kind4.gb")
fi

# A random input script: button presses of 1 to 30 frames every few frames, a save or load
# of the state every 200 to 2,000 frames, and now and then a layer toggle or a reset.
make_script() {
  awk -v frames="$1" -v seed="$2" 'BEGIN {
    srand(seed)
    split("kb.up kb.down kb.left kb.right kb.ret kb.tab kb.ctrl kb.alt", buttons, " ")
    split("kb.f1 kb.f2 kb.f10", rare, " ")
    for (f = 1; f < frames; f += 1 + int(rand() * 20)) {
      b = buttons[1 + int(rand() * 8)]
      printf "%d %s down\n%d %s up\n", f, b, f + 1 + int(rand() * 30), b
    }
    for (f = 100; f < frames; f += 200 + int(rand() * 1800)) {
      k = rand() < 0.5 ? "kb.f5" : "kb.f7"
      printf "%d %s down\n%d %s up\n", f, k, f + 1, k
      if (rand() < 0.05) {
        r = rare[1 + int(rand() * 3)]
        printf "%d %s down\n%d %s up\n", f + 50, r, f + 51, r
      }
    }
  }'
}

# Runs one cartridge for a number of frames in a fresh directory; prints the peak memory in KB.
run_one() {
  local rom=$1 count=$2 work=$3
  rm -rf "$work" && mkdir -p "$work"
  make_script "$count" 7 >"$work/input.txt"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 \
        /usr/bin/time -f "%M" -o rss.txt "$root/$dir/lumo-headless" --frames "$count" --input input.txt \
        -- --HISCORESMEM "$rom" >out.txt 2>err.txt); then
    echo "soak: $(basename "$rom") failed after $count frames: see $work/err.txt" >&2
    return 1
  fi
  if ! grep -q "^frames $count," "$work/out.txt"; then
    echo "soak: $(basename "$rom") ended early: $(cat "$work/out.txt" "$work/err.txt" | head -3)" >&2
    return 1
  fi
  cat "$work/rss.txt"
}

passed=0
failed=0
for rom in "${roms[@]}"; do
  name=$(basename "$rom")
  start=$SECONDS
  if short=$(run_one "$rom" $((frames / 10)) "$scratch/$name-short") &&
     long=$(run_one "$rom" "$frames" "$scratch/$name-long"); then
    if [ "$long" -le $((short + slack_kb)) ]; then
      echo "soak $name: $frames frames in $((SECONDS - start)) s, peak memory ${short} KB at $((frames / 10)) frames, ${long} KB at $frames frames"
      passed=$((passed + 1))
      continue
    fi
    echo "soak $name: memory grew from ${short} KB ($((frames / 10)) frames) to ${long} KB ($frames frames)"
  fi
  failed=$((failed + 1))
done
[ "$failed" -eq 0 ] && rm -rf "$scratch"
echo "soak: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
