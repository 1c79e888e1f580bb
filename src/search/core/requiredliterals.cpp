/*
 * Reads a regular expression and works out byte strings that every match must contain, so that a
 * plain byte scan can rule out text before the engine runs. Reader parses the pattern recursively:
 * alternation() splits branches, sequence() walks atoms and their quantifiers, and group() and
 * characterClass() handle brackets. Each level returns an Info holding the best set of strings,
 * one of which every match holds, whether any of those strings must be matched case-blind, and
 * whether a match can span a line break. Any construct that is not understood fails the whole
 * parse, and requiredLiterals() then returns a default result. Otherwise it lowercases ASCII
 * letters when case-blind matching is needed.
 */
#include "search/core/requiredliterals.h"

#include <QSet>

#include <algorithm>
#include <cctype>
#include <optional>

namespace Zun {

qsizetype RequiredLiterals::shortest() const
{
    // The length of the shortest alternative, or 0 when there are none; {"abc","de"} gives 2.
    qsizetype n = alternatives.isEmpty() ? 0 : alternatives.first().size();
    for (const QByteArray& a : alternatives)
        n = std::min(n, a.size());
    return n;
}

namespace {

// More alternatives than this cost more to look for than the engine itself.
constexpr qsizetype kMaxAlternatives = 32;

// Options in force while reading: caseless comes from the caller or "(?i)", and dotAll from
// "(?s)", which lets "." match line breaks.
struct Flags {
    bool caseless = false;
    bool dotAll = false;
};

// What a piece of a pattern tells: the best set of strings every match of it holds, and
// whether its matches can hold a line break.
struct Info {
    // An empty required list means nothing is known. fold is set when some string must be compared
    // case-blind; lineLocal is cleared when a match may hold CR or LF.
    QList<QByteArray> required;
    bool fold = false;
    bool lineLocal = true;
};

// An empty set is never better. Otherwise the set whose shortest string is longer wins, and on a
// tie the one with fewer strings wins. So {"foo"} beats {"ab","cd"} (3 > 2), and {"ab"} beats
// {"ab","xy"}.
bool better(const QList<QByteArray>& a, const QList<QByteArray>& b)
{
    if (b.isEmpty())
        return !a.isEmpty();
    if (a.isEmpty())
        return false;
    const auto shortest = [](const QList<QByteArray>& s) {
        qsizetype n = s.first().size();
        for (const QByteArray& x : s)
            n = std::min(n, x.size());
        return n;
    };
    const qsizetype la = shortest(a), lb = shortest(b);
    if (la != lb)
        return la > lb;
    return a.size() < b.size();
}

class Reader {
public:
    explicit Reader(QStringView pattern) : m_p(pattern) {}

    // The whole pattern must be consumed: a stray ")" stops alternation() early, leaving m_i short
    // of the end, and the result is nullopt.
    std::optional<Info> read(bool caseless)
    {
        Flags flags{caseless, false};
        Info info = alternation(flags);
        if (m_failed || m_i != m_p.size())
            return std::nullopt;
        return info;
    }

private:
    // Char is one code point, Group a bracketed subpattern with its own Info, Other something
    // matching unknown text, and ZeroWidth something that consumes nothing.
    enum class Kind { Char, Group, Other, ZeroWidth };
    struct Atom {
        Kind kind = Kind::Other;
        char32_t ch = 0;
        bool caseless = false;
        bool lineLocal = true;
        Info group;
    };

    bool atEnd() const { return m_i >= m_p.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this gives a null QChar, so callers can compare it without checking bounds
        // first.
        return m_i + ahead < m_p.size() ? m_p[m_i + ahead] : QChar();
    }
    bool startsWith(QStringView s) const { return m_p.mid(m_i).startsWith(s); }
    void fail() { m_failed = true; }

    char32_t takeCodePoint()
    {
        // A surrogate pair is joined into one code point; a lone surrogate is returned as it is.
        const QChar c = m_p[m_i++];
        if (c.isHighSurrogate() && !atEnd() && m_p[m_i].isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_p[m_i++]);
        return c.unicode();
    }

