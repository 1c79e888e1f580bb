// Scan throughput on ~20 MB of C-like text, line by line as the editor's lexer does.
// Prints one line: BENCH scan_c_throughput <MB/s> MB/s (the best of several runs).
#include "editor/core/highlightgroup.h"
#include "editor/core/scanner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QByteArray makeCorpus(qsizetype targetBytes)
{
    static const char* const block[] = {
        "/* Copyright notice and a longer block comment that spans\n",
        "   two lines of text before the code starts */\n",
        "#include <stdio.h>\n",
        "#define BUFFER_SIZE(n) \\\n",
        "    ((n) * 2 + 16)\n",
        "\n",
        "static const char *names[] = { \"alpha\", \"beta\", \"gamma\" }; // table\n",
        "typedef struct node { struct node *next; int value; } node_t;\n",
        "\n",
        "int process_items(node_t *head, size_t count, unsigned flags)\n",
        "{\n",
        "    int total = 0x7fff, index;\n",
        "    for (index = 0; index < count && head != NULL; ++index) {\n",
        "        if ((flags & 0x04) != 0 || head->value > 1.5e3)\n",
        "            total += head->value * 3; /* weighted */\n",
        "        else\n",
        "            total -= strlen(names[index % 3]);\n",
        "        head = head->next;\n",
        "    }\n",
        "    printf(\"total=%d 合計\\n\", total); // 日本語のコメント\n",
        "    return total;\n",
        "}\n",
        "\n",
    };
    QByteArray text;
    text.reserve(targetBytes + 4096);
    while (text.size() < targetBytes)
        for (const char* line : block)
            text.append(line);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray text = makeCorpus(20 * 1000 * 1000);

    const QList<Zun::HighlightGroup> groups{
        {"C",
         "auto break case char const continue default do double else enum extern float "
         "for goto if int long register return short signed sizeof static struct switch "
         "typedef union unsigned void volatile while include define",
         "size_t NULL printf strlen", "*.c *.cpp *.h", 0}};
    Zun::ScannerConfig previous;
    previous.constants = QStringList{"total"};
    Zun::Scanner scanner;
    scanner.setConfig(Zun::chooseHighlight(groups, u"bench.c", previous).config);

    std::vector<Zun::Token> tokens;
    tokens.reserve(256);
    double bestSeconds = 1e9;
    quint64 tokenCount = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        Zun::RangeState state = Zun::RangeState::None;
        const char* data = text.constData();
        const char* const end = data + text.size();
        tokenCount = 0;
        while (data < end) {
            const void* lf = std::memchr(data, '\n', end - data);
            const char* next = lf ? static_cast<const char*>(lf) + 1 : end;
            state = scanner.scanLine(QByteArrayView(data, next - data), state, tokens);
            tokenCount += tokens.size();
            data = next;
        }
        bestSeconds = std::min(bestSeconds, timer.nsecsElapsed() / 1e9);
    }
    std::fprintf(stderr, "%lld bytes, %llu tokens per run\n", static_cast<long long>(text.size()),
                 static_cast<unsigned long long>(tokenCount));
    std::printf("BENCH scan_c_throughput %.1f MB/s\n", text.size() / 1e6 / bestSeconds);
    return 0;
}
