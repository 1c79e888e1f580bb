#include "search/core/textsearch.h"

#include <utility>

namespace Zun {

namespace {

// Options PCRE2 reads only at the very start of a pattern: "(*UCP)", "(*LF)",
// "(*LIMIT_MATCH=10)". A user's must stay in front of what the engine puts around the
// pattern; being after ours, a newline convention of the user's wins.
qsizetype leadingOptionsLength(const QString& pattern)
{
    static const QRegularExpression option(QStringLiteral(
        "\\(\\*(?:UTF|UCP|NOTEMPTY|NOTEMPTY_ATSTART|NO_AUTO_POSSESS|NO_DOTSTAR_ANCHOR|NO_JIT|"
        "NO_START_OPT|CR|LF|CRLF|ANYCRLF|ANY|NUL|BSR_ANYCRLF|BSR_UNICODE|"
        "LIMIT_(?:DEPTH|HEAP|MATCH|RECURSION)=\\d+)\\)"));
    qsizetype at = 0;
    for (;;) {
        const QRegularExpressionMatch m =
            option.match(pattern, at, QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return at;
        at = m.capturedEnd();
    }
}

// "\s" and "\n" of a pattern take a CR LF whole, as one line end: "\s" becomes
// "(?>\r\n|\s)" and "\n" any line break (CR LF, LF, CR), except right after "\r" (the user
// spelled out CR LF). Not inside character classes, where a class has no room for two
// characters, nor inside lookbehinds, which PCRE2 wants of one fixed length.
QString withWholeLineBreaks(QStringView p)
{
    QString out;
    out.reserve(p.size() + 32);
    QList<bool> groups; // open groups; true for a lookbehind
    int lookbehinds = 0;
    bool inClass = false, quoted = false, afterCr = false;
    qsizetype classStart = 0;
    static const QStringView behind[] = {u"?<=",
                                         u"?<!",
                                         u"*plb:",
                                         u"*nlb:",
                                         u"*naplb:",
                                         u"*positive_lookbehind:",
                                         u"*negative_lookbehind:",
                                         u"*non_atomic_positive_lookbehind:"};
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (quoted) { // \Q...\E
            out += c;
            if (c == u'\\' && i + 1 < p.size() && p[i + 1] == u'E') {
                out += u'E';
                ++i;
                quoted = false;
            }
            continue;
        }
        if (c == u'\\' && i + 1 < p.size()) {
            const QChar e = p[++i];
            const bool free = !inClass && lookbehinds == 0;
            if (e == u'Q') {
                quoted = true;
            } else if (free && e == u's') {
                out += QStringLiteral("(?>\\r\\n|\\s)");
                afterCr = false;
                continue;
            } else if (free && e == u'n' && !afterCr) {
                out += QStringLiteral("(?>\\r\\n|\\n|\\r)");
                continue;
            }
            afterCr = !inClass && e == u'r';
            out += c;
            out += e;
            continue;
        }
        afterCr = false;
        out += c;
        if (inClass) {
            if (c == u'[' && i + 1 < p.size() && p[i + 1] == u':') { // [:alpha:]
                const qsizetype close = p.indexOf(u":]", i + 2);
                if (close >= 0) {
                    out += p.mid(i + 1, close + 1 - i);
                    i = close + 1;
                }
            } else if (c == u']' && i > classStart) {
                inClass = false; // a ']' first in the class is one of its characters
            }
        } else if (c == u'[') {
            inClass = true;
            classStart = i + 1;
            if (classStart < p.size() && p[classStart] == u'^') {
                out += u'^';
                classStart = ++i + 1;
            }
        } else if (c == u'(') {
            const QStringView rest = p.mid(i + 1);
            if (rest.startsWith(u"?#")) { // a comment runs to the first ')'
                const qsizetype close = p.indexOf(u')', i + 1);
                const qsizetype end = close < 0 ? p.size() : close + 1;
                out += p.mid(i + 1, end - i - 1);
                i = end - 1;
                continue;
            }
            bool lookbehind = false;
            for (QStringView b : behind)
                lookbehind = lookbehind || rest.startsWith(b);
            groups.append(lookbehind);
            lookbehinds += lookbehind;
        } else if (c == u')' && !groups.isEmpty()) {
            lookbehinds -= groups.takeLast();
        }
    }
    return out;
}

// True between the CR and the LF of a line break: no match starts or ends there, so that
// a replacement never leaves half a line break behind.
inline bool insideLineBreak(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at] == u'\n' && text[at - 1] == u'\r';
}

} // namespace