    // A branch with no required string can match without any of the others' strings, so the union
    // is dropped then. "foo|bar" gives {"foo","bar"}, but "foo|b*" gives nothing.
    Info alternation(Flags& flags)
    {
        Info out;
        QSet<QByteArray> seen;
        bool anyMissing = false;
        for (;;) {
            const Info branch = sequence(flags);
            if (m_failed)
                return {};
            // The whole alternation is line-local only if every branch is.
            out.lineLocal = out.lineLocal && branch.lineLocal;
            if (branch.required.isEmpty()) {
                anyMissing = true;
            } else {
                out.fold = out.fold || branch.fold;
                for (const QByteArray& s : branch.required)
                    if (!seen.contains(s)) {
                        seen.insert(s);
                        out.required << s;
                    }
            }
            if (atEnd() || peek() != u'|')
                break;
            ++m_i;
        }
        // More than 32 distinct strings is also dropped, along with fold, leaving nothing
        // required.
        if (anyMissing || out.required.size() > kMaxAlternatives) {
            out.required.clear();
            out.fold = false;
        }
        return out;
    }

    // Consecutive mandatory literal characters build a run. Each closed run, and each mandatory
    // group's set, is offered as a candidate, and the best one is kept. For "ab+cd", the run
    // closes after "ab" because the "b" repeats, then "cd" forms; the two tie on length and count,
    // so "ab" stays.
    Info sequence(Flags& flags)
    {
        Info best;
        bool lineLocal = true;
        QByteArray run;
        bool runFold = false;
        // A new set replaces the best one when it is strictly better, or when the best is
        // case-blind and the new one is exact and no worse.
        const auto offer = [&](const QList<QByteArray>& set, bool fold) {
            // A set that must be matched case-blind is worth a little less than an exact one.
            if (better(set, best.required) ||
                (!set.isEmpty() && best.fold && !fold && !better(best.required, set))) {
                best.required = set;
                best.fold = fold;
            }
        };
        const auto closeRun = [&] {
            if (!run.isEmpty())
                offer({run}, runFold);
            run.clear();
            runFold = false;
        };
        while (!atEnd() && !m_failed) {
            // Any "\E" is skipped before each atom, so text after it is read as pattern again.
            skipQuoteEnds();
            if (atEnd())
                break;
            const QChar c = peek();
            // Inside "\Q…\E", "|" and ")" are plain characters and do not end the branch.
            if (!m_quoted && (c == u'|' || c == u')'))
                break;
            Atom atom = readAtom(flags);
            if (m_failed)
                return {};
            if (atom.kind == Kind::ZeroWidth) {
                // Consumes nothing, so the letters on either side stay neighbours; a
                // quantifier after it changes nothing of that.
                skipQuantifier();
                continue;
            }
            const auto [min, max] = quantifier();
            if (m_failed)
                return {};
            lineLocal = lineLocal && atom.lineLocal;
            if (atom.kind == Kind::Char && literalSafe(atom)) {
                // An optional character ends the run. "ab?c" offers "a" when the "b" is reached,
                // then starts a new run at "c".
                if (min == 0) {
                    closeRun();
                    continue;
                }
                appendUtf8(run, atom.ch);
                // Only a case-blind ASCII letter makes the run case-blind; digits and punctuation
                // compare the same either way.
                runFold = runFold || (atom.caseless && atom.ch < 0x80 && isAsciiLetter(atom.ch));
                // A repeated character is kept once and then ends the run, since whatever follows
                // may not be its direct neighbour: "xa+y" gives "xa" and "y".
                if (max != 1)
                    closeRun();
                continue;
            }
            closeRun();
            // An optional group contributes nothing; a mandatory group's set is a candidate of its
            // own and never joins a run.
            if (atom.kind == Kind::Group && min > 0)
                offer(atom.group.required, atom.group.fold);
        }
        closeRun();
        best.lineLocal = lineLocal;
        return best;
    }

    // OR-ing 0x20 lowers an ASCII capital letter, so one range test covers both cases; "@" (0x40)
    // becomes 0x60, which falls outside the range.
    static bool isAsciiLetter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

