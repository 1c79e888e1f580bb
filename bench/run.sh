#!/usr/bin/env bash
# Builds what the benchmarks need and runs them: all, or those named (highlight, open,
# longlines, editing, replace, projects, detect, outline, findfiles, findfiles_real (the real
# tree only), recovery, console, hex, navigation, bigfiles).
# Each figure is one line "BENCH <name> <value> <unit>"; each comparison with a reference
# tool measured in the same run is one line "RATIO <name> <ours/reference>" (time over
# time: below 1 means we are faster). Corpora are generated in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(highlight open)

value() { awk -v k="$1" '$1 == k {print $2}' "$2"; }

# Builds the named targets. The build's progress stays out of the figures; a failed
# build stops the benchmarks and shows what the compiler said.
build() {
  local log
  log=$(mktemp)
  if ! ./scripts/build.sh --target "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "bench/run.sh: the build failed; the benchmarks stop here." >&2
    exit 1
  fi
  rm -f "$log"
}

# The editor widget alone (no window, settings or recovery): read, decode, load and the
# first repaint, then save; the figures stop at that repaint, so work the event loop does
# afterwards is not in them. The insert figure puts text into the widget directly (no key
# event, no recovery). bench_bigfiles measures the real program.
bench_open() {
  build bench_open bench_decode
  local corpus
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' RETURN
  build/bench/bench_open corpus "$corpus"
  for row in "ascii_100mb.c C.UTF-8 open_ascii_100mb" "ja_cp932.txt ja_JP.UTF-8 open_sjis_50mb" \
              "ja_utf8.txt C.UTF-8 open_utf8_ja_50mb" "one_line_50mb.txt C.UTF-8 open_one_line_50mb"; do
    set -- $row
    keys=()
    [ "$3" = open_ascii_100mb ] && keys=(keys)
    build/bench/bench_open open "$corpus/$1" "$2" "${keys[@]}" >"$corpus/out"
    echo "BENCH widget_${3}_to_first_paint $(value open_seconds "$corpus/out") s"
    echo "BENCH widget_${3}_throughput $(value open_mb_per_s "$corpus/out") MB/s"
    echo "BENCH widget_${3/open_/save_} $(value save_seconds "$corpus/out") s"
    if [ "$3" = open_ascii_100mb ]; then
      echo "BENCH widget_open_peak_rss_per_file_size $(value peak_ratio "$corpus/out") x"
      echo "BENCH widget_open_peak_rss_total_per_file_size $(value peak_total_ratio "$corpus/out") x"
      echo "BENCH widget_insert_end_100mb_no_key_event $(value keystroke_ms "$corpus/out") ms"
    fi
  done
  # Decoding alone, against iconv on the same cp932 bytes (best of three each).
  local ours best=999999 t
  ours=$(build/bench/bench_decode "$corpus/ja_cp932.txt" | awk '/decode_ja_cp932/ {print $3}')
  echo "BENCH decode_cp932 $ours MB/s"
  local size
  size=$(stat -c %s "$corpus/ja_cp932.txt")
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT=%R; time iconv -f CP932 -t UTF-8 "$corpus/ja_cp932.txt" >/dev/null; } 2>&1 )
    best=$(awk -v a="$t" -v b="$best" 'BEGIN {print (a < b) ? a : b}')
  done
  local iconv_rate
  iconv_rate=$(awk -v n="$size" -v t="$best" 'BEGIN {printf "%.0f", n / 1e6 / t}')
  echo "BENCH iconv_cp932 $iconv_rate MB/s"
  awk -v o="$ours" -v i="$iconv_rate" 'BEGIN {printf "RATIO decode_cp932_vs_iconv %.2f\n", i / o}'
}

