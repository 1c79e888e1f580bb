#pragma once
// Private to the outline parsers: the state of one parse and the helpers every language uses.
#include "explorer/core/outline.h"

#include <QString>
#include <QStringView>
#include <initializer_list>

namespace Zun::Internal {

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Every delimiter set of the parsers includes NUL, which a literal cannot carry.
inline bool isOneOf(QChar c, QStringView set)
{
    return c.unicode() == 0 || set.contains(c);
}

// ASCII letters only, so that positions in the folded line match the written one.
QString asciiFolded(const QString& text);

// The text from its first character that is neither a space nor a TAB.
QStringView withoutLeadingBlanks(QStringView text);

// 1-based position of `needle` in `text` from 1-based `from`, or 0.
inline int posOf(QStringView text, QStringView needle, int from = 1)
{
    return int(text.indexOf(needle, from - 1)) + 1;
}
inline int posOf(QStringView text, QChar needle, int from = 1)
{
    return int(text.indexOf(needle, from - 1)) + 1;
}

// One parse: the lines, the column query and the tree being built.
class OutlineContext {
public:
    OutlineContext(const QStringList& lines, ColumnClassifier& columns, int caretLine);

    int lineCount() const { return int(m_lines.size()); }
    const QString& line(int i) const { return m_lines.at(i); }
    // The ASCII-folded line, kept for the line asked for last.
    const QString& lower(int i);

    ColumnCategory category(int line, int column);
    bool inCommentOrString(int line, int column);
    bool inCommentStringOrSymbol(int line, int column);
    bool isSymbol(int line, int column) { return category(line, column) == ColumnCategory::Symbol; }
    bool isComment(int line, int column)
    {
        return category(line, column) == ColumnCategory::Comment;
    }
    // First position of `c`, or 0 when absent or when it is in a comment or a string.
    int codePos(int line, QChar c);
    // First position of `c` when that one is a symbol, else 0.
    int symbolPos(int line, QChar c);

    // The construct test of the block-structure rules: `word` is lower case; 0 when absent.
    int keywordPos(QStringView word, int line);

    // Makes the node without any test; the caller has tested the text.
    int addRoot(const QString& text, int line, LineKind kind);
    // No node (-1) when the caption would be empty or `column` lies in a comment or a string.
    int addChild(int parent, const QString& text, int line, int column, LineKind kind);

    const QString& caption(int node) const { return m_outline.nodes[node].caption; }
    TZunCodeDeclData& data(int node) { return m_outline.nodes[node].data; }

    Outline take();

private:
    int append(int parent, const QString& text, int line, LineKind kind);

    const QStringList& m_lines;
    ColumnClassifier& m_columns;
    int m_caretLine;
    Outline m_outline;
    int m_lowerLine = -1;
    QString m_lower;
};

QString normalizedCaption(QStringView text);
bool sameCaption(QStringView a, QStringView b); // ASCII letters folded

void parseGeneric(OutlineContext& cx);
void parseCFamily(OutlineContext& cx, bool java);
void parsePascal(OutlineContext& cx);
void parseVisualBasic(OutlineContext& cx);

// Keyword token and name of a line (C family, Java, Visual Basic): the token is the run of
// non-delimiters around the earliest keyword found, the name the run that begins two
// characters after the token.
struct KeywordWords {
    QString token;
    QString name;
    int tokenPos = 0; // 1-based, 0 without a token
    int namePos = 0;  // 1-based, 0 when the name is empty
};
KeywordWords keywordWords(QStringView searched, QStringView written,
                          std::initializer_list<QStringView> keywords, QStringView delimiters);

} // namespace Zun::Internal