    // A character the byte scan can look for as it is (or, case-blind, with its ASCII case
    // folded). "K" and "S" match the Kelvin sign and the long s case-blind, which are not
    // ASCII; letters with case beyond ASCII fold in ways the scan does not know.
    static bool literalSafe(const Atom& a)
    {
        // CR and LF are never taken into a literal, even when written out plainly.
        if (a.ch == '\n' || a.ch == '\r')
            return false;
        if (!a.caseless)
            return true;
        if (a.ch < 0x80)
            return (a.ch | 0x20) != 'k' && (a.ch | 0x20) != 's';
        const char32_t c = a.ch;
        const QChar::Category cat = QChar::category(c);
        // Letter_Other covers letters without case, which compare the same case-blind, so they are
        // taken as they are.
        if (cat == QChar::Letter_Other)
            return true;
        return !QChar::isLetter(c) && QChar::toLower(c) == c && QChar::toUpper(c) == c &&
               QChar::toCaseFolded(c) == c && QChar::toTitleCase(c) == c;
    }

    static void appendUtf8(QByteArray& out, char32_t c)
    {
        // Literals are built as UTF-8, so "é" adds two bytes to the run.
        out += QString::fromUcs4(&c, 1).toUtf8();
    }

    // The quantifier after an atom, as (min, max); max -1 is unbounded. (1, 1) without one.
    std::pair<int, int> quantifier()
    {
        // Reading "{" may fail the parse (for example "{,3}"), which callers check through
        // m_failed.
        std::pair<int, int> q{1, 1};
        skipQuoteEnds(); // "\Qab\E?" repeats the "b"
        if (atEnd() || m_quoted)
            return q;
        const QChar c = peek();
        if (c == u'*')
            q = {0, -1};
        else if (c == u'+')
            q = {1, -1};
        else if (c == u'?')
            q = {0, 1};
        else if (c == u'{') {
            // braceQuantifier() returning false without failing means the "{" is left for
            // readAtom() to take as a character.
            if (!braceQuantifier(q))
                return {1, 1}; // a "{" that quantifies nothing is a character of its own
        } else
            return q;
        // braceQuantifier() has already moved m_i past the "}", so only the one-character
        // quantifiers step here.
        if (c != u'{')
            ++m_i;
        if (!atEnd() && (peek() == u'?' || peek() == u'+'))
            ++m_i; // lazy or possessive: the same characters
        // Two quantifiers in a row ("a**") is a pattern the engine refuses.
        if (!atEnd() && (peek() == u'*' || peek() == u'+' || peek() == u'?'))
            fail();
        return q;
    }

    // Used after zero-width atoms, where the repeat count carries no meaning but must still be
    // consumed and checked.
    void skipQuantifier() { (void)quantifier(); }

    // "\E" ends quoted text, and is nothing outside it.
    void skipQuoteEnds()
    {
        // A run of "\E\E" is consumed entirely; "\E" outside quoting also just clears the flag.
        while (startsWith(u"\\E")) {
            m_i += 2;
            m_quoted = false;
        }
    }

    // "{n}", "{n,}", "{n,m}". Anything else that starts like a count ("{,3}", "{ 1}") is read
    // differently by different releases of the engine: no literal for such a pattern.
    bool braceQuantifier(std::pair<int, int>& q)
    {
        qsizetype j = m_i + 1;
        const auto number = [&](int& n) {
            const qsizetype from = j;
            n = 0;
            while (j < m_p.size() && m_p[j].isDigit() && m_p[j].unicode() < 0x80) {
                // Counts are capped at 1<<20 (1048576), so "{99999999}" reads as that cap rather
                // than overflowing int.
                n = std::min(n * 10 + (m_p[j].unicode() - '0'), 1 << 20);
                ++j;
            }
            return j > from;
        };
        int lo = 0, hi = 0;
        if (number(lo)) {
            if (j < m_p.size() && m_p[j] == u'}') {
                q = {lo, lo};
                m_i = j + 1;
                return true;
            }
            if (j < m_p.size() && m_p[j] == u',') {
                ++j;
                if (j < m_p.size() && m_p[j] == u'}') {
                    q = {lo, -1};
                    m_i = j + 1;
                    return true;
                }
                if (number(hi) && j < m_p.size() && m_p[j] == u'}') {
                    q = {lo, hi};
                    m_i = j + 1;
                    return true;
                }
            }
            // Digits followed by anything but "}", ",}" or ",n}", as in "{3" or "{3,x}", fail the
            // parse.
            fail();
            return false;
        }
        const QChar next = m_i + 1 < m_p.size() ? m_p[m_i + 1] : QChar();
        // "{a}" returns false without failing, so the "{" becomes a character; "{,3}" and "{ 1}"
        // fail.
        if (next == u',' || next == u' ')
            fail();
        return false;
    }

