#include "editor/core/scanner.h"

#include "editor/core/wordtable_p.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace Zun {

namespace {

// What the first byte of a token starts; the table is rebuilt from the comment styles and
// the string delimiter, so scanning never tests the configuration per byte.
enum Rule : quint8 {
    EndOfLine, // NUL
    SpaceRun,
    LineFeed,
    CarriageReturn,
    Ident,
    Digits,
    Quoted,
    Slash,
    AnsiParen,   // "(" with (* *) comments
    BraceOpen,   // "{" with { } comments
    LineComment, // ";", apostrophe or "#" where the style makes them comments
    HashDigits,  // "#" without preprocessor lines
    Directive,   // "#" with preprocessor lines
    Bang,        // "!" with HTML comments
    Dollar,
    OneSymbol,
    OtherRun,
};

constexpr std::array<bool, 256> kIdentChar = [] {
    std::array<bool, 256> t{};
    for (unsigned char c :
         std::string_view("_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-?!"))
        t[c] = true;
    return t;
}();

constexpr std::array<bool, 256> kHexDigit = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("0123456789abcdefABCDEF"))
        t[c] = true;
    return t;
}();

constexpr bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// First index of the two-byte `a b` in [from, end), or -1.
int findPair(const unsigned char* s, int from, int end, unsigned char a, unsigned char b)
{
    while (from + 1 < end) {
        const void* hit = std::memchr(s + from, a, end - from - 1);
        if (!hit)
            return -1;
        const int i = static_cast<int>(static_cast<const unsigned char*>(hit) - s);
        if (s[i + 1] == b)
            return i;
        from = i + 1;
    }
    return -1;
}

int findByte(const unsigned char* s, int from, int end, unsigned char a)
{
    if (from >= end)
        return -1;
    const void* hit = std::memchr(s + from, a, end - from);
    return hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - s) : -1;
}

// "-->" from `from`; returns the index of its first "-".
int findHtmlClose(const unsigned char* s, int from, int end)
{
    for (int i = findPair(s, from, end, '-', '-'); i >= 0; i = findPair(s, i + 1, end, '-', '-'))
        if (i + 2 < end && s[i + 2] == '>')
            return i;
    return -1;
}

} // namespace

QLatin1String attributeName(Attribute attribute)
{
    switch (attribute) {
    case Attribute::Comment:
        return QLatin1String("Comment");
    case Attribute::Identifier:
        return QLatin1String("Identifier");
    case Attribute::ReservedWord:
        return QLatin1String("Reserved word");
    case Attribute::Constant:
        return QLatin1String("jan_constant");
    case Attribute::Object:
        return QLatin1String("jan_object");
    case Attribute::Number:
        return QLatin1String("Number");
    case Attribute::Space:
        return QLatin1String("Space");
    case Attribute::String:
        return QLatin1String("String");
    case Attribute::Symbol:
        return QLatin1String("Symbol");
    case Attribute::Preprocessor:
        return QLatin1String("Preprocessor");
    }
    return QLatin1String();
}

Scanner::Scanner()
{
    rebuildDispatch();
}

void Scanner::setComments(CommentStyles styles)
{
    m_comments = styles;
    rebuildDispatch();
}

void Scanner::setStringDelim(StringDelim delim)
{
    if (delim == m_delim)
        return;
    m_delim = delim;
    rebuildDispatch();
}

void Scanner::setKeyWords(const QStringList& words)
{
    m_keyWords = Internal::normalizedWords(words);
    rebuildWords();
}

void Scanner::setConstants(const QStringList& words)
{
    m_constants = Internal::normalizedWords(words);
    rebuildWords();
}

void Scanner::setObjects(const QStringList& words)
{
    m_objects = Internal::normalizedWords(words);
    rebuildWords();
}

void Scanner::setConfig(const ScannerConfig& config)
{
    m_comments = config.comments;
    m_delim = config.stringDelim;
    rebuildDispatch();
    m_keyWords = Internal::normalizedWords(config.keyWords);
    m_constants = Internal::normalizedWords(config.constants);
    m_objects = Internal::normalizedWords(config.objects);
    rebuildWords();
}

ScannerConfig Scanner::config() const
{
    return {m_comments, m_delim, m_keyWords, m_constants, m_objects};
}

void Scanner::rebuildWords()
{
    if (m_keyWords.isEmpty() && m_constants.isEmpty() && m_objects.isEmpty())
        m_words.reset();
    else
        m_words = std::make_shared<const Internal::WordTable>(m_keyWords, m_constants, m_objects);
}

