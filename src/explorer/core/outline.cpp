/*
 * Shared machinery of the outline parsers and their public entry points. parseOutline wraps the
 * lines, the column classifier and the caret line in one OutlineContext, hands it to the parser
 * picked by the language, and then moves the finished Outline out. The context caches the folded
 * form of one line for keyword tests, asks the classifier only about columns that exist, and
 * appends nodes in creation order while `selected` follows the caret. keywordWords and the caption
 * helpers serve the language parsers, and parseGeneric serves every other extension.
 */
#include "explorer/core/outline.h"

#include "explorer/core/outline_p.h"

namespace Zun {

namespace Internal {

// Only A to Z change, and each stays one code unit, so the result is as long as the text and every
// index in it names the same character as in the original.
QString asciiFolded(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(u + (u'a' - u'A'));
    }
    return out;
}

QStringView withoutLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.mid(i);
}

// TABs become spaces first, so leading TABs are stripped together with the spaces and inner TABs
// stay as single spaces: "\tint\tx" gives "int x".
QString normalizedCaption(QStringView text)
{
    QString out = text.toString();
    out.replace(u'\t', u' ');
    qsizetype i = 0;
    while (i < out.size() && out[i] == u' ')
        ++i;
    return out.mid(i);
}

// Folding keeps the length, so the size test decides early: "Foo" matches "FOO" but not "Foo ".
bool sameCaption(QStringView a, QStringView b)
{
    return a.size() == b.size() && asciiFolded(a.toString()) == asciiFolded(b.toString());
}

OutlineContext::OutlineContext(const QStringList& lines, ColumnClassifier& columns, int caretLine)
    : m_lines(lines), m_columns(columns), m_caretLine(caretLine)
{
}

// A one-entry cache keyed by line index, so repeated keyword tests on one line fold it once; the
// returned reference changes when another line is asked for.
const QString& OutlineContext::lower(int i)
{
    if (i != m_lowerLine) {
        m_lower = asciiFolded(m_lines.at(i));
        m_lowerLine = i;
    }
    return m_lower;
}

// Position 0 from posOf, columns past the end and lines out of range give None without asking the
// classifier, so callers may pass a position they did not find.
ColumnCategory OutlineContext::category(int line, int column)
{
    if (line < 0 || line >= lineCount() || column <= 0 || column > m_lines.at(line).size())
        return ColumnCategory::None;
    return m_columns.categoryAt(line, column);
}

bool OutlineContext::inCommentOrString(int line, int column)
{
    const ColumnCategory c = category(line, column);
    return c == ColumnCategory::Comment || c == ColumnCategory::String;
}

bool OutlineContext::inCommentStringOrSymbol(int line, int column)
{
    const ColumnCategory c = category(line, column);
    return c == ColumnCategory::Comment || c == ColumnCategory::String ||
           c == ColumnCategory::Symbol;
}

// Only the first occurrence is tested: when the first "{" is in a comment, a later "{" in code
// still gives 0.
int OutlineContext::codePos(int line, QChar c)
{
    const int p = posOf(m_lines.at(line), c);
    return p > 0 && !inCommentOrString(line, p) ? p : 0;
}

int OutlineContext::symbolPos(int line, QChar c)
{
    const int p = posOf(m_lines.at(line), c);
    return p > 0 && isSymbol(line, p) ? p : 0;
}

// The word is looked for at the very start of the folded line, else after the first space, else
// after the first TAB, and p is its 1-based position (the blank's index plus two). Only that one
// hit is judged: in " endif end" the search for " end" lands on "endif", whose token is too long,
// so the result is 0.
int OutlineContext::keywordPos(QStringView word, int line)
{
    if (word.isEmpty())
        return 0;
    const QString& lo = lower(line);
    int p = 0;
    if (lo.startsWith(word)) {
        p = 1;
    } else {
        const QString spaced = u' ' + word.toString();
        qsizetype at = lo.indexOf(spaced);
        if (at < 0) {
            const QString tabbed = u'\t' + word.toString();
            at = lo.indexOf(tabbed);
        }
        if (at >= 0)
            p = int(at) + 2;
    }
    if (p == 0)
        return 0;
    // For "=" the token tests are skipped and only the comment and string test applies.
    if (word != u"=") {
        // The token around p: leftwards up to a blank, "(", "," or "="; rightwards up to a
        // blank, "(", ",", ".", "/", "=" or "{". A ";" does not end it, so "end;" is no "end".
        qsizetype start = p - 1;
        while (start > 0 && !isOneOf(lo[start - 1], u"\t (,="))
            --start;
        qsizetype end = p;
        while (end < lo.size() && !isOneOf(lo[end], u"\t (,./={"))
            ++end;
        // The token must be exactly the word, and what follows it may only be a blank, "(", ".",
        // "/", ";", "=" or "{", so "end," gives 0 while "end." passes.
        if (end - start != word.size())
            return 0;
        if (end < lo.size() && !isOneOf(lo[end], u"\t (./;={"))
            return 0;
        // Of the left delimiters only a blank or "=" may precede the token, so "(end" and ",end"
        // give 0.
        if (start > 0 && !QStringView(u"\t =}").contains(lo[start - 1]))
            return 0;
    }
    return inCommentOrString(line, p) ? 0 : p;
}

// `selected` becomes the last node made whose 1-based line is at or before the caret; with
// caretLine 0 no node qualifies and it stays -1.
int OutlineContext::append(int parent, const QString& text, int line, LineKind kind)
{
    OutlineNode node;
    node.caption = normalizedCaption(text);
    node.kind = kind;
    node.parent = parent;
    node.data.StartLine = line + 1;
    m_outline.nodes.push_back(std::move(node));
    const int index = int(m_outline.nodes.size()) - 1;
    if (line + 1 <= m_caretLine)
        m_outline.selected = index;
    return index;
}