    // Builds an Atom that matches unknown text, with the given line-locality.
    Atom other(bool lineLocal)
    {
        Atom a;
        a.kind = Kind::Other;
        a.lineLocal = lineLocal;
        return a;
    }
    // Builds an Atom that consumes nothing and has no line-locality of its own.
    Atom zeroWidth()
    {
        Atom a;
        a.kind = Kind::ZeroWidth;
        return a;
    }
    // Builds a character Atom under the current flags; a CR or LF character is marked as not
    // line-local.
    Atom character(char32_t c, const Flags& flags)
    {
        Atom a;
        a.kind = Kind::Char;
        a.ch = c;
        a.caseless = flags.caseless;
        a.lineLocal = c != '\n' && c != '\r';
        return a;
    }

    Atom readAtom(Flags& flags)
    {
        // Between "\Q" and "\E", every code point is a literal character, escapes and brackets
        // included.
        if (m_quoted)
            return character(takeCodePoint(), flags);
        const QChar c = peek();
        switch (c.unicode()) {
        case '\\':
            return escape(flags);
        case '(':
            return group(flags);
        case '[':
            return characterClass();
        case '.':
            ++m_i;
            // "." can match a line break only under dotAll, so it is line-local otherwise.
            return other(!flags.dotAll);
        case '^':
        case '$':
            ++m_i;
            return zeroWidth();
        case '*':
        case '+':
        case '?':
            fail(); // nothing to repeat
            return {};
        // A valid count at the start of an atom, like "{2}", has nothing to repeat and fails;
        // otherwise the "{" is a plain character.
        case '{': {
            std::pair<int, int> q;
            if (braceQuantifier(q))
                fail(); // a count with nothing before it
            if (m_failed)
                return {};
            ++m_i;
            return character('{', flags);
        }
        default:
            return character(takeCodePoint(), flags);
        }
    }

    // The code of "\x{…}" or "\xhh" after the "x" ("\x" alone is NUL); false, the parse
    // failed, for a brace form that does not close or holds no code point.
    bool readHexEscape(char32_t& code)
    {
        qsizetype j = m_i;
        if (peek() == u'{') {
            ++j;
            if (!readHex(j, 8, code) || j >= m_p.size() || m_p[j] != u'}') {
                fail();
                return false;
            }
            m_i = j + 1;
            return true;
        }
        // Without hex digits nothing is consumed and the code is NUL: "\xZ" gives 0 and leaves "Z"
        // as the next atom, while "\x41" gives 0x41.
        if (!readHex(j, 2, code))
            code = 0;
        m_i = j;
        return true;
    }

    bool readHex(qsizetype& j, int maxDigits, char32_t& out)
    {
        out = 0;
        int n = 0;
        while (j < m_p.size() && n < maxDigits) {
            const char ch = char(m_p[j].unicode());
            if (m_p[j].unicode() >= 0x80 || !std::isxdigit(uchar(ch)))
                break;
            // Hex digits are converted by hand: "b" becomes ('b' | 0x20) - 'a' + 10 = 11.
            out = out * 16 + char32_t(std::isdigit(uchar(ch)) ? ch - '0' : (ch | 0x20) - 'a' + 10);
            // A value beyond the last Unicode code point, 0x10FFFF, stops the read as a failure.
            if (out > 0x10FFFF)
                return false;
            ++j;
            ++n;
        }
        return n > 0;
    }

    // Skips a name or number in braces or angle brackets ("{...}", "<...>", "'...'"), as
    // group references write them.
    void skipReference()
    {
        if (atEnd())
            return;
        const QChar open = peek();
        const QChar close = open == u'{'    ? u'}'
                            : open == u'<'  ? u'>'
                            : open == u'\'' ? u'\''
                                            : QChar();
        if (close.isNull()) {
            // Without a bracket, a number with an optional sign is skipped, as in "\g-1" or "\g2".
            while (!atEnd() && (peek().isDigit() || peek() == u'-' || peek() == u'+'))
                ++m_i;
            return;
        }
        const qsizetype end = m_p.indexOf(close, m_i + 1);
        if (end < 0) {
            fail();
            return;
        }
        m_i = end + 1;
    }

