#include "search/core/textsearch.h"

#include <utility>

namespace Zun {

TextSearch::TextSearch(const QString& pattern, const SearchOptions& options)
{
    if (pattern.isEmpty())
        return;
    QString source = options.regExp ? pattern : QRegularExpression::escape(pattern);
    if (options.wholeWord)
        source = QStringLiteral("(?<!\\w)(?:") + source + QStringLiteral(")(?!\\w)");
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    if (options.regExp && options.multiLine)
        flags |= QRegularExpression::MultilineOption;
    m_re = QRegularExpression(source, flags);
    m_valid = m_re.isValid();
    m_regExp = options.regExp;
    if (!options.regExp && !options.wholeWord) {
        m_literal =
            QStringMatcher(pattern, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        m_useLiteral = true;
    }
}

namespace {

// A replacement of a regular-expression search, read once: literal text and group numbers
// in turn ("$n", "${n}", "\n"; "$$" and "\\" are the characters themselves).
struct ReplacementPart {
    QString literal;
    int group = -1; // -1: the literal
};

QList<ReplacementPart> parseReplacement(const QString& replacement)
{
    QList<ReplacementPart> parts;
    QString literal;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if ((c != u'$' && c != u'\\') || i + 1 >= replacement.size()) {
            literal += c;
            continue;
        }
        qsizetype j = i + 1;
        const bool braced = c == u'$' && replacement[j] == u'{';
        if (braced)
            ++j;
        int n = 0;
        qsizetype digits = 0;
        while (j < replacement.size() && replacement[j].isDigit() && digits < 2) {
            n = n * 10 + replacement[j].digitValue();
            ++j;
            ++digits;
        }
        if (digits > 0) {
            if (braced && j < replacement.size() && replacement[j] == u'}')
                ++j;
            if (!literal.isEmpty())
                parts.append({std::exchange(literal, QString()), -1});
            parts.append({QString(), n});
            i = j - 1;
        } else {
            literal += c;
            if (replacement[i + 1] == c)
                ++i;
        }
    }
    if (!literal.isEmpty())
        parts.append({literal, -1});
    return parts;
}

QString expand(const QRegularExpressionMatch& m, const QList<ReplacementPart>& parts)
{
    QString out;
    for (const ReplacementPart& p : parts)
        out += p.group < 0 ? p.literal : m.captured(p.group);
    return out;
}

} // namespace

bool TextSearch::replacementValid(const QString& replacement) const
{
    if (!m_valid)
        return false;
    if (!m_regExp)
        return true;
    const int groups = m_re.captureCount();
    for (const ReplacementPart& p : parseReplacement(replacement))
        if (p.group > groups)
            return false;
    return true;
}

SearchMatch TextSearch::findNext(QStringView text, qsizetype from, bool afterEmptyMatch) const
{
    if (!m_valid || from > text.size())
        return {};
    QRegularExpressionMatchIterator it = m_re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (afterEmptyMatch && m.capturedLength() == 0 && m.capturedStart() == from)
            continue;
        return {m.capturedStart(), m.capturedLength()};
    }
    return {};
}

void TextSearch::findAll(QStringView text, qsizetype from,
                         const std::function<bool(const SearchMatch&)>& onMatch) const
{
    if (!m_valid || from > text.size())
        return;
    if (m_useLiteral) {
        // QStringView::indexOf scans for the first character with SIMD: faster than
        // the matcher's skip table for short words, which are most of them.
        const QString& pattern = m_literal.pattern();
        const qsizetype length = pattern.size();
        const bool exact = m_literal.caseSensitivity() == Qt::CaseSensitive;
        const auto find = [&](qsizetype at) {
            return exact ? text.indexOf(pattern, at) : m_literal.indexIn(text, at);
        };
        for (qsizetype at = find(from); at >= 0; at = find(at + length))
            if (!onMatch({at, length}))
                return;
        return;
    }
    QRegularExpressionMatchIterator it = m_re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!onMatch({m.capturedStart(), m.capturedLength()}))
            return;
    }
}

SearchMatch TextSearch::findPrevious(QStringView text, qsizetype before) const
{
    if (!m_valid)
        return {};
    SearchMatch last;
    QRegularExpressionMatchIterator it = m_re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= before || m.capturedEnd() > before)
            break;
        last = {m.capturedStart(), m.capturedLength()};
    }
    return last;
}

QString TextSearch::replacementFor(QStringView text, const SearchMatch& match,
                                   const QString& replacement) const
{
    if (!m_regExp)
        return replacement;
    return expand(m_re.match(text, match.start, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption),
                  parseReplacement(replacement));
}

TextSearch::Replaced TextSearch::replaceAll(QStringView text, qsizetype from,
                                            const QString& replacement) const
{
    Replaced r;
    if (!m_valid || !replacementValid(replacement)) {
        r.text = text.toString();
        return r;
    }
    from = qBound(qsizetype(0), from, text.size());
    const QList<ReplacementPart> parts =
        m_regExp ? parseReplacement(replacement) : QList<ReplacementPart>{{replacement, -1}};
    const bool literal = parts.size() <= 1 && (parts.isEmpty() || parts[0].group < 0);
    r.text.reserve(text.size());
    r.text += text.left(from);
    qsizetype done = from;
    QRegularExpressionMatchIterator it = m_re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        r.text += text.mid(done, m.capturedStart() - done);
        r.text += literal ? (parts.isEmpty() ? QString() : parts[0].literal) : expand(m, parts);
        done = m.capturedEnd();
        ++r.count;
    }
    r.text += text.mid(done);
    return r;
}

QList<TextEdit> TextSearch::replacements(QStringView text, qsizetype from,
                                         const QString& replacement) const
{
    QList<TextEdit> out;
    if (!m_valid || !replacementValid(replacement))
        return out;
    from = qBound(qsizetype(0), from, text.size());
    // A word in its exact case is found without the regex engine, as findAll does; the
    // engine decides what a word in any case matches, as for every other find.
    if (m_useLiteral && m_literal.caseSensitivity() == Qt::CaseSensitive) {
        findAll(text, from, [&](const SearchMatch& m) {
            out.append({m.start, m.length, replacement});
            return true;
        });
        return out;
    }
    const QList<ReplacementPart> parts =
        m_regExp ? parseReplacement(replacement) : QList<ReplacementPart>{{replacement, -1}};
    const bool literal = parts.size() <= 1 && (parts.isEmpty() || parts[0].group < 0);
    const QString fixed = parts.isEmpty() ? QString() : parts[0].literal;
    QRegularExpressionMatchIterator it = m_re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.capturedStart(), m.capturedLength(), literal ? fixed : expand(m, parts)});
    }
    return out;
}

} // namespace Zun
