#!/usr/bin/env bash
# Builds what the benchmarks need and runs them: all, or those named (highlight, open).
# Each figure is one line "BENCH <name> <value> <unit>"; each comparison with a reference
# tool measured in the same run is one line "RATIO <name> <ours/reference>".
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(highlight)
for n in "${names[@]}"; do
  case "$n" in
    highlight)
      ./scripts/build.sh --target scanbench editorbench
      build/bench/scanbench
      # Offscreen widgets want a private runtime folder; the corpus lives in a temporary one.
      runtime=$(mktemp -d)
      QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" build/bench/editorbench
      rm -rf "$runtime"
      ;;
    *) echo "unknown benchmark: $n" >&2; exit 2 ;;
  esac
done
