#!/usr/bin/env bash
# Builds what the benchmarks need and runs them (all, or those named).
# Each figure is printed as "BENCH <name> <value> <unit>".
set -euo pipefail
cd "$(dirname "$0")/.."
echo "no benchmarks yet"
