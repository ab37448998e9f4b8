#!/usr/bin/env bash
# Installs what is missing, builds Lumo (Release, in build-release/) and starts it on the ROM
# named, or on the bundled demo cartridge when none is. Options go through to the program:
#   scripts/run.sh [OPTIONS...] [ROM]      e.g. scripts/run.sh --scale 3 --showfps game.gb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumo
# The demo cartridge is built with the project when the build knows how to make it.
if ninja -C "$build" -t query demo.gb >/dev/null 2>&1; then
  ninja -C "$build" -j "$(nproc)" demo.gb
fi

# A ROM is any argument that is not an option word or an option's value; without one, the
# demo cartridge is added at the end.
has_rom=0
values=0
for argument in "$@"; do
  if [ $values -gt 0 ]; then
    values=$((values - 1))
    continue
  fi
  case "${argument^^}" in
    --SCALE | --FASTSCALE | --SKIPFRAMES | --BPP | --PALETTE) values=1 ;;
    --INPUT) values=10 ;;
    --FNKEYS) values=8 ;;
    --*) ;;
    *) has_rom=1 ;;
  esac
done

arguments=("$@")
if [ $has_rom -eq 0 ]; then
  demo="$build/demo.gb"
  if [ ! -f "$demo" ]; then
    echo "run: no ROM named and no demo cartridge at $demo (it is not built yet); name a ROM file:" >&2
    echo "     scripts/run.sh [OPTIONS...] ROM" >&2
    exit 1
  fi
  arguments+=("$demo")
fi
exec "$build/lumo" "${arguments[@]}"