TextSearch::TextSearch(const QString& pattern, const SearchOptions& options)
{
    if (pattern.isEmpty())
        return;
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    if (options.regExp && options.multiLine)
        flags |= QRegularExpression::MultilineOption;
    m_regExp = options.regExp;
    if (!options.regExp && !options.wholeWord) {
        m_literal =
            QStringMatcher(pattern, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        m_useLiteral = true;
    }
    // The user's pattern alone decides whether it is valid: what is put around it below
    // could close a group the user left open.
    const QString source = options.regExp ? pattern : QRegularExpression::escape(pattern);
    const QRegularExpression own(source, flags);
    if (!own.isValid()) {
        m_re = own;
        return;
    }
    // CR LF, LF and a lone CR are each one line end to "$", "^" and "." (ANYCRLF), and no
    // match ends inside a CR LF (the guard; forEachMatch sees to the starts). The engine
    // steps over a CR LF whole after an empty match under this convention.
    const qsizetype optionsLength = options.regExp ? leadingOptionsLength(pattern) : 0;
    const QString head = QStringLiteral("(*ANYCRLF)") + source.left(optionsLength);
    const QString body = source.mid(optionsLength);
    static const QString guard = QStringLiteral("(?!(?<=\\r)\\n)");
    const auto wrapped = [&](const QString& inner) {
        // "\E" closes a "\Q" the user left open; alone it is nothing.
        QString group = QStringLiteral("(?:") + inner + QStringLiteral("\\E)");
        if (options.wholeWord)
            group = QStringLiteral("(?<!\\w)") + group + QStringLiteral("(?!\\w)");
        return head + group + guard;
    };
    // A pattern that the additions do not suit (a "#" comment of extended mode runs to its
    // end) still gets the line ends; forEachMatch then drops what the guard would have
    // kept out.
    QStringList candidates;
    if (options.regExp)
        candidates << wrapped(withWholeLineBreaks(body));
    candidates << wrapped(body) << head + body;
    // Last, the user's pattern as it is: under ANYCRLF a lone CR in it ends an extended
    // mode comment that an LF would end otherwise.
    m_re = own;
    for (const QString& candidate : std::as_const(candidates)) {
        const QRegularExpression re(candidate, flags);
        if (re.isValid() && re.captureCount() == own.captureCount()) {
            m_re = re;
            break;
        }
    }
    m_valid = true;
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

namespace {

// Every match of `re` from `from` on, in order, until `onMatch` returns false. An empty
// match where the previous one ended is passed over (the end of a match, or `from` when
// `afterMatch`): "(.*)" on "ab" is one match, not "ab" and then the empty one after it,
// so that a line is replaced once and finding again moves on.
template <typename OnMatch>
void forEachMatch(const QRegularExpression& re, QStringView text, qsizetype from, bool afterMatch,
                  OnMatch&& onMatch)
{
    qsizetype lastEnd = afterMatch ? from : -1;
    QRegularExpressionMatchIterator it = re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart();
        const qsizetype end = m.capturedEnd();
        if (insideLineBreak(text, start)) {
            // The engine tries places in order: the next one that can hold a match is
            // after the LF. (A guard at the pattern's start would cost the engine its
            // anchoring and first-character scans.)
            it = re.globalMatch(text, start + 1);
            continue;
        }
        const bool repeated = start == end && start == lastEnd;
        lastEnd = end;
        if (repeated || insideLineBreak(text, end))
            continue;
        if (!onMatch(m))
            return;
    }
}

} // namespace

SearchMatch TextSearch::findNext(QStringView text, qsizetype from, bool afterMatch) const
{
    SearchMatch found;
    if (!m_valid || from > text.size())
        return found;
    forEachMatch(m_re, text, from, afterMatch, [&found](const QRegularExpressionMatch& m) {
        found = {m.capturedStart(), m.capturedLength()};
        return false;
    });
    return found;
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
    forEachMatch(m_re, text, from, false, [&onMatch](const QRegularExpressionMatch& m) {
        return onMatch({m.capturedStart(), m.capturedLength()});
    });
}

SearchMatch TextSearch::findPrevious(QStringView text, qsizetype before) const
{
    SearchMatch last;
    if (!m_valid)
        return last;
    // The matches a forward walk stops at, so that going back visits the same ones.
    forEachMatch(m_re, text, 0, false, [&](const QRegularExpressionMatch& m) {
        if (m.capturedStart() >= before || m.capturedEnd() > before)
            return false;
        last = {m.capturedStart(), m.capturedLength()};
        return true;
    });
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

void TextSearch::forEachReplacement(
    QStringView text, qsizetype from, const QString& replacement,
    const std::function<void(const SearchMatch&, const QString&)>& onMatch) const
{
    if (!m_valid || !replacementValid(replacement))
        return;
    from = qBound(qsizetype(0), from, text.size());
    const QList<ReplacementPart> parts =
        m_regExp ? parseReplacement(replacement) : QList<ReplacementPart>{{replacement, -1}};
    const bool literal = parts.size() <= 1 && (parts.isEmpty() || parts[0].group < 0);
    const QString fixed = parts.isEmpty() ? QString() : parts[0].literal;
    forEachMatch(m_re, text, from, false, [&](const QRegularExpressionMatch& m) {
        onMatch({m.capturedStart(), m.capturedLength()}, literal ? fixed : expand(m, parts));
        return true;
    });
}

TextSearch::Replaced TextSearch::replaceAll(QStringView text, qsizetype from,
                                            const QString& replacement) const
{
    Replaced r;
    from = qBound(qsizetype(0), from, text.size());
    r.text.reserve(text.size());
    r.text += text.left(from);
    qsizetype done = from;
    forEachReplacement(text, from, replacement, [&](const SearchMatch& m, const QString& with) {
        r.text += text.mid(done, m.start - done);
        r.text += with;
        done = m.end();
        ++r.count;
    });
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
    forEachReplacement(text, from, replacement, [&out](const SearchMatch& m, const QString& with) {
        out.append({m.start, m.length, with});
    });
    return out;
}

} // namespace Zun
