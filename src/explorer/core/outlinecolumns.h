#pragma once
// The outline parsers' column query answered by the highlighter's scanner.
#include "editor/core/scanner.h"
#include "explorer/core/outline.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace Zun {

// Scans the lines with a copy of the editor's scanner. Range states (open block comments)
// are carried forward lazily, up to the furthest line asked for; only the line asked for
// last is kept tokenized, since the parsers ask many questions about one line in a row.
class ScannerColumnClassifier : public ColumnClassifier {
public:
    ScannerColumnClassifier(const Scanner& scanner, const QStringList& lines);

    ColumnCategory categoryAt(int line, int column) override;

private:
    void load(int line);

    Scanner m_scanner;
    QStringList m_lines;
    std::vector<RangeState> m_startStates; // state at the start of line i, for i < size
    std::vector<Token> m_scratch;

    int m_line = -1; // the line held below
    QByteArray m_utf8;
    std::vector<Token> m_tokens;
    // Byte offset of each UTF-16 unit of the held line; empty while the line is ASCII.
    std::vector<int> m_byteOfUnit;
};

// One outline request as the explorer makes it: the parser chosen by `extension` (".pas"),
// the columns answered by a copy of the document's scanner.
Outline parseOutlineWithScanner(QStringView extension, const QStringList& lines,
                                const Scanner& scanner, int caretLine);

} // namespace Zun
