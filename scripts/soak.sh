#!/usr/bin/env bash
# Soak test (benchmark set, not part of CI): each cartridge runs for FRAMES frames (default
# 100,000) in the headless runner with random button presses and random save-state (F5) and
# load-state (F7) presses, plus a few layer toggles and resets.
#
# - Findings: the run is made with the runner built with AddressSanitizer and
#   UndefinedBehaviorSanitizer (build directory build-soak). It must reach its last frame and
#   end with exit code 0 and no sanitizer report, leaks included.
# - Memory: the same input runs in the normal build (build/) once for a tenth of the frames and
#   once for all of them; the peak memory of the long run may exceed that of the short one by
#   at most SOAK_RSS_SLACK_KB (default 2048). The sanitizer build is not used for this: its
#   allocator keeps growing with the allocation traffic of saving and loading states even when
#   the program's own memory does not.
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
slack_kb=${SOAK_RSS_SLACK_KB:-2048}

bash scripts/setup.sh
build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  local targets=(lumo-headless fuzz_seeds) known
  known=$(cmake --build "$dir" --target help)
  for cart in demo_cartridge busy_cartridge waiting_cartridge; do
    if grep -qE "(^|/)$cart: " <<<"$known"; then targets+=("$cart"); fi
  done
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
}
build build-soak -DLUMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
build build -DLUMO_WERROR=ON

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumo-soak.XXXXXX")
build-soak/tests/fuzz/fuzz_seeds "$scratch/generated" >/dev/null
roms=("$@")
if [ ${#roms[@]} -eq 0 ]; then
  for name in demo.gb busy.gb waiting.gb; do
    if [ -f "build-soak/$name" ]; then roms+=("$root/build-soak/$name"); fi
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

# Runs a cartridge with a runner for a number of frames in a fresh directory; prints the peak
# memory in KB.
run_one() {
  local runner=$1 rom=$2 count=$3 work=$4
  rm -rf "$work" && mkdir -p "$work"
  cp "$scratch/input.txt" "$work/input.txt"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        /usr/bin/time -f "%M" -o rss.txt "$runner" --frames "$count" --input input.txt \
        -- --HISCORESMEM "$rom" >out.txt 2>err.txt); then
    echo "soak: $(basename "$rom") failed within $count frames: see $work/err.txt" >&2
    return 1
  fi
  if ! grep -q "^frames $count," "$work/out.txt"; then
    echo "soak: $(basename "$rom") ended early: $(cat "$work/out.txt" "$work/err.txt" | head -3)" >&2
    return 1
  fi
  cat "$work/rss.txt"
}

make_script "$frames" 7 >"$scratch/input.txt"
passed=0
failed=0
for rom in "${roms[@]}"; do
  name=$(basename "$rom")
  start=$SECONDS
  if checked=$(run_one "$root/build-soak/lumo-headless" "$rom" "$frames" "$scratch/$name-sanitized"); then
    seconds=$((SECONDS - start))
    if short=$(run_one "$root/build/lumo-headless" "$rom" $((frames / 10)) "$scratch/$name-short") &&
       long=$(run_one "$root/build/lumo-headless" "$rom" "$frames" "$scratch/$name-long"); then
      summary="$frames frames with the sanitizers in $seconds s, no finding; peak memory ${short} KB at $((frames / 10)) frames, ${long} KB at $frames frames"
      if [ "$long" -le $((short + slack_kb)) ]; then
        echo "soak $name: $summary"
        passed=$((passed + 1))
        continue
      fi
      echo "soak $name: MEMORY GREW: $summary"
    fi
  fi
  failed=$((failed + 1))
done
[ "$failed" -eq 0 ] && rm -rf "$scratch"
echo "soak: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
