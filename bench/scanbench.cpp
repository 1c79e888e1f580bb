// Scan throughput on ~20 MB of C-like and of Pascal-like text, line by line as the editor's
// lexer does. Prints BENCH scan_c_throughput <MB/s> MB/s and BENCH scan_pas_throughput
// <MB/s> MB/s (the best of several runs each).
#include "ccorpus.h"
#include "editor/core/highlightgroup.h"
#include "editor/core/scanner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Builds the Pascal corpus by handing this block of lines to repeatBlock with the byte target; the
// block mixes brace, paren-star and line comments (two of them over two lines), a hex literal,
// #13#10 character codes and non-ASCII text in a string and a comment.
QByteArray makePascalCorpus(qsizetype targetBytes)
{
    return ZunBench::repeatBlock({
        "{ Copyright notice in a brace comment\n",
        "  that spans two lines }\n",
        "unit Sample;\n",
        "interface\n",
        "uses SysUtils, Classes;\n",
        "type\n",
        "  TItem = class(TObject)\n",
        "    FValue: Integer; // the value\n",
        "    function Total(const Items: array of Integer; Flags: Cardinal): Int64;\n",
        "  end;\n",
        "implementation\n",
        "(* paren-star comment\n",
        "   over two lines *)\n",
        "function TItem.Total(const Items: array of Integer; Flags: Cardinal): Int64;\n",
        "var i: Integer;\n",
        "begin\n",
        "  Result := $7FFF;\n",
        "  for i := 0 to High(Items) do\n",
        "    if (Flags and 4) <> 0 then Inc(Result, Items[i] * 3) else Dec(Result, 1);\n",
        "  WriteLn('total=', Result, ' 合計', #13#10); { 日本語のコメント }\n",
        "end;\n",
        "end.\n",
    }, targetBytes);
}

// Scans the whole text five times and keeps the fastest run, so throughput is bytes / 1e6 / best
// seconds: 20 000 000 bytes in 0.1 s gives 200 MB/s; tokenCount ends as the last run's total.
double bestMBps(const Zun::Scanner& scanner, const QByteArray& text, quint64& tokenCount)
{
    std::vector<Zun::Token> tokens;
    // One vector serves every line of every run, so the reserve keeps growth out of the timed
    // loop.
    tokens.reserve(256);
    double bestSeconds = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Each run starts from no open range, and the state each line returns is fed to the next,
        // so comments spanning lines are carried as the editor carries them.
        Zun::RangeState state = Zun::RangeState::None;
        const char* data = text.constData();
        const char* const end = data + text.size();
        tokenCount = 0;
        while (data < end) {
            // A line runs up to and including its '\n'; a last line without one ends at the end of
            // the text.
            const void* lf = std::memchr(data, '\n', end - data);
            const char* next = lf ? static_cast<const char*>(lf) + 1 : end;
            state = scanner.scanLine(QByteArrayView(data, next - data), state, tokens);
            tokenCount += tokens.size();
            data = next;
        }
        bestSeconds = std::min(bestSeconds, timer.nsecsElapsed() / 1e9);
    }
    return text.size() / 1e6 / bestSeconds;
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray text = ZunBench::makeCCorpus(20 * 1000 * 1000);

    // One group whose patterns include "*.c", so choosing for "bench.c" below should pick it.
    const QList<Zun::HighlightGroup> groups{
        {"C",
         "auto break case char const continue default do double else enum extern float "
         "for goto if int long register return short signed sizeof static struct switch "
         "typedef union unsigned void volatile while include define",
         "size_t NULL printf strlen", "*.c *.cpp *.h", 0}};
    // Passed to chooseHighlight as the previous configuration, with "total" as its only constant.
    Zun::ScannerConfig previous;
    previous.constants = QStringList{"total"};
    Zun::Scanner scanner;
    scanner.setConfig(Zun::chooseHighlight(groups, u"bench.c", previous).config);

    quint64 tokenCount = 0;
    // tokenCount is reused for the Pascal run below and overwritten there.
    const double c = bestMBps(scanner, text, tokenCount);
    std::fprintf(stderr, "C: %lld bytes, %llu tokens per run\n", static_cast<long long>(text.size()),
                 static_cast<unsigned long long>(tokenCount));

    const QList<Zun::HighlightGroup> pascal{
        {"Pascal",
         "and array begin case class const div do downto else end for function if "
         "implementation interface mod not of or procedure then to type unit uses var while",
         "TObject Integer Cardinal Int64 WriteLn Inc Dec High", "*.pas *.pp *.inc", 0}};
    Zun::Scanner pasScanner;
    pasScanner.setConfig(Zun::chooseHighlight(pascal, u"bench.pas", previous).config);
    const QByteArray pasText = makePascalCorpus(20 * 1000 * 1000);
    const double pas = bestMBps(pasScanner, pasText, tokenCount);
    std::fprintf(stderr, "Pascal: %lld bytes, %llu tokens per run\n",
                 static_cast<long long>(pasText.size()), static_cast<unsigned long long>(tokenCount));
    std::printf("BENCH scan_c_throughput %.1f MB/s\n", c);
    std::printf("BENCH scan_pas_throughput %.1f MB/s\n", pas);
    return 0;
}
