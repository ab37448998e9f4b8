#!/usr/bin/env bash
# Runs the public test ROM suites (blargg, mooneye) through the headless runner in both modes
# and compares each result with the expected-results list, tests/conformance/expected.txt.
#
#   scripts/conformance.sh [--update] [FOLDER]
#
# FOLDER holds the suites (default: ../shared/testroms beside the repository). Every test meant
# for the original console is run: a file name without a model suffix, or with -GS or a -dmg
# suffix naming revision A, B or C; manual-only tests are left out. A test passes when:
# - mooneye: it sends 03 05 08 0D 15 22 over the link port;
# - blargg: it sends "Passed" over the link port, or leaves result 0 after the signature
#   DE B0 61 at 0xA000 in its battery RAM file, or (for a test that reports on screen only)
#   its final picture has the hash that the list gives.
# The script fails when any result differs from the list, either way, or when the list and the
# folder do not name the same tests. --update rewrites the list with the results of this run.
# The runner is $LUMO_RUNNER, else build/lumo-headless (built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
list=$root/tests/conformance/expected.txt

update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
folder=${1:-$root/../shared/testroms}
if [ ! -d "$folder/blargg" ] && [ ! -d "$folder/mooneye" ]; then
  echo "conformance: the test ROM folder $folder is absent; nothing was checked." >&2
  exit 2
fi
folder=$(cd "$folder" && pwd)

runner=${LUMO_RUNNER:-$root/build/lumo-headless}
if [ ! -x "$runner" ]; then
  echo "conformance: building the headless runner in build/"
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target lumo-headless >/dev/null
fi

# Whether a test file is meant for the original console, by the model suffix of its name.
for_original_console() {
  local name
  name=$(basename "$1" .gb)
  case "$name" in
    *-*) ;;
    *) return 0 ;;
  esac
  local suffix=${name##*-}
  [ "$suffix" = "GS" ] && return 0
  [[ "$suffix" =~ ^dmg[0-9]*[ABC] ]] && return 0
  return 1
}

