#!/usr/bin/env bash
# Installs what is missing, builds Lumo twice (normal, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds, then runs every fuzz target
# for a minute (scripts/fuzz.sh), then builds the Debian package and checks it with lintian
# (scripts/package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DLUMO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== normal build"
run_suite build
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DLUMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "== fuzzing"
bash scripts/fuzz.sh 60
echo "== package"
bash scripts/package.sh
