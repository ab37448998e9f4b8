#!/usr/bin/env bash
# The desktop program answers --help, -h (the options, keys and files) and --version on
# standard output with exit code 0, also where no display can be opened. Usage: help_e2e.sh LUMO.
set -u
lumo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
cd "$work" || fail "no work directory"
for word in --help -h; do
  out=$(DISPLAY= WAYLAND_DISPLAY= timeout 60 "$lumo" "$word" 2>/dev/null)
  rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc for $word"
  grep -q "^Usage: lumo " <<<"$out" || fail "no usage line for $word: $out"
  for named in --scale --window --accurate --pick --png --desktop "options file" "per-game files" manual; do
    grep -q -- "$named" <<<"$out" || fail "$word does not name $named"
  done
done
out=$(DISPLAY= WAYLAND_DISPLAY= timeout 60 "$lumo" --version 2>/dev/null)
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc for --version"
grep -Eqx "lumo [0-9]+\.[0-9]+" <<<"$out" || fail "no version line: $out"
echo "PASS"