int OutlineContext::addRoot(const QString& text, int line, LineKind kind)
{
    return append(-1, text, line, kind);
}

// A column of 0 names no character, so it never counts as a comment or a string here.
int OutlineContext::addChild(int parent, const QString& text, int line, int column, LineKind kind)
{
    // Tested after normalising: a caption of blanks alone would show as an empty node.
    if (normalizedCaption(text).isEmpty() || inCommentOrString(line, column))
        return -1;
    return append(parent, text, line, kind);
}

Outline OutlineContext::take()
{
    return std::move(m_outline);
}

// The earliest hit among all keywords wins, whatever their order, and it grows both ways to
// delimiters, so "subclass X" yields the token "subclass". Indexes found in `searched` cut
// `written`, so both must be the same length, as a folded line and its original are; with a blank
// among the delimiters, "  class Foo {" gives the token "class" at 3 and the name "Foo" at 9.
KeywordWords keywordWords(QStringView searched, QStringView written,
                          std::initializer_list<QStringView> keywords, QStringView delimiters)
{
    KeywordWords w;
    qsizetype best = -1;
    for (QStringView k : keywords) {
        const qsizetype at = searched.indexOf(k);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    if (best < 0)
        return w;
    qsizetype start = best;
    while (start > 0 && !isOneOf(searched[start - 1], delimiters))
        --start;
    qsizetype end = best;
    while (end < searched.size() && !isOneOf(searched[end], delimiters))
        ++end;
    w.token = written.mid(start, end - start).toString();
    w.tokenPos = int(start) + 1;
    // Exactly one delimiter is skipped: "class  Foo" has an empty name.
    const qsizetype nameStart = end + 1;
    qsizetype nameEnd = nameStart;
    while (nameEnd < searched.size() && !isOneOf(searched[nameEnd], delimiters))
        ++nameEnd;
    if (nameEnd > nameStart) {
        w.name = written.mid(nameStart, nameEnd - nameStart).toString();
        w.namePos = int(nameStart) + 1;
    }
    return w;
}

namespace {

// The number of UTF-8 bytes the text would encode to: 1, 2 or 3 per code unit by its value, 4 for
// a high and low surrogate pair, and 3 for a lone surrogate.
qsizetype utf8Length(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            n += 1;
        else if (u < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode()))
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

} // namespace

// Every line that starts in column 1 and is longer than two UTF-8 bytes; a line that starts
// with an ideographic space counts as indented.
void parseGeneric(OutlineContext& cx)
{
    for (int i = 0; i < cx.lineCount(); ++i) {
        const QString& text = cx.line(i);
        if (text.isEmpty() || isBlank(text[0]) || text[0] == QChar(0x3000))
            continue;
        // Two ASCII characters make 2 bytes and are skipped, while a single character at U+0800 or
        // above makes 3 and gives a node.
        if (utf8Length(text) > 2)
            cx.addRoot(text, i, LineKind::Nothing);
    }
}

} // namespace Internal

// A scan over all nodes on each call; the indexes come out in creation order.
std::vector<int> Outline::childrenOf(int parent) const
{
    std::vector<int> out;
    for (int i = 0; i < int(nodes.size()); ++i)
        if (nodes[i].parent == parent)
            out.push_back(i);
    return out;
}

OutlineLanguage outlineLanguageFor(QStringView extension)
{
    struct Entry {
        const char16_t* extension;
        OutlineLanguage language;
    };
    static constexpr Entry kTable[] = {
        {u".pas", OutlineLanguage::Pascal},      {u".pp", OutlineLanguage::Pascal},
        {u".inc", OutlineLanguage::Pascal},      {u".c", OutlineLanguage::CFamily},
        {u".cpp", OutlineLanguage::CFamily},     {u".cs", OutlineLanguage::CFamily},
        {u".h", OutlineLanguage::CFamily},       {u".hpp", OutlineLanguage::CFamily},
        {u".java", OutlineLanguage::Java},       {u".vb", OutlineLanguage::VisualBasic},
        {u".bas", OutlineLanguage::VisualBasic}, {u".cls", OutlineLanguage::VisualBasic},
    };
    for (const Entry& e : kTable)
        if (extension == QStringView(e.extension))
            return e.language;
    return OutlineLanguage::Generic;
}

// Searches back from the end and gives up at the first path separator, so "dir.d/file" gives
// empty, "a.tar.gz" gives ".gz" and "name." gives ".".
QString outlineExtensionOf(QStringView fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'.')
            return fileName.mid(i).toString();
        if (c == u'/' || c == u'\\')
            break;
    }
    return {};
}

Outline parseOutline(OutlineLanguage language, const QStringList& lines, ColumnClassifier& columns,
                     int caretLine)
{
    Internal::OutlineContext cx(lines, columns, caretLine);
    switch (language) {
    case OutlineLanguage::Pascal:
        Internal::parsePascal(cx);
        break;
    case OutlineLanguage::CFamily:
        Internal::parseCFamily(cx, false);
        break;
    case OutlineLanguage::Java:
        Internal::parseCFamily(cx, true);
        break;
    case OutlineLanguage::VisualBasic:
        Internal::parseVisualBasic(cx);
        break;
    case OutlineLanguage::Generic:
        Internal::parseGeneric(cx);
        break;
    }
    return cx.take();
}

} // namespace Zun
