#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, through scripts/build.sh's lock) and runs
# each for SECONDS (default 60), one after the other at the lowest priority:
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 300 decode outline
# Each run starts from the seed corpus in fuzz/corpus/<target>/; what the fuzzer finds on the
# way goes to build-fuzz/run/<target>/corpus, so the committed seeds stay as they are.
# A crashing input lands in build-fuzz/run/<target>/ (crash-*, leak-*, timeout-*, oom-*); rerun
# it with build-fuzz/fuzz/fuzz_<target> FILE. The table of executions is printed at the end and
# kept in build-fuzz/run/summary.txt.
# Several scripts/fuzz.sh at once would share build-fuzz/run: run one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
shift || true
DIR=build-fuzz
ALL=(cfgstore shortcut groups project bookmark cursortrace encodingguess decode scanner outline
     calculator hexentry recoveryfile handover searchpattern)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL[@]}")

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (Debian package clang)" >&2
  exit 1
fi
# The fuzzer's runtime comes with compiler-rt; Debian 12's clang may lack it.
probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz.sh: installing the libFuzzer runtime (libclang-rt-14-dev)"
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libclang-rt-14-dev
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libclang-rt-14-dev
  fi
fi
rm -rf "$probe"

if [ ! -f "$DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUN_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=OFF
fi
# ZUN_FUZZ_NO_BUILD=1 runs the targets as they are built (while the build lock is taken
# by a long build elsewhere).
[ "${ZUN_FUZZ_NO_BUILD:-}" = 1 ] || BUILD_DIR=$DIR ./scripts/build.sh --target fuzz_all

mkdir -p "$DIR/run"
summary=$DIR/run/summary.txt
: >"$summary"
status=0
# Leaks are checked per input; reachable caches of Qt and ICU are not leaks.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${TARGETS[@]}"; do
  bin=$DIR/fuzz/fuzz_$t
  seeds=fuzz/corpus/$t
  work=$DIR/run/$t
  [ -x "$bin" ] || { echo "fuzz.sh: no target $t" >&2; status=1; continue; }
  rm -rf "$work"
  mkdir -p "$work/corpus"
  echo "== $t: ${SECONDS_PER_TARGET}s from $seeds (log $work/fuzz.log)"
  start=$(date +%s)
  rc=0
  nice -n 19 "$bin" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 -timeout=25 \
    -rss_limit_mb=2560 -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/fuzz.log" 2>&1 ||
    rc=$?
  took=$(($(date +%s) - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -1)
  crashes=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o \
            -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | sort | tr '\n' ' ')
  [ -n "$crashes" ] || [ $rc -ne 0 ] && status=1
  line=$(printf '%-14s %12s executions %5ss  %s' "$t" "${execs:-?}" "$took" \
         "${crashes:-$([ $rc -eq 0 ] && echo 'no finding' || echo "exit $rc, see the log")}")
  echo "$line" | tee -a "$summary"
done
echo "== executions per target"
cat "$summary"
exit $status
