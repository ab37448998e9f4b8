#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build directory build-fuzz) and runs every target for the given
# number of seconds (default 60) on a scratch copy of its seed corpus, so that the committed
# corpus never grows. Fails on any finding: crash, sanitizer report, broken check, leak,
# timeout or memory blow-up; the input that found it is kept and its path printed.
#
#   scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]     targets: rom state palette cmdline savefiles zip rewind
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(rom state palette cmdline savefiles zip rewind)

bash scripts/setup.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLUMO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target lumo_fuzzers -j "$(nproc)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumo-fuzz.XXXXXX")
build-fuzz/tests/fuzz/fuzz_seeds "$scratch/seeds"
mkdir -p "$scratch/artifacts"

passed=0
failed=0
for target in "${targets[@]}"; do
  corpus="$scratch/corpus/$target"
  mkdir -p "$corpus"
  for seeds in "$scratch/seeds/$target" "tests/fuzz/corpus/$target"; do
    if [ -d "$seeds" ]; then cp "$seeds"/* "$corpus"/; fi
  done
  log="$scratch/$target.log"
  if build-fuzz/tests/fuzz/"${target}"_fuzz -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$scratch/artifacts/$target-" "$corpus" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    speed=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    echo "fuzz $target: ${runs:-?} executions, ${speed:-?} per second, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FINDING (log $log)"
    grep -E 'ERROR|SUMMARY|broken promise|Test unit written' "$log" | head -20 || tail -40 "$log"
    failed=$((failed + 1))
  fi
done

[ "$failed" -eq 0 ] && rm -rf "$scratch"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
