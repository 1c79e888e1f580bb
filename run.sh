#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor with the given files.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh --target zunforo
files=()
for f in "$@"; do
  case "$f" in /*) files+=("$f") ;; *) files+=("$OLDPWD/$f") ;; esac
done
exec build/app/bin/zunforo "${files[@]}"