void Scanner::rebuildDispatch()
{
    auto& t = m_dispatch;
    for (int c = 0; c < 256; ++c) {
        if (c == 0)
            t[c] = EndOfLine;
        else if (c <= 32)
            t[c] = SpaceRun;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            t[c] = Ident;
        else if (isDigit(static_cast<unsigned char>(c)))
            t[c] = Digits;
        else
            t[c] = OtherRun;
    }
    const auto has = [this](CommentStyle s) { return m_comments.testFlag(s); };
    t['\n'] = LineFeed;
    t['\r'] = CarriageReturn;
    t['/'] = Slash;
    t['('] = has(CommentStyle::Ansi) ? AnsiParen : OneSymbol;
    t[')'] = OneSymbol;
    t['{'] = has(CommentStyle::Pas) ? BraceOpen : OneSymbol;
    t['}'] = OneSymbol;
    t[';'] = has(CommentStyle::Asm) || has(CommentStyle::Bas) ? LineComment : OneSymbol;
    // The apostrophe comment also makes the double quote the delimiter; the delimiter is
    // already the double quote whenever the apostrophe reaches this rule, so nothing changes.
    t['\''] = has(CommentStyle::VB) ? LineComment : OtherRun;
    t['#'] = has(CommentStyle::Sql) ? LineComment : detectPreprocessor() ? Directive : HashDigits;
    t['!'] = has(CommentStyle::Html) ? Bang : OneSymbol;
    t['$'] = Dollar;
    t['.'] = OneSymbol;
    // Last: the delimiter wins over any comment rule for the same character.
    t[m_delim == StringDelim::DoubleQuote ? '"' : '\''] = Quoted;
}

LineCursor::LineCursor(const Scanner& scanner, QByteArrayView line, RangeState start)
    : m_scanner(scanner), m_data(reinterpret_cast<const unsigned char*>(line.data())),
      m_length(static_cast<int>(line.size())), m_state(start)
{
    Q_ASSERT(line.size() <= std::numeric_limits<int>::max());
    int end = m_length;
    while (end > 0 && (m_data[end - 1] == '\n' || m_data[end - 1] == '\r'))
        --end;
    // Rules that run "to the end of the line" stop at a NUL as at the line break.
    if (const void* nul = end > 0 ? std::memchr(m_data, 0, size_t(end)) : nullptr)
        end = static_cast<int>(static_cast<const unsigned char*>(nul) - m_data);
    m_contentEnd = end;
    // An empty line ends a continued preprocessor line: no backslash can precede its end.
    if (m_state == RangeState::Preprocessor && m_contentEnd == 0)
        m_state = RangeState::None;
}

