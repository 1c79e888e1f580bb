/*
 * Answers the outline parsers' column questions by tokenizing lines with the scanner and finding
 * the token that covers the UTF-8 byte under a 1-based UTF-16 column. categoryOf folds the
 * scanner's token kinds into the coarser column categories. The classifier scans each line with
 * the range state left by the lines before it. It keeps the tokens and byte offsets of one line at
 * a time. parseOutlineWithScanner wraps the scanner in such a classifier for a single parse by the
 * language the extension selects.
 */
#include "explorer/core/outlinecolumns.h"

#include <algorithm>

namespace Zun {

namespace {

ColumnCategory categoryOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Comment:
        return ColumnCategory::Comment;
    case TokenKind::String:
        return ColumnCategory::String;
    case TokenKind::Symbol:
    case TokenKind::Other:
        return ColumnCategory::Symbol;
    case TokenKind::Preprocessor:
        return ColumnCategory::Preprocessor;
    case TokenKind::Identifier:
        return ColumnCategory::Identifier;
    case TokenKind::Key:
        return ColumnCategory::ReservedWord;
    case TokenKind::Number:
    case TokenKind::Space:
    case TokenKind::Constant:
    case TokenKind::Object:
    case TokenKind::Null: // after a NUL the scanner sees no text at all
        return ColumnCategory::None;
    }
    // Reached only when the kind holds a value outside the enumerators listed above.
    return ColumnCategory::None;
}

} // namespace

ScannerColumnClassifier::ScannerColumnClassifier(const Scanner& scanner, const QStringList& lines)
    : m_scanner(scanner), m_lines(lines)
{
    // The reservation is capped so a huge line list does not reserve its whole state table up
    // front; push_back still grows past the cap.
    m_startStates.reserve(std::min<qsizetype>(lines.size(), 1 << 20));
    m_startStates.push_back(RangeState::None);
}

void ScannerColumnClassifier::load(int line)
{
    // Carry the range state forward to `line`; a jump back costs nothing.
    while (int(m_startStates.size()) <= line) {
        const int from = int(m_startStates.size()) - 1;
        const QByteArray bytes = m_lines.at(from).toUtf8();
        m_startStates.push_back(m_scanner.scanLine(bytes, m_startStates[from], m_scratch));
    }
    m_line = line;
    const QString& text = m_lines.at(line);
    m_utf8 = text.toUtf8();
    m_scanner.scanLine(m_utf8, m_startStates[line], m_tokens);
    m_byteOfUnit.clear();
    // Equal sizes mean every unit is one ASCII byte, so column - 1 is already the byte offset and
    // no table is built.
    if (m_utf8.size() != text.size()) {
        m_byteOfUnit.resize(text.size());
        int byte = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_byteOfUnit[i] = byte;
            const char16_t u = text.at(i).unicode();
            // Example: in "éx" the 'é' takes two bytes, so 'x' maps to byte 2; both halves of a
            // surrogate pair map to the pair's first byte, and an unpaired surrogate counts three.
            if (u < 0x80)
                byte += 1;
            else if (u < 0x800)
                byte += 2;
            else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                     QChar::isLowSurrogate(text.at(i + 1).unicode()))
                byte += 0; // the pair's four bytes are counted with its low half
            else if (QChar::isLowSurrogate(u) && i > 0 &&
                     QChar::isHighSurrogate(text.at(i - 1).unicode()))
                byte += 4;
            else
                byte += 3;
        }
    }
}

ColumnCategory ScannerColumnClassifier::categoryAt(int line, int column)
{
    // Columns are 1-based; any position outside the lines answers None instead of failing.
    if (line < 0 || line >= m_lines.size() || column <= 0 || column > m_lines.at(line).size())
        return ColumnCategory::None;
    if (line != m_line)
        load(line);
    const int byte = m_byteOfUnit.empty() ? column - 1 : m_byteOfUnit[column - 1];
    // Needs the tokens ordered by start: the token before the first one starting past `byte` is
    // the last that starts at or before it.
    const auto it = std::upper_bound(m_tokens.begin(), m_tokens.end(), byte,
                                     [](int b, const Token& t) { return b < t.start; });
    if (it == m_tokens.begin())
        return ColumnCategory::None;
    const Token& t = *(it - 1);
    // A byte in a gap is None: a token at 4 with length 3 covers bytes 4 to 6, so byte 7 gets
    // nothing.
    return byte < t.start + t.length ? categoryOf(t.kind) : ColumnCategory::None;
}

Outline parseOutlineWithScanner(QStringView extension, const QStringList& lines,
                                const Scanner& scanner, int caretLine)
{
    ScannerColumnClassifier columns(scanner, lines);
    return parseOutline(outlineLanguageFor(extension), lines, columns, caretLine);
}

} // namespace Zun