    Atom escape(const Flags& flags)
    {
        ++m_i; // the backslash
        if (atEnd()) {
            fail();
            return {};
        }
        const QChar e = m_p[m_i];
        // An escaped non-ASCII character, or escaped punctuation, stands for itself: "\." is a
        // dot.
        if (e.unicode() >= 0x80 || !e.isLetterOrNumber()) {
            return character(takeCodePoint(), flags); // "\." and the like: the character
        }
        ++m_i;
        switch (e.unicode()) {
        case 'Q':
            m_quoted = true;
            return zeroWidth();
        case 'E':
            return zeroWidth();
        case 'a':
            return character(0x07, flags);
        case 'e':
            return character(0x1B, flags);
        case 'f':
            return character(0x0C, flags);
        case 't':
            return character(0x09, flags);
        case 'n':
        case 'r':
        case 'v':
        case 'R':
        case 's':
        case 'D':
        case 'W':
        case 'H':
        case 'X':
            // Each of these can match CR or LF (for example "\s" or "\D"), so they are not
            // line-local.
            return other(false);
        case 'd':
        case 'w':
        case 'S':
        case 'h':
        case 'V':
            // None of these can match CR or LF, so they stay line-local.
            return other(true);
        case 'N':
            if (peek() == u'{') { // a character by its code: not read here
                fail();
                return {};
            }
            return other(true);
        case 'p':
        case 'P':
            if (peek() == u'{') {
                skipReference();
            } else if (!atEnd()) {
                ++m_i;
            }
            // A property such as "\p{…}" may take in line breaks, so it is treated as not
            // line-local.
            return other(false);
        case 'b':
        case 'B':
        case 'A':
        case 'z':
        case 'Z':
            return zeroWidth();
        case 'x': {
            char32_t code = 0;
            if (!readHexEscape(code))
                return {};
            // Code points in the surrogate range cannot be matched as characters, so they fail the
            // parse.
            if (code >= 0xD800 && code <= 0xDFFF) {
                fail();
                return {};
            }
            return character(code, flags);
        }
        case 'g':
        case 'k':
            skipReference();
            return other(false);
        case '0': {
            // Octal: up to two more digits.
            char32_t code = 0;
            // "\012" reads two more digits: 1*8+2 = 10, a line feed, which character() marks as
            // not line-local.
            for (int n = 0; n < 2 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++n)
                code = code * 8 + (m_p[m_i++].unicode() - '0');
            return character(code, flags);
        }
        default:
            // Leading digits 1–9 are read without telling a back reference from an octal code,
            // since neither gives a literal.
            if (e.isDigit()) { // a back reference, or an octal code: either way no literal
                while (!atEnd() && peek().isDigit())
                    ++m_i;
                return other(false);
            }
            // "\G", "\K", "\C", "\c", "\o", "\u" and the rest: what they do depends on where
            // a search starts, on the width of the engine's code units, or is not read here.
            fail();
            return {};
        }
    }