bench_longlines() {
  build bench_longlines
  local corpus
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' RETURN
  build/bench/bench_longlines corpus "$corpus"
  for row in "lines_100x1mb.txt 100mb" "one_line_50mb.txt one_line_50mb"; do
    set -- $row
    build/bench/bench_longlines run "$corpus/$1" >"$corpus/out"
    echo "BENCH longlines_open_to_first_paint_$2 $(value open_to_idle_s "$corpus/out") s"
    echo "BENCH longlines_max_stall_ms_$2 $(value max_stall_ms "$corpus/out") ms"
    echo "BENCH longlines_keystroke_ms_$2 $(value keystroke_ms "$corpus/out") ms"
    echo "BENCH longlines_save_$2 $(value save_s "$corpus/out") s"
    [ "$(value cut "$corpus/out")" = 1 ] && echo "# longlines $2: steps cut short after a minute"
  done
  return 0
}

# A Debian package that only a benchmark compares against, installed the way
# scripts/deps.sh installs the build's (and skipped with it by ZUN_SKIP_DEPS=1).
bench_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' && return 0
  if [ -n "${ZUN_SKIP_DEPS:-}" ] && [ "${ZUN_SKIP_DEPS}" != 0 ]; then
    echo "bench/run.sh: $1 is missing and ZUN_SKIP_DEPS is set." >&2
    return 1
  fi
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: $1" >&2
  "${sudo[@]}" apt-get update >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$1" >&2
}

