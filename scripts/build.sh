#!/usr/bin/env bash
# Configures (once) and builds into build/. Builds are serialised through a lock
# so that two builds never share the two cores of a small machine.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
fi
exec flock /tmp/zunforo-build.lock cmake --build "$BUILD_DIR" "$@"