    // A class is never a literal; reading it only decides whether the class can match a line
    // break, and a negated class always can.
    Atom characterClass()
    {
        ++m_i; // "["
        bool lineLocal = true;
        if (!atEnd() && peek() == u'^') {
            lineLocal = false;
            ++m_i;
        }
        static const QStringView posixSafe[] = {u"alpha",  u"alnum", u"digit", u"upper", u"lower",
                                                u"xdigit", u"word",  u"punct", u"graph"};
        bool first = true;
        char32_t previous = 0;
        bool havePrevious = false;
        while (!atEnd()) {
            const QChar c = peek();
            // A "]" as the first member is a plain character, as in "[]a]".
            if (c == u']' && !first) {
                ++m_i;
                return other(lineLocal);
            }
            first = false;
            if (c == u'[' && peek(1) == u':') {
                const qsizetype close = m_p.indexOf(u":]", m_i + 2);
                if (close < 0) {
                    fail();
                    return {};
                }
                QStringView name = m_p.mid(m_i + 2, close - m_i - 2);
                // POSIX classes outside the list, and negated ones, may include line breaks.
                if (name.startsWith(u'^'))
                    lineLocal = false;
                else if (std::find(std::begin(posixSafe), std::end(posixSafe), name) ==
                         std::end(posixSafe))
                    lineLocal = false;
                m_i = close + 2;
                // A class such as "[:alpha:]" cannot start a range, so no previous character is
                // kept for a following "-".
                havePrevious = false;
                continue;
            }
            if (c == u'\\') {
                ++m_i;
                if (atEnd()) {
                    fail();
                    return {};
                }
                const QChar e = m_p[m_i];
                if (e.unicode() >= 0x80 || !e.isLetterOrNumber()) {
                    previous = takeCodePoint();
                    havePrevious = true;
                    if (previous == '\n' || previous == '\r')
                        lineLocal = false;
                    continue;
                }
                ++m_i;
                havePrevious = false;
                switch (e.unicode()) {
                case 'd':
                case 'w':
                case 'S':
                case 'h':
                case 'V':
                case 'N':
                    break;
                case 't':
                case 'a':
                case 'e':
                case 'f':
                case 'b': // a backspace in a class
                    break;
                case 'p':
                case 'P':
                    if (peek() == u'{')
                        skipReference();
                    else if (!atEnd())
                        ++m_i;
                    lineLocal = false;
                    break;
                case 'x': {
                    char32_t code = 0;
                    if (!readHexEscape(code))
                        return {};
                    previous = code;
                    havePrevious = true;
                    if (code == '\n' || code == '\r')
                        lineLocal = false;
                    break;
                }
                case 'n':
                case 'r':
                case 's':
                case 'v':
                case 'D':
                case 'W':
                case 'H':
                case 'R':
                case 'X':
                    lineLocal = false;
                    break;
                default:
                    // Octal codes, "\Q" inside a class and the rest: not read here.
                    fail();
                    return {};
                }
                continue;
            }
            // A "-" after a single character, with something after it other than "]", forms a
            // range; otherwise the "-" is a plain character.
            if (c == u'-' && havePrevious && peek(1) != u']' && m_i + 1 < m_p.size()) {
                ++m_i;
                char32_t high;
                if (peek() == u'\\') {
                    // A range to an escape: only "\xhh" and plain characters are read.
                    if (peek(1) == u'x') {
                        m_i += 2;
                        qsizetype j = m_i;
                        if (peek() == u'{') {
                            ++j;
                            if (!readHex(j, 8, high) || j >= m_p.size() || m_p[j] != u'}') {
                                fail();
                                return {};
                            }
                            m_i = j + 1;
                        } else {
                            // With no hex digits, readHex() leaves high at 0, so the range ends at
                            // NUL.
                            readHex(j, 2, high);
                            m_i = j;
                        }
                    } else if (peek(1).unicode() < 0x80 && !peek(1).isLetterOrNumber() &&
                               !peek(1).isNull()) {
                        ++m_i;
                        high = takeCodePoint();
                    } else {
                        fail();
                        return {};
                    }
                } else if (c == u'[' && peek(1) == u':') {
                    fail();
                    return {};
                } else {
                    high = takeCodePoint();
                }
                // A range is not line-local whenever it starts at or below CR (13) and ends at or
                // above LF (10). "[\x00-\x7f]" fails that test, while "[a-z]" starts at 97 and
                // passes.
                if (previous <= '\r' && high >= '\n')
                    lineLocal = false;
                havePrevious = false;
                continue;
            }
            previous = takeCodePoint();
            havePrevious = true;
            if (previous == '\n' || previous == '\r')
                lineLocal = false;
        }
        // Falling off the end means the class never closed, which fails the parse.
        fail(); // no closing "]"
        return {};
    }

    // Option letters "imnsxJU" after "(?", with "-" and "^"; false for anything else.
    bool readFlags(Flags& flags)
    {
        // Letters after "-" switch options off, and "^" resets to the defaults: "(?i-s)" sets
        // caseless and clears dotAll.
        bool on = true;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u')' || c == u':')
                return true;
            switch (c.unicode()) {
            case '-':
                on = false;
                break;
            case '^':
                flags = Flags{};
                break;
            case 'i':
                flags.caseless = on;
                break;
            case 's':
                flags.dotAll = on;
                break;
            case 'm':
            case 'n':
            case 'J':
            case 'U':
                break;
            // Any letter not listed above makes readFlags() return false, which fails the whole
            // parse.
            default: // "x" (blanks and comments change meaning) and the rest
                return false;
            }
            ++m_i;
        }
        return false;
    }

