#include "search/core/textsearch.h"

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
}

bool TextSearch::replacementValid(const QString& replacement) const
{
    if (!m_valid)
        return false;
    if (!m_regExp)
        return true;
    const int groups = m_re.captureCount();
    for (qsizetype i = 0; i + 1 < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'$' && c != u'\\')
            continue;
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
        if (digits > 0 && n > groups)
            return false;
        if (digits == 0 && (replacement[i + 1] == c))
            ++i; // "$$" or "\\"
        else if (digits > 0)
            i = j - 1;
    }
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
                  replacement);
}

QString TextSearch::expand(const QRegularExpressionMatch& m, const QString& replacement)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if ((c != u'$' && c != u'\\') || i + 1 >= replacement.size()) {
            out += c;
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
            out += m.captured(n);
            i = j - 1;
        } else if (replacement[i + 1] == c) {
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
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
    const bool literal =
        !m_regExp || (!replacement.contains(u'$') && !replacement.contains(u'\\'));
    r.text.reserve(text.size());
    r.text += text.left(from);
    qsizetype done = from;
    QRegularExpressionMatchIterator it = m_re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        r.text += text.mid(done, m.capturedStart() - done);
        r.text += literal ? replacement : expand(m, replacement);
        done = m.capturedEnd();
        ++r.count;
    }
    r.text += text.mid(done);
    return r;
}

} // namespace Zun