# Frames a test runs for: the list's fourth column, else by suite.
default_frames() {
  case "$1" in
    blargg/cpu_instrs/cpu_instrs.gb) echo 4000 ;;
    blargg/*) echo 2400 ;;
    *) echo 600 ;;
  esac
}

declare -A expect_default expect_accurate frames_of screen_of
if [ -f "$list" ]; then
  while read -r test def acc rest; do
    [ -z "$test" ] || [ "${test:0:1}" = "#" ] && continue
    expect_default[$test]=$def
    expect_accurate[$test]=$acc
    for word in $rest; do
      case "$word" in
        frames=*) frames_of[$test]=${word#frames=} ;;
        screen=*) screen_of[$test]=${word#screen=} ;;
        \#*) break ;;
      esac
    done
  done < "$list"
fi

tests=()
while IFS= read -r path; do
  rel=${path#"$folder"/}
  case "$rel" in */manual-only/*) continue ;; esac
  for_original_console "$rel" && tests+=("$rel")
done < <(find "$folder/blargg" "$folder/mooneye" -name '*.gb' 2>/dev/null | LC_ALL=C sort)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: prints "pass" or "fail" followed by the final picture's hash.
run_one() {
  local rel=$1 mode=$2 frames=$3
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  local flag=()
  [ "$mode" = accurate ] && flag=(--accurate)
  (cd "$dir" && timeout 600 "$runner" --frames "$frames" --serial serial.bin --screenshot shot.pcx \
      -- "${flag[@]}" "$folder/$rel" >out.txt 2>&1) || true
  local hash=none result=fail
  [ -f "$dir/shot.pcx" ] && hash=$(sha256sum "$dir/shot.pcx" | cut -c1-16)
  local serial=""
  [ -f "$dir/serial.bin" ] && serial=$(od -An -v -tx1 "$dir/serial.bin" | tr -d ' \n')
  case "$rel" in
    mooneye/*)
      [[ "$serial" == *0305080d1522* ]] && result=pass ;;
    *)
      if [ -f "$dir/serial.bin" ] && grep -q "Passed" "$dir/serial.bin"; then
        result=pass
      else
        local ram
        ram=$(find "$dir/battmem" -name '*.ram' 2>/dev/null | head -n 1)
        if [ -n "$ram" ] && [ "$(od -An -tx1 -N4 "$ram" | tr -d ' \n')" = "00deb061" ]; then
          result=pass
        fi
      fi ;;
  esac
  echo "$result $hash"
}
export -f run_one
export folder runner work

jobs=$(nproc)
for rel in "${tests[@]}"; do
  frames=${frames_of[$rel]:-$(default_frames "$rel")}
  for mode in default accurate; do printf '%s\n%s\n%s\n' "$rel" "$mode" "$frames"; done
done | xargs -d '\n' -n 3 -P "$jobs" bash -c \
  'run_one "$1" "$2" "$3" > "$work/result.$(printf "%s" "$1-$2" | tr "/," "__")"' _

result_of() {
  local key
  key=$(printf "%s" "$1-$2" | tr "/," "__")
  local result hash
  read -r result hash < "$work/result.$key"
  # A screen-only test passes when its final picture is the one the list names.
  if [ "$result" = fail ] && [ -n "${screen_of[$1]:-}" ] && [ "$hash" = "${screen_of[$1]}" ]; then
    result=pass
  fi
  echo "$result"
}

differences=0
passed_default=0 passed_accurate=0
printf '%-58s %-10s %-10s\n' "test" "default" "accurate"
for rel in "${tests[@]}"; do
  def=$(result_of "$rel" default)
  acc=$(result_of "$rel" accurate)
  [ "$def" = pass ] && passed_default=$((passed_default + 1))
  [ "$acc" = pass ] && passed_accurate=$((passed_accurate + 1))
  mark_def=$def mark_acc=$acc
  if [ "${expect_default[$rel]:-}" != "$def" ]; then
    mark_def="$def!"; differences=$((differences + 1))
  fi
  if [ "${expect_accurate[$rel]:-}" != "$acc" ]; then
    mark_acc="$acc!"; differences=$((differences + 1))
  fi
  printf '%-58s %-10s %-10s\n' "$rel" "$mark_def" "$mark_acc"
  printf '%s\t%s\t%s\n' "$rel" "$def" "$acc" >> "$work/new-list"
done
for rel in "${!expect_default[@]}"; do
  if [ ! -f "$folder/$rel" ]; then
    echo "listed but not in the folder: $rel"
    differences=$((differences + 1))
  fi
done
echo "passed: default $passed_default of ${#tests[@]}, accurate $passed_accurate of ${#tests[@]}"

if [ "$update" = 1 ]; then
  {
    echo "# Expected results of scripts/conformance.sh: test, default mode, --accurate, then options:"
    echo "# frames=N (how long it runs), screen=HASH (the passing picture of a test that reports on"
    echo "# screen only). 'fail' marks a known failure; a comment after # says why."
    for rel in "${tests[@]}"; do
      line=$(grep -P "^\Q$rel\E\t" "$work/new-list" | head -n 1)
      extra=""
      [ -n "${frames_of[$rel]:-}" ] && extra+=" frames=${frames_of[$rel]}"
      [ -n "${screen_of[$rel]:-}" ] && extra+=" screen=${screen_of[$rel]}"
      comment=$(grep -P "^\Q$rel\E[ \t]" "$list" 2>/dev/null | grep -o '#.*' | head -n 1 || true)
      printf '%s%s%s\n' "$line" "$extra" "${comment:+ $comment}"
    done
  } > "$work/list.txt"
  mkdir -p "$(dirname "$list")"
  cp "$work/list.txt" "$list"
  echo "conformance: wrote $list"
  exit 0
fi

if [ "$differences" -ne 0 ]; then
  echo "conformance: $differences result(s) differ from $list (marked !)" >&2
  exit 1
fi
echo "conformance: every result is as expected"
