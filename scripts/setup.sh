#!/usr/bin/env bash
# Installs what building, running and testing Lumo needs on a Debian machine.
# Does nothing when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libsdl2-dev libpng-dev xvfb xdotool)
# Packaging (scripts/package.sh) and the install tests: validators, manual pages, lintian.
packages+=(desktop-file-utils appstream man-db lintian dpkg-dev file)
# libzip opens zipped ROMs; liblz4 compresses the rewind history.
packages+=(libzip-dev liblz4-dev)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
