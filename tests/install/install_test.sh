#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks one part of the result:
#   files    every file in its place and nothing else; the installed programs start, answer
#            --help and --version without a display, the runner plays the demo cartridge, and
#            the game picker offers the installed one
#   desktop  the desktop entry and the AppStream metainfo pass their validators and name the
#            installed program, icon and version
#   manual   the manual pages render without a warning, in the usual sections, and name
#            every option word of both programs
# Ends with 77 (reported as skipped) when a tool that a part needs is not installed.
#
#   install_test.sh PART BUILD-DIRECTORY VERSION DEMO-CARTRIDGE HAS-DESKTOP-PROGRAM(0|1)
set -euo pipefail
part=$1 build=$2 version=$3 demo=$4 has_lumo=$5
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumo-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
if ! "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install into $prefix" >&2
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
needs() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    fi
  done
}

# Width and height of a PNG file from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

check_files() {
  local expected=(
    bin/lumo-headless
    share/applications/lumo.desktop
    share/doc/lumo/LUMO.TXT
    share/doc/lumo/README.md
    share/doc/lumo/changelog.gz
    share/doc/lumo/copyright
    share/icons/hicolor/128x128/apps/lumo.png
    share/icons/hicolor/scalable/apps/lumo.svg
    share/man/man6/lumo-headless.6.gz
    share/man/man6/lumo.6.gz
    share/metainfo/lumo.metainfo.xml
    share/lumo/demo.gb
  )
  [ "$has_lumo" = 1 ] && expected+=(bin/lumo)
  printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$scratch/expected"
  (cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$scratch/installed"
  if ! diff -u "$scratch/expected" "$scratch/installed" >"$scratch/files.diff"; then
    cat "$scratch/files.diff" >&2
    fail "the installed files differ from the expected list (- missing, + unexpected)"
  fi
  for program in lumo lumo-headless; do
    if [ -e "$prefix/bin/$program" ] && [ ! -x "$prefix/bin/$program" ]; then fail "bin/$program is not executable"; fi
  done
  local png=$prefix/share/icons/hicolor/128x128/apps/lumo.png
  if [ -f "$png" ] && [ "$(png_size "$png")" != 128x128 ]; then fail "the PNG icon is $(png_size "$png"), not 128x128"; fi
  for doc in changelog.gz; do
    if [ -f "$prefix/share/doc/lumo/$doc" ] && ! gzip -t "$prefix/share/doc/lumo/$doc"; then fail "$doc is not a gzip file"; fi
  done
  if [ -f "$prefix/share/doc/lumo/changelog.gz" ] &&
     ! zcat "$prefix/share/doc/lumo/changelog.gz" | head -1 | grep -q "^lumo ($version) "; then
    fail "the changelog's first entry is not version $version"
  fi

  # The installed programs, started in an empty directory with no display at all.
  mkdir "$scratch/cwd"
  run() {
    (cd "$scratch/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$@" >"$scratch/out" 2>"$scratch/err")
  }
  if [ "$has_lumo" = 1 ]; then
    for word in --help -h; do
      if ! run "$prefix/bin/lumo" "$word"; then
        fail "lumo $word ended with a failure: $(head -c 300 "$scratch/out" "$scratch/err")"
      elif ! grep -qi usage "$scratch/out"; then
        fail "lumo $word printed no usage text on standard output: $(head -c 300 "$scratch/out")"
      fi
    done
    if ! run "$prefix/bin/lumo" --version; then
      fail "lumo --version ended with a failure: $(head -c 300 "$scratch/out" "$scratch/err")"
    elif ! head -1 "$scratch/out" | grep -Eq "^lumo ${version//./\\.}( |$)"; then
      fail "lumo --version printed '$(head -1 "$scratch/out")', not 'lumo $version'"
    fi
    if [ -n "$(ls -A "$scratch/cwd")" ]; then fail "lumo --help or --version left files behind: $(ls -A "$scratch/cwd")"; fi
  fi
  if [ -f "$demo" ]; then
    cp "$demo" "$scratch/cwd/demo.gb"
    if ! run "$prefix/bin/lumo-headless" --frames 60 --screenshot end.png -- demo.gb; then
      fail "the installed lumo-headless failed on the demo cartridge: $(head -c 300 "$scratch/err")"
    elif ! grep -q '^frames 60,' "$scratch/out"; then
      fail "the installed lumo-headless did not run 60 frames: $(head -c 300 "$scratch/out")"
    elif [ "$(png_size "$scratch/cwd/end.png")" != 160x144 ]; then
      fail "the installed lumo-headless wrote no 160x144 screenshot"
    fi
  else
    fail "no demo cartridge at $demo"
  fi
  # The installed picker offers the installed demo cartridge while no game has been played:
  # Enter chooses it, and it is then the first recent game.
  mkdir -p "$scratch/home" "$scratch/empty"
  printf '1 kb.ret down\n2 kb.ret up\n' >"$scratch/pick.txt"
  if ! (cd "$scratch/empty" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_STATE_HOME="$scratch/state" \
        timeout 30 "$prefix/bin/lumo-headless" --frames 30 --input "$scratch/pick.txt" -- --pick \
        >"$scratch/out" 2>"$scratch/err"); then
    fail "the installed picker failed: $(head -c 300 "$scratch/err")"
  elif ! head -1 "$scratch/state/lumo/recent" 2>/dev/null | grep -q '/share/lumo/demo\.gb$'; then
    fail "the installed picker did not offer the installed demo cartridge: $(cat "$scratch/state/lumo/recent" 2>&1)"
  fi
}

check_desktop() {
  needs desktop-file-validate appstreamcli
  local desktop=$prefix/share/applications/lumo.desktop
  local metainfo=$prefix/share/metainfo/lumo.metainfo.xml
  # The validator prints hints as well as errors; the entry must give it nothing to say.
  if ! desktop-file-validate "$desktop" >"$scratch/out" 2>&1 || [ -s "$scratch/out" ]; then
    cat "$scratch/out" >&2
    fail "desktop-file-validate does not accept lumo.desktop"
  fi
  # The component is named after its desktop entry, lumo, not a reverse domain name: the
  # project has no domain of its own to be named by.
  if ! appstreamcli validate --no-net --pedantic --explain --override=cid-desktopapp-is-not-rdns=info \
      "$metainfo" >"$scratch/out" 2>&1; then
    cat "$scratch/out" >&2
    fail "appstreamcli validate does not accept lumo.metainfo.xml"
  fi
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  if [ "$has_lumo" = 1 ] && [ ! -x "$prefix/bin/$exec" ]; then fail "Exec=$exec names no installed program"; fi
  for size in scalable/apps/"$icon".svg 128x128/apps/"$icon".png; do
    if [ ! -f "$prefix/share/icons/hicolor/$size" ]; then fail "Icon=$icon has no installed icons/hicolor/$size"; fi
  done
  grep -q '^MimeType=.*application/x-gameboy-rom;' "$desktop" || fail "the desktop entry does not open application/x-gameboy-rom"
  # A file manager opens a file with the entry only when its command line takes one.
  if grep -q '^MimeType=' "$desktop" && ! grep -Eq '^Exec=.*%[fFuU]( |$)' "$desktop"; then
    fail "the desktop entry declares MIME types but its Exec takes no file (%f, %F, %u or %U)"
  fi
  if grep -q '^MimeType=.*application/zip' "$desktop"; then fail "the desktop entry claims every zip archive"; fi
  # From the menu: the picker, the published behaviour in a window, PNG screenshots and the
  # user's folders; a file from the file manager in place of the picker.
  grep -q '^Exec=lumo --desktop --pick --accurate --window --png %f$' "$desktop" ||
    fail "the desktop entry does not start the picker the menu way: $(grep '^Exec=' "$desktop")"
  grep -q '^Categories=.*Game;' "$desktop" || fail "the desktop entry is not in the Game category"
  grep -q '<launchable type="desktop-id">lumo.desktop</launchable>' "$metainfo" || fail "the metainfo does not launch lumo.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not version $version"
}

check_manual() {
  needs man
  local page headings options
  for page in lumo lumo-headless; do
    local file=$prefix/share/man/man6/$page.6.gz
    if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$file" >"$scratch/$page.txt" 2>"$scratch/err"; then
      fail "man -l $page.6.gz failed: $(head -c 300 "$scratch/err")"
      continue
    fi
    if [ -s "$scratch/err" ]; then
      cat "$scratch/err" >&2
      fail "man -l $page.6.gz warns"
    fi
    if [ "$page" = lumo ]; then
      headings=(NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" "SEE ALSO")
      # Every option word of the command line's table, and the words answered before it.
      options=$(grep -o '{"--[A-Z]*"' "$source_dir/frontend/cmdline.cpp" | tr -d '{"' | tr 'A-Z' 'a-z')
      options+=$'\n--help\n-h\n--version'
    else
      headings=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" "SEE ALSO")
      options=$(grep -oE 'option == "--[a-z]+"' "$source_dir/tools/headless/runner.cpp" | grep -oE -- '--[a-z]+')
    fi
    for heading in "${headings[@]}"; do
      grep -q "^$heading\$" "$scratch/$page.txt" || fail "$page.6 has no $heading section"
    done
    [ -n "$options" ] || fail "no option words found in the sources for $page"
    for option in $options; do
      grep -Eq -- "(^|[[:space:],])$option([[:space:],]|\$)" "$scratch/$page.txt" || fail "$page.6 does not describe $option"
    done
    grep -q "Lumo $version" "$scratch/$page.txt" || fail "$page.6 does not name version $version"
  done
}

case "$part" in
  files) check_files ;;
  desktop) check_desktop ;;
  manual) check_manual ;;
  *) echo "unknown part '$part'" >&2; exit 2 ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "install $part: $failures failure(s)" >&2
  exit 1
fi
echo "install $part: passed"
