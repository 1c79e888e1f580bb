#!/usr/bin/env bash
# Decode throughput on ~50 MB generated corpora (cp932, UTF-8, ASCII), compared with
# iconv on the same cp932 file. Prints BENCH and RATIO lines; removes the corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
flock /tmp/zunforo-build.lock cmake --build "$build" --target bench_decode >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

python3 - "$corpus" <<'PY'
import random, sys
random.seed(7)
words = ["日本語", "文字コード", "変換", "ファイル", "保存", "エディタ", "ｶﾀｶﾅ", "①②③",
         "こんにちは", "世界", "髙橋", "～", "ＡＢＣ", "int", "return", "value", "0x1F",
         "i++", "{", "}", "//", "printf(\"%d\\n\", x);", "class", "const", "std::string"]
lines = []
size = 0
while size < 50_000_000:
    line = " ".join(random.choice(words) for _ in range(random.randint(3, 14)))
    lines.append(line)
    size += len(line.encode("cp932")) + 2
text = "\r\n".join(lines) + "\r\n"
open(f"{sys.argv[1]}/cp932.txt", "wb").write(text.encode("cp932"))
open(f"{sys.argv[1]}/utf8.txt", "wb").write(text.encode("utf-8"))
ascii = "".join(chr(32 + (i * 7) % 95) if i % 61 else "\n" for i in range(50_000_000))
open(f"{sys.argv[1]}/ascii.txt", "wb").write(ascii.encode())
PY

"$build/bench_decode" "$corpus/cp932.txt" "$corpus/utf8.txt" "$corpus/ascii.txt" | tee "$corpus/ours"
# Peak memory of one load (process baseline included), on a doubled ~100 MB file.
for f in cp932 utf8; do
  cat "$corpus/$f.txt" "$corpus/$f.txt" >"$corpus/${f}_100mb.txt"
  "$build/bench_decode" --peak "$corpus/${f}_100mb.txt"
  rm "$corpus/${f}_100mb.txt"
done

best=999
for _ in 1 2 3; do
  s=$(date +%s.%N); iconv -f CP932 -t UTF-8 "$corpus/cp932.txt" >/dev/null; e=$(date +%s.%N)
  best=$(echo "$e - $s" | bc -l | awk -v b="$best" '{print ($1 < b) ? $1 : b}')
done
mb=$(stat -c %s "$corpus/cp932.txt")
iconv_rate=$(awk -v t="$best" -v n="$mb" 'BEGIN {printf "%.0f", n / 1e6 / t}')
echo "BENCH iconv_cp932 $iconv_rate MB/s"
ours=$(awk '/decode_cp932/ {print $3}' "$corpus/ours")
awk -v o="$ours" -v i="$iconv_rate" 'BEGIN {printf "RATIO decode_cp932_vs_iconv %.2f\n", i / o}'