# Encoding recognition on a corpus of Japanese prose and code in every Japanese encoding,
# 64 bytes to 1 MB, against uchardet on the same files.
bench_detect() {
  build bench_detect
  local corpus
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' RETURN
  build/bench/bench_detect corpus "$corpus" >/dev/null
  local list=""
  if bench_package uchardet; then
    list="$corpus/uchardet.txt"
    (cd "$corpus" && uchardet files/*) >"$list"
  fi
  build/bench/bench_detect run "$corpus" $list
}

# Seconds of a command's run, best of three. Its output goes to a file: GNU grep stops
# at the first match when it writes to /dev/null.
best_of_three() {
  local best=999999 t out
  out=$(mktemp)
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT=%R; time "$@" >"$out"; } 2>&1 )
    best=$(awk -v a="$t" -v b="$best" 'BEGIN {print (a < b) ? a : b}')
  done
  rm -f "$out"
  echo "$best"
}

# Find in files over a 150 MB tree of C sources: a rare and a common literal word and a
# regular expression, against grep -rn and ripgrep on the same tree.
bench_findfiles_generated() {
  local corpus
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"; trap - RETURN' RETURN
  build/bench/bench_findfiles corpus "$corpus/tree" 150 >/dev/null
  echo "BENCH findfiles_corpus_size $(du -sm "$corpus/tree" | cut -f1) MB"
  ours() {
    local best=999999 t
    for _ in 1 2 3; do
      t=$(build/bench/bench_findfiles run "$corpus/tree" "$@" | awk '$1 == "seconds" {print $2}')
      best=$(awk -v a="$t" -v b="$best" 'BEGIN {print (a < b) ? a : b}')
    done
    echo "$best"
  }
  local row name word ours_s grep_s rg_s
  for row in "rare_literal zunforo_rare_marker" "common_literal return" "regex compute\(\d+,_buf"; do
    set -- $row
    name=$1
    word=${2//_buf/ buf}
    if [ "$name" = regex ]; then
      ours_s=$(ours "$word" regex)
      grep_s=$(best_of_three grep -rnE 'compute\([0-9]+, buf' "$corpus/tree")
    else
      ours_s=$(ours "$word")
      grep_s=$(best_of_three grep -rnF "$word" "$corpus/tree")
    fi
    echo "BENCH findfiles_${name} $ours_s s"
    echo "RATIO findfiles_${name}_vs_grep $(ratio "$ours_s" "$grep_s")"
    if [ "$have_rg" = 1 ] && [ "$name" != regex ]; then
      rg_s=$(best_of_three rg -n --no-messages -F "$word" "$corpus/tree")
      echo "RATIO findfiles_${name}_vs_rg $(ratio "$ours_s" "$rg_s")"
    fi
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }

# Seconds of one run of a command, its output to a file (see best_of_three).
seconds_of() {
  local t out
  out=$(mktemp)
  # Broken links in the tree make ripgrep and grep end with status 2: that is no failure.
  t=$( { TIMEFORMAT=%R; time "$@" >"$out" 2>/dev/null || true; } 2>&1 )
  rm -f "$out"
  echo "$t"
}

# A real source tree nobody here wrote: most of the Linux kernel's Debian source package
# (C sources and documentation, about 400 MB in 32 000 files), fetched with the package
# tools and unpacked once into a cache folder outside the repository that later runs
# reuse. Beside it: part of it converted to Shift_JIS, and Japanese prose and code, half
# of it in Shift_JIS. Prints the tree's folder, or nothing when it cannot be had.
findfiles_real_tree() {
  local cache=${ZUN_BENCH_CACHE:-$HOME/.cache/zunforo-bench}
  local tree=$cache/linux-6.1
  if [ -f "$tree/.complete" ]; then
    echo "$tree"
    return 0
  fi
  mkdir -p "$cache"
  rm -rf "$tree" "$cache/pkg" "$cache"/linux-source-6.1_*.deb
  if ! (cd "$cache" && apt-get download linux-source-6.1) >&2; then
    echo "bench/run.sh: the kernel's source package could not be fetched." >&2
    return 0
  fi
  dpkg-deb -x "$cache"/linux-source-6.1_*.deb "$cache/pkg"
  local archive
  archive=$(ls "$cache"/pkg/usr/src/linux-source-6.1.tar.*)
  mkdir -p "$tree/src"
  tar -xaf "$archive" -C "$tree/src" --exclude='linux-source-6.1/arch' \
    --exclude='linux-source-6.1/drivers'
  tar -xaf "$archive" -C "$tree/src" linux-source-6.1/drivers/usb linux-source-6.1/drivers/scsi
  # The slice in Shift_JIS: the Japanese translations and the kernel's core folder (what
  # Shift_JIS cannot hold is left out of each file).
  local slice f
  for slice in Documentation/translations/ja_JP kernel; do
    (cd "$tree/src/linux-source-6.1" && find "$slice" -type f) | while read -r f; do
      mkdir -p "$tree/sjis/$(dirname "$f")"
      iconv -c -f UTF-8 -t CP932 "$tree/src/linux-source-6.1/$f" >"$tree/sjis/$f" 2>/dev/null || true
    done
  done
  build/bench/bench_findfiles japanese "$tree/japanese" 24 >/dev/null
  rm -rf "$cache/pkg" "$cache"/linux-source-6.1_*.deb
  touch "$tree/.complete"
  echo "$tree"
}

# The same queries on the real tree, in interleaved rounds (page cache warm): ours, then
# ripgrep with two threads searching everything (links followed, as our walk does), then
# grep. Hit counts are compared with ripgrep's matches (rg -o).
bench_findfiles_real() {
  local tree
  tree=$(findfiles_real_tree)
  if [ -z "$tree" ]; then
    echo "# findfiles: no real tree, its figures are left out"
    return 0
  fi
  echo "BENCH findfiles_real_tree_size $(du -sm "$tree" | cut -f1) MB"
  echo "BENCH findfiles_real_tree_files $(find "$tree" -type f | wc -l) files"
  local rg=(rg -L -uu -j2 --no-messages)
  rg_matches() { { "${rg[@]}" -o "$@" || true; } | wc -l; }
  local names=(rare_literal common_literal inner_literal_regex japanese)
  local words=(queue_delayed_work_on return '\w+_t\b' '問題')
  local modes=("" "" regex "")
  local i round t
  declare -A ours_best rg_best grep_best
  for i in "${!names[@]}"; do
    ours_best[$i]=999999; rg_best[$i]=999999; grep_best[$i]=999999
  done
  find "$tree" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true # the page cache warm
  for round in 1 2 3; do
    for i in "${!names[@]}"; do
      local w=${words[$i]}
      t=$(build/bench/bench_findfiles run "$tree" "$w" ${modes[$i]} | awk '$1 == "seconds" {print $2}')
      ours_best[$i]=$(awk -v a="$t" -v b="${ours_best[$i]}" 'BEGIN {print (a < b) ? a : b}')
      if [ "$have_rg" = 1 ]; then
        if [ "${names[$i]}" = japanese ]; then
          # ripgrep reads one encoding per run: UTF-8, then Shift_JIS.
          local t1 t2
          t1=$(seconds_of "${rg[@]}" -n -F "$w" "$tree")
          t2=$(seconds_of "${rg[@]}" -n -E shift_jis -F "$w" "$tree")
          t=$(awk -v a="$t1" -v b="$t2" 'BEGIN {print a + b}')
        elif [ -n "${modes[$i]}" ]; then
          t=$(seconds_of "${rg[@]}" -n "$w" "$tree")
        else
          t=$(seconds_of "${rg[@]}" -n -F "$w" "$tree")
        fi
        rg_best[$i]=$(awk -v a="$t" -v b="${rg_best[$i]}" 'BEGIN {print (a < b) ? a : b}')
      fi
      if [ "${names[$i]}" != japanese ]; then
        if [ -n "${modes[$i]}" ]; then
          t=$(seconds_of grep -rnP "$w" "$tree")
        else
          t=$(seconds_of grep -rnF "$w" "$tree")
        fi
        grep_best[$i]=$(awk -v a="$t" -v b="${grep_best[$i]}" 'BEGIN {print (a < b) ? a : b}')
      fi
    done
  done
  local differ=()
  for i in "${!names[@]}"; do
    local name=findfiles_real_${names[$i]} w=${words[$i]}
    echo "BENCH $name ${ours_best[$i]} s"
    if [ "$have_rg" = 1 ]; then
      echo "BENCH ${name}_rg ${rg_best[$i]} s"
      echo "RATIO ${name}_vs_rg $(ratio "${ours_best[$i]}" "${rg_best[$i]}")"
      local ours_hits rg_hits
      ours_hits=$(build/bench/bench_findfiles run "$tree" "$w" ${modes[$i]} | awk '$1 == "hits" {print $2}')
      if [ "${names[$i]}" = japanese ]; then
        rg_hits=$(( $(rg_matches -F "$w" "$tree") + $(rg_matches -E shift_jis -F "$w" "$tree") ))
      elif [ -n "${modes[$i]}" ]; then
        rg_hits=$(rg_matches "$w" "$tree")
      else
        rg_hits=$(rg_matches -F "$w" "$tree")
      fi
      echo "BENCH ${name}_hits $ours_hits hits"
      [ "$ours_hits" = "$rg_hits" ] || differ+=("${names[$i]} (ours $ours_hits, rg $rg_hits)")
    fi
    if [ "${names[$i]}" != japanese ]; then
      echo "RATIO ${name}_vs_grep $(ratio "${ours_best[$i]}" "${grep_best[$i]}")"
    fi
  done
  if [ "$have_rg" != 1 ]; then
    echo "# findfiles: ripgrep is missing: no ratios against it, no hit counts compared"
  elif [ ${#differ[@]} -eq 0 ]; then
    echo "# findfiles: hit counts equal ripgrep's on every query"
  else
    echo "# findfiles: hit counts differ from ripgrep's: ${differ[*]}"
  fi
}

bench_findfiles() {
  build bench_findfiles
  have_rg=0
  bench_package ripgrep && have_rg=1
  bench_findfiles_generated
  bench_findfiles_real
}

# The byte editor over a 1 GB file (open to the first paint, resident memory, an absent
# pattern) and a 100 MB file with 100 000 hits (replace all); saving 1 GB after one edit
# against cp copying the same file (best of three each).
bench_hex() {
  build bench_hex
  local corpus
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' RETURN
  build/bench/bench_hex corpus "$corpus"
  build/bench/bench_hex open "$corpus/big.bin" >"$corpus/out"
  echo "BENCH hex_open_1gb $(value open_seconds "$corpus/out") s"
  echo "BENCH hex_open_rss_mb $(value open_rss_mb "$corpus/out") MB"
  build/bench/bench_hex find "$corpus/big.bin" >"$corpus/out"
  echo "BENCH hex_find_absent_gb_per_s $(value find_gb_per_s "$corpus/out") GB/s"
  build/bench/bench_hex replace "$corpus/hits.bin" >"$corpus/out"
  echo "BENCH hex_replace_all_100mb $(value replace_seconds "$corpus/out") s"
  [ "$(value replace_count "$corpus/out")" = 100000 ] || echo "# hex: replace all missed hits" >&2
  local ours=999999 t cp_s
  for _ in 1 2 3; do
    build/bench/bench_hex save "$corpus/big.bin" "$corpus/saved.bin" >"$corpus/out"
    t=$(value save_seconds "$corpus/out")
    ours=$(awk -v a="$t" -v b="$ours" 'BEGIN {print (a < b) ? a : b}')
    rm -f "$corpus/saved.bin"
  done
  cp_s=$(best_of_three cp "$corpus/big.bin" "$corpus/copy.bin")
  echo "BENCH hex_save_1gb $ours s"
  echo "BENCH cp_1gb $cp_s s"
  echo "RATIO hex_save_1gb_vs_cp $(awk -v a="$ours" -v b="$cp_s" 'BEGIN {printf "%.2f", a / b}')"
}

# The real program, started under Xvfb with a large file on its command line: start to
# idle, keys typed at the end, peak memory, bytes written; Kate in the same rounds where it
# can be installed. bench/e2ebench.py says what these figures leave out. The files (100 MB
# and 1 GB) are kept between runs in ZUN_BENCH_CACHE, outside the tree; name the files to
# run only some: ZUN_BENCH_FILES="ascii_100mb lines_100x1mb".
bench_bigfiles() {
  build zunforo
  local need
  for need in xvfb xdotool python3; do
    bench_package "$need" || { echo "bench/run.sh: bigfiles needs $need." >&2; return 1; }
  done
  local kate=()
  bench_package kate || kate=(env ZUN_BENCH_NO_KATE=1)
  local cache=${ZUN_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zunforo-bench}
  # shellcheck disable=SC2086
  "${kate[@]}" python3 bench/e2ebench.py build/app/bin/zunforo "$cache" ${ZUN_BENCH_FILES:-}
}

for n in "${names[@]}"; do
  case "$n" in
    highlight)
      build scanbench editorbench
      build/bench/scanbench
      build/bench/editorbench
      ;;
    open) bench_open ;;
    longlines) bench_longlines ;;
    detect) bench_detect ;;
    editing)
      build bench_editing
      build/bench/bench_editing
      ;;
    replace)
      build bench_editing
      build/bench/bench_editing replace
      ;;
    projects)
      build bench_projects
      build/bench/bench_projects
      ;;
    findfiles) bench_findfiles ;;
    findfiles_real)
      build bench_findfiles
      have_rg=0
      bench_package ripgrep && have_rg=1
      bench_findfiles_real
      ;;
    navigation)
      build bench_navigation
      build/bench/bench_navigation
      ;;
    hex) bench_hex ;;
    bigfiles) bench_bigfiles ;;
    outline)
      build bench_outline
      build/bench/bench_outline
      ;;
    recovery)
      build bench_recovery
      build/bench/bench_recovery
      ;;
    console)
      build bench_console
      build/bench/bench_console
      ;;
    *) echo "unknown benchmark: $n" >&2; exit 2 ;;
  esac
done