// Returned by value, in registers: a token written field by field into memory and read back
// whole costs a store-forwarding stall each time (once a third of the scan time).
[[gnu::always_inline]] inline Token LineCursor::step()
{
    const int p = m_pos;
    const unsigned char* s = m_data;
    const int end = m_contentEnd;
    TokenKind kind = TokenKind::Other;
    int q = p + 1; // end of the token

    // A range state is only ever pending at the start of a line: every token that leaves one
    // set runs to the end of the line's content.
    if (m_state != RangeState::None && p < end) {
        int close;
        q = end;
        kind = TokenKind::Comment;
        switch (m_state) {
        case RangeState::AnsiComment:
            close = findPair(s, p, end, '*', ')');
            if (close >= 0)
                q = close + 2;
            break;
        case RangeState::PasComment:
            close = findByte(s, p, end, '}');
            if (close >= 0)
                q = close + 1;
            break;
        case RangeState::CComment:
            close = findPair(s, p, end, '*', '/');
            if (close >= 0)
                q = close + 2;
            break;
        case RangeState::HtmlComment:
            // The closing ">" is left for the next token.
            close = findHtmlClose(s, p, end);
            if (close >= 0)
                q = close + 2;
            break;
        default:
            kind = TokenKind::Preprocessor;
            close = s[end - 1] == '\\' ? -1 : end;
            break;
        }
        if (close >= 0)
            m_state = RangeState::None;
        m_pos = q;
        return {p, q - p, kind};
    }

    const auto& dispatch = m_scanner.m_dispatch;
    const unsigned char c = s[p];
    switch (dispatch[c]) {
    case EndOfLine:
        q = m_length;
        kind = TokenKind::Null;
        break;
    case SpaceRun:
        q = p + 1;
        while (q < m_length && dispatch[s[q]] == SpaceRun)
            ++q;
        kind = TokenKind::Space;
        break;
    case LineFeed:
        q = p + 1;
        kind = TokenKind::Space;
        break;
    case CarriageReturn:
        q = p + 1 < m_length && s[p + 1] == '\n' ? p + 2 : p + 1;
        kind = TokenKind::Space;
        break;
    case Ident:
        q = p + 1;
        while (q < m_length && kIdentChar[s[q]])
            ++q;
        kind = m_scanner.m_words ? m_scanner.m_words->find(s + p, q - p) : TokenKind::Identifier;
        break;
    case Digits:
        q = p + 1;
        while (q < m_length) {
            const unsigned char d = s[q];
            if (isDigit(d) || d == 'E' || d == 'e') {
                ++q;
            } else if (d == '.') {
                if (q + 1 < m_length && s[q + 1] == '.')
                    break; // a range such as 1..9
                ++q;
            } else if (d == 'x') {
                ++q;
                while (q < m_length && kHexDigit[s[q]])
                    ++q;
                break;
            } else {
                break;
            }
        }
        kind = TokenKind::Number;
        break;
    case Quoted: {
        int from = p + 1;
        if (p + 2 < end && s[p + 1] == c && s[p + 2] == c)
            from = p + 3;
        const int close = findByte(s, from, end, c);
        q = close >= 0 ? close + 1 : std::max(end, from);
        kind = TokenKind::String;
        break;
    }
    case Slash:
        if (p + 1 < end && s[p + 1] == '/') {
            q = end;
            kind = TokenKind::Comment;
        } else if (p + 1 < end && s[p + 1] == '*' &&
                   m_scanner.m_comments.testFlag(CommentStyle::C)) {
            const int close = findPair(s, p + 2, end, '*', '/');
            q = close >= 0 ? close + 2 : end;
            if (close < 0)
                m_state = RangeState::CComment;
            kind = TokenKind::Comment;
        } else {
            q = p + 1;
            kind = TokenKind::Symbol;
        }
        break;
    case AnsiParen:
        if (p + 1 < end && s[p + 1] == '*') {
            const int close = findPair(s, p + 2, end, '*', ')');
            q = close >= 0 ? close + 2 : end;
            if (close < 0)
                m_state = RangeState::AnsiComment;
            kind = TokenKind::Comment;
        } else {
            q = p + 1 < end && s[p + 1] == '.' ? p + 2 : p + 1;
            kind = TokenKind::Symbol;
        }
        break;
    case BraceOpen: {
        const int close = findByte(s, p + 1, end, '}');
        q = close >= 0 ? close + 1 : end;
        if (close < 0)
            m_state = RangeState::PasComment;
        kind = TokenKind::Comment;
        break;
    }
    case LineComment:
        q = end;
        kind = TokenKind::Comment;
        break;
    case HashDigits:
        q = p + 1;
        while (q < m_length && isDigit(s[q]))
            ++q;
        kind = TokenKind::String;
        break;
    case Directive:
        q = end;
        if (s[end - 1] == '\\')
            m_state = RangeState::Preprocessor;
        kind = TokenKind::Preprocessor;
        break;
    case Bang:
        if (p + 2 < end && s[p + 1] == '-' && s[p + 2] == '-') {
            // "!-" opens the comment, so the search for "-->" starts at the second "-".
            const int close = findHtmlClose(s, p + 2, end);
            q = close >= 0 ? close + 2 : end;
            if (close < 0)
                m_state = RangeState::HtmlComment;
            kind = TokenKind::Comment;
        } else {
            q = p + 1;
            kind = TokenKind::Symbol;
        }
        break;
    case Dollar:
        q = p + 1;
        while (q < m_length && kHexDigit[s[q]])
            ++q;
        kind = TokenKind::Number;
        break;
    case OneSymbol:
        q = p + 1;
        kind = TokenKind::Symbol;
        break;
    case OtherRun:
    default:
        // UTF-8 lead and continuation bytes are all in this class, so a run of Japanese text
        // is one token.
        q = p + 1;
        while (q < m_length && dispatch[s[q]] == OtherRun)
            ++q;
        kind = TokenKind::Other;
        break;
    }
    m_pos = q;
    return {p, q - p, kind};
}

bool LineCursor::next(Token& token)
{
    if (m_pos >= m_length)
        return false;
    token = step();
    return true;
}

RangeState Scanner::scanLine(QByteArrayView line, RangeState start,
                             std::vector<Token>& tokens) const
{
    tokens.clear();
    LineCursor cursor(*this, line, start);
    while (cursor.m_pos < cursor.m_length)
        tokens.push_back(cursor.step());
    return cursor.rangeState();
}

} // namespace Zun
