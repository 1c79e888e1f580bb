#!/usr/bin/env bash
# Builds the program and the tests with sanitizers and runs the test suite under them:
#   scripts/sanitize.sh [asan|tsan|all]     (default: all)
# asan: AddressSanitizer + UndefinedBehaviorSanitizer in build-asan, every test.
# tsan: ThreadSanitizer in build-tsan, the tests of the rooms whose threads meet in our code.
# Extra ctest arguments go after "--": scripts/sanitize.sh asan -- -R core/
# Builds take their turn through scripts/build.sh's lock; tests run at the lowest priority.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SUPP=$ROOT/scripts/sanitizers
WHAT=${1:-all}
shift || true
[ "${1:-}" = "--" ] && shift
CTEST_ARGS=("$@")

# A directory is configured once, here, with its own flags; scripts/build.sh then only builds.
configure() { # dir flags
  local dir=$1 flags=$2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags"
  fi
  BUILD_DIR=$dir ./scripts/build.sh
}

run_tests() { # dir [ctest args]
  local dir=$1
  shift
  (cd "$dir" && nice -n 19 ctest --output-on-failure --timeout 1200 "$@")
}

status=0
if [ "$WHAT" = asan ] || [ "$WHAT" = all ]; then
  configure build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # LeakSanitizer reports only what its suppressions do not name (libraries outside src/).
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=0
  export LSAN_OPTIONS=suppressions=$SUPP/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$SUPP/ubsan.supp
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
  run_tests build-asan "${CTEST_ARGS[@]}" || status=1
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi
if [ "$WHAT" = tsan ] || [ "$WHAT" = all ]; then
  configure build-tsan "-fsanitize=thread -fno-omit-frame-pointer"
  # die_after_fork=0: QProcess forks a threaded test process and execs at once, which TSan
  # otherwise refuses.
  export TSAN_OPTIONS="suppressions=$SUPP/tsan.supp:halt_on_error=0:second_deadlock_stack=1:die_after_fork=0"
  # The rooms whose threads meet in our code (std::thread, atomics, the search workers' queue,
  # the hand-over socket): the line sort, the recovery writer, the reader of a file's pieces,
  # find in files, the platform services, and the program killed while its writer runs. The widget tests hand work over
  # through Qt's queued signals, QtConcurrent and QFutureWatcher, whose locks and reference
  # counts live in Debian's uninstrumented Qt: there TSan reports every hand-over at random
  # places, ours included, and a report could not be told from a real one.
  echo "== ThreadSanitizer: the rooms whose threads meet in our code"
  if [ ${#CTEST_ARGS[@]} -eq 0 ]; then
    CTEST_ARGS=(-R "${ZUN_TSAN_TESTS:-core/(recovery|editor|platform|documents)|e2e/recovery}")
    # Find in files, without the one test that runs a search in a forked child as another
    # user: TSan cannot start threads in a child forked from a threaded process ("dup thread
    # with used id"). The AddressSanitizer run covers that test.
    search=()
    while read -r f; do
      [ "$f" = "unreadableEntriesAreReported()" ] || search+=("TestInFilesRun::${f%()}")
    done < <(cd build-tsan && QT_QPA_PLATFORM=offscreen tests/test_core_search -functions)
    echo "== ThreadSanitizer: core/search (TestInFilesRun, ${#search[@]} functions)"
    (cd build-tsan && mkdir -p test-runtime/tsan-search && chmod 700 test-runtime/tsan-search &&
     QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$PWD/test-runtime/tsan-search LC_ALL=C.UTF-8 \
       nice -n 19 tests/test_core_search "${search[@]}") || status=1
  fi
  run_tests build-tsan "${CTEST_ARGS[@]}" || status=1
fi
exit $status
