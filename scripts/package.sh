#!/usr/bin/env bash
# Builds Lumo's Debian package: installs what is missing, makes a Release build with Debian's
# hardening flags in build-package/, packs it with CPack (the run-time dependencies worked out
# by dpkg-shlibdeps) and checks the package with lintian, which must report no error.
#
#   scripts/package.sh            then: sudo apt-get install ./build-package/lumo_*.deb
#
# LUMO_MAINTAINER="Name <address>" sets the package's maintainer field.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

# Dates in the package (manual pages, changelog, metainfo) come from the last commit, so that
# the same sources give the same package.
if epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

build="$root/build-package"
maintainer=()
[ -n "${LUMO_MAINTAINER:-}" ] && maintainer=(-DLUMO_MAINTAINER="$LUMO_MAINTAINER")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${maintainer[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumo lumo-headless lumo_packaging demo_cartridge

rm -f "$build"/lumo_*.deb
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
deb=$(ls "$build"/lumo_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Installed-Size

# lintian's findings, each with its explanation; errors fail the script. Warnings left are
# recorded with their reasons in README.md.
status=0
lintian --fail-on error --display-info --info "$deb" >"$build/lintian.txt" 2>&1 || status=$?
cat "$build/lintian.txt"
errors=$(grep -c '^E: ' "$build/lintian.txt" || true)
warnings=$(grep -c '^W: ' "$build/lintian.txt" || true)
echo "lintian: $errors errors, $warnings warnings"
exit "$status"