    Atom group(Flags& flags)
    {
        // Verbs are refused, since they can end or change a match in ways a literal cannot follow.
        ++m_i;                // "("
        if (peek() == u'*') { // verbs: "(*ACCEPT)" ends a match before what follows
            fail();
            return {};
        }
        // Options set inside the group stay inside it; only a bare "(?i)" writes back into the
        // caller's flags.
        Flags inner = flags;
        bool lookaround = false;
        if (peek() == u'?') {
            ++m_i;
            const QChar c = peek();
            // A comment group is skipped up to its first ")" and consumes nothing.
            if (c == u'#') {
                const qsizetype close = m_p.indexOf(u')', m_i);
                if (close < 0) {
                    fail();
                    return {};
                }
                m_i = close + 1;
                return zeroWidth();
            }
            // Non-capturing, branch-reset and atomic groups are read like plain groups.
            if (c == u':' || c == u'|' || c == u'>') {
                ++m_i;
            } else if (c == u'=' || c == u'!') {
                ++m_i;
                // A lookaround's body is still parsed so that bad syntax fails, but the group then
                // counts as zero-width and contributes no strings.
                lookaround = true;
            } else if (c == u'<' && (peek(1) == u'=' || peek(1) == u'!')) {
                m_i += 2;
                lookaround = true;
            } else if (c == u'<' || c == u'\'' || (c == u'P' && peek(1) == u'<')) {
                const QChar close = c == u'\'' ? u'\'' : u'>';
                const qsizetype end = m_p.indexOf(close, m_i + (c == u'P' ? 2 : 1));
                if (end < 0) {
                    fail();
                    return {};
                }
                m_i = end + 1;
            } else if (c == u'P' || c == u'&' || c == u'R' || c.isDigit() || c == u'+' ||
                       (c == u'-' && peek(1).isDigit())) {
                // Back references and calls by name or number: they match whatever the
                // group they name does.
                const qsizetype close = m_p.indexOf(u')', m_i);
                if (close < 0) {
                    fail();
                    return {};
                }
                m_i = close + 1;
                return other(false);
            } else {
                if (!readFlags(inner)) {
                    fail();
                    return {};
                }
                // The flags are shared by reference through sequence() and alternation(), so in
                // "a(?i)b|c" the "c" is case-blind too.
                if (peek() == u')') { // "(?i)": the rest of the enclosing group
                    ++m_i;
                    flags = inner;
                    return zeroWidth();
                }
                ++m_i; // ":"
            }
        }
        Info info = alternation(inner);
        if (m_failed)
            return {};
        // A group that runs to the end without its ")" fails the parse.
        if (atEnd() || peek() != u')') {
            fail();
            return {};
        }
        ++m_i;
        if (lookaround)
            return zeroWidth();
        Atom a;
        a.kind = Kind::Group;
        a.group = std::move(info);
        a.lineLocal = a.group.lineLocal;
        return a;
    }

    QStringView m_p;
    qsizetype m_i = 0;
    bool m_failed = false;
    bool m_quoted = false;
};

} // namespace

// On a failed parse the default result is returned, with no alternatives to scan for.
RequiredLiterals requiredLiterals(const QString& pattern, bool caseless)
{
    RequiredLiterals out;
    Reader reader(pattern);
    const std::optional<Info> info = reader.read(caseless);
    if (!info)
        return out;
    out.lineLocal = info->lineLocal;
    // An empty string among the alternatives would require nothing, so all of them are dropped
    // while lineLocal is kept.
    for (const QByteArray& s : info->required)
        if (s.isEmpty())
            return out;
    out.alternatives = info->required;
    out.foldCase = info->fold;
    // When folding, ASCII capitals are lowered so the scan can compare case-blind: "Foo" becomes
    // "foo". Bytes of multi-byte UTF-8 characters are left as they are.
    if (out.foldCase)
        for (QByteArray& s : out.alternatives)
            for (char& c : s)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
    return out;
}

} // namespace Zun
