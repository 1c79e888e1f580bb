#pragma once
// A C-like corpus for the benchmarks: a block of typical source lines repeated up to the
// size asked for (comments across lines, preprocessor continuation, strings, numbers).
#include <QByteArray>

#include <initializer_list>

namespace ZunBench {

// The lines of block, over and over, until the text has at least targetBytes.
inline QByteArray repeatBlock(std::initializer_list<const char*> block, qsizetype targetBytes)
{
    QByteArray text;
    text.reserve(targetBytes + 4096);
    while (text.size() < targetBytes)
        for (const char* line : block)
            text.append(line);
    return text;
}

inline QByteArray makeCCorpus(qsizetype targetBytes)
{
    return repeatBlock({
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
    }, targetBytes);
}

} // namespace ZunBench
