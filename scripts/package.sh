#!/usr/bin/env bash
# Builds the Debian package: a Release tree in build-pkg/ (through the same build lock as
# scripts/build.sh), then `cpack -G DEB`, then checks the desktop entry and the AppStream
# file of the installed tree. Prints the path of the package.
# ZUN_SKIP_DEPS=1 skips installing the packaging tools (dpkg-dev, desktop-file-utils,
# appstream), for machines that manage their own packages.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-pkg}

./scripts/deps.sh
TOOLS=(dpkg-dev desktop-file-utils appstream)
if [ -z "${ZUN_SKIP_DEPS:-}" ] || [ "${ZUN_SKIP_DEPS}" = 0 ]; then
  missing=()
  for p in "${TOOLS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    SUDO=()
    [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
    echo "Installing: ${missing[*]}"
    "${SUDO[@]}" apt-get update
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

# Without the tests: cpack builds every target of the tree before it installs, and that
# build must have nothing left to do.
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUN_BUILD_TESTS=OFF
fi
BUILD_DIR=$BUILD_DIR BUILD_TYPE=Release ./scripts/build.sh

# cpack installs into its own staging tree and runs dpkg-shlibdeps on the program there.
# It holds the build lock too, in case its check of the tree finds something to build.
rm -f "$BUILD_DIR"/zunforo_*.deb
(cd "$BUILD_DIR" && flock /tmp/zunforo-build.lock cpack -G DEB)
deb=$(ls "$BUILD_DIR"/zunforo_*.deb)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage"
desktop-file-validate "$stage"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml

dpkg-deb --field "$deb" Package Version Architecture Depends
echo "$deb"
