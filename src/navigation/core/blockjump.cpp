/*
 * Finds the partner line of a block opener or closer by walking lines and counting. A keyword jump
 * goes through keywordBlockJump: pascalBlockJump or vbBlockJump picks a row and the text to look
 * for there, counting with balance over row tests that LineCache answers on one lower-cased line
 * at a time. findBlockTarget then turns that row and text into a selection. tagBlockJump counts
 * opening and closing tags on its own, by plain substring search. Whether a position is comment or
 * string comes from the caller's commentOrString function, asked once per candidate keyword
 * occurrence and, for Visual Basic, also for the caret.
 */
#include "navigation/core/blockjump.h"

#include <array>

namespace Zun {

namespace {

// Only ASCII letters are folded: keywords are ASCII, and folding other letters could
// change a line's length and so every column after them.
QString lowerAscii(QStringView text)
{
    // The copy leaves the caller's line untouched, and folding only A to Z (0x20 below a to z)
    // keeps every index equal to the original's, so declaredName and openerText can cut the
    // original line at columns found in the lowered copy.
    QString out = text.toString();
    for (QChar& ch : out) {
        if (ch.unicode() >= u'A' && ch.unicode() <= u'Z')
            ch = QChar(ch.unicode() + 0x20);
    }
    return out;
}

// A blank always counts as a boundary in front; the Construct test also accepts "=" and "}", so
// "x=class" still counts.
bool precedesWord(QChar ch, KeywordTest test)
{
    if (ch == u'\t' || ch == u' ')
        return true;
    return test == KeywordTest::Construct && (ch == u'=' || ch == u'}');
}

bool followsWord(QChar ch, KeywordTest test)
{
    switch (ch.unicode()) {
    case u'\t':
    case u' ':
    case u'.':
    case u';':
        return true;
    // A NUL inside a line ends a keyword only for Construct. The real line end is never tested
    // here, because LineCache::column skips this check when the keyword ends the line.
    case 0:
    case u'(':
    case u'/':
    case u'=':
    case u'{':
        return test == KeywordTest::Construct;
    default:
        return false;
    }
}

// Letters and digits of any script plus underscore; used where a match must not be part of a
// longer identifier.
bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'_';
}

// The Visual Basic highlighter draws the "#" of a directive ("#Region", "#End If") like
// the delimiter of a date literal, as a string: a directive is judged by its first letter.
bool inCommentOrString(const BlockLines& src, int row, QStringView line, int column)
{
    // With no function given, nothing is comment or string, so every occurrence counts.
    if (!src.commentOrString)
        return false;
    // Example: for "#End If" at column 0 the editor is asked about column 1, the "E".
    if (column + 1 < line.size() && line[column] == u'#' && line[column + 1].isLetter())
        ++column;
    return src.commentOrString(row, column);
}

// One lower-cased line at a time: the tests of a line share it.
class LineCache {
public:
    explicit LineCache(const BlockLines& src) : m_src(src) {}
    const QString& lower(int row)
    {
        // Only the last row is kept. Several keyword tests on one row lower it once, but
        // alternating between rows lowers again each time; m_row starts at -1 so the first call
        // always fills the cache.
        if (row != m_row) {
            m_row = row;
            m_lower = lowerAscii(m_src.lines.at(row));
        }
        return m_lower;
    }
    int column(int row, QStringView keyword, KeywordTest test)
    {
        const QString& line = lower(row);
        // Each occurrence is tried in turn, one position further on, so a rejected hit such as
        // "end" inside "append" does not hide a later standalone "end" on the same line.
        for (qsizetype at = line.indexOf(keyword); at >= 0; at = line.indexOf(keyword, at + 1)) {
            // At column 0 nothing precedes, so the start of the line always passes; the end of the
            // line likewise passes the after-test below.
            if (at > 0 && !precedesWord(line.at(at - 1), test))
                continue;
            const qsizetype end = at + keyword.size();
            if (end < line.size() && !followsWord(line.at(end), test))
                continue;
            // The callback is asked only about occurrences that pass both boundary tests.
            if (inCommentOrString(m_src, row, line, int(at)))
                continue;
            return int(at);
        }
        return -1;
    }
    bool has(int row, QStringView keyword, KeywordTest test)
    {
        return column(row, keyword, test) >= 0;
    }
    // `first` occurs and `second` occurs after it (construct test).
    bool before(int row, QStringView first, QStringView second)
    {
        // Example on "  TRec = record": "=" is at 7 and "record" at 9, so true; on "record = x"
        // the "=" comes after "record" and the test fails.
        const int a = column(row, first, KeywordTest::Construct);
        return a >= 0 && column(row, second, KeywordTest::Construct) > a;
    }
    int rows() const { return int(m_src.lines.size()); }
    // Same indexes as lower(), so a column found by column() can cut this text and keep the user's
    // own case.
    const QString& original(int row) const { return m_src.lines.at(row); }

private:
    // Held by reference: the BlockLines and its line list must outlive the cache.
    const BlockLines& m_src;
    int m_row = -1;
    QString m_lower;
};

// Walks from `start` one line at a time and stops at the first line where the openers
// counted so far (at least one) equal the closers; no balance: the last line walked.
template <typename Opener, typename Closer>
int balance(int start, int step, int rows, Opener opener, Closer closer)
{
    int opens = 0;
    int closes = 0;
    int row = start;
    // Example going down from row 10: openers at rows 10 and 12 give opens 2, closers at 15 and 18
    // give closes 1 then 2, so 18 is returned. A line that both opens and closes, such as "begin x
    // end", balances at once on the start row.
    for (; row >= 0 && row < rows; row += step) {
        if (opener(row))
            ++opens;
        if (closer(row))
            ++closes;
        // Without the minimum of one, a start row with neither opener nor closer would balance at
        // zero against zero.
        if (opens >= 1 && opens == closes)
            return row;
    }
    // The loop stops one step past the last row it tested (rows going down, -1 going up), so
    // stepping back gives rows - 1 or 0.
    return row - step;
}

// The name in front of "=" on a "name = class" line: back from "=" over blanks, then
// back to a tab, space, apostrophe or "}".
QString declaredName(const QString& line, int equals)
{
    // Example: on "  TFoo = class" the "=" is at 7; end moves back to 6 and start to 2, so the
    // name is "TFoo".
    int end = equals;
    while (end > 0 && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t'))
        --end;
    int start = end;
    while (start > 0) {
        const QChar ch = line.at(start - 1);
        if (ch == u' ' || ch == u'\t' || ch == u'\'' || ch == u'}')
            break;
        --start;
    }
    return line.mid(start, end - start);
}

// ---- Visual Basic ------------------------------------------------------------------

enum class VbKind {
    Region,
    Enum,
    Namespace,
    Class,
    Module,
    Property,
    Get,
    Set,
    Sub,
    Function,
    If,
    HashIf,
    Select,
    Do,
    While,
    For,
    With,
};

class VbLines {
public:
    explicit VbLines(const BlockLines& src) : m_lines(src) {}

    // Every Visual Basic test uses the Construct boundaries, so "Sub(" or "If(" still count.
    int col(int row, QStringView keyword)
    {
        return m_lines.column(row, keyword, KeywordTest::Construct);
    }
    bool has(int row, QStringView keyword) { return col(row, keyword) >= 0; }
    bool before(int row, QStringView first, QStringView second)
    {
        const int a = col(row, first);
        return a >= 0 && col(row, second) > a;
    }
    // An opener keyword right after "exit" ("Exit For", "Exit Do") leaves a block early; it
    // opens nothing.
    bool opens(int row, QStringView keyword)
    {
        const int at = col(row, keyword);
        if (at < 0)
            return false;
        const QString& line = m_lines.lower(row);
        // Steps back over blanks to the word before the keyword. On "exit for", "for" is at 5 and
        // end goes back to 4; the four letters before it are "exit" with nothing in front, so the
        // line opens nothing. On "myexit for" the "y" before "exit" makes it part of another word,
        // so the line opens.
        int end = at;
        while (end > 0 && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t'))
            --end;
        if (end < 4 || QStringView(line).mid(end - 4, 4) != u"exit")
            return true;
        return end > 4 && isWordChar(line.at(end - 5));
    }

    bool opener(int row, VbKind kind)
    {
        switch (kind) {
        case VbKind::Region:
            // A line that also holds "#end" does not open a region.
            return has(row, u"#region") && !has(row, u"#end");
        case VbKind::Enum:
            // Any standalone "end" on the line, as in "End Enum", makes it a closer and never an
            // opener.
            return opens(row, u"enum") && !has(row, u"end");
        case VbKind::Namespace:
            return opens(row, u"namespace") && !has(row, u"end");
        case VbKind::Class:
            return opens(row, u"class") && !has(row, u"end");
        case VbKind::Module:
            return opens(row, u"module") && !has(row, u"end");
        case VbKind::Property:
            return opens(row, u"property") && !has(row, u"end");
        case VbKind::Get:
            return opens(row, u"get") && !has(row, u"end");
        case VbKind::Set:
            return opens(row, u"set") && !has(row, u"end");
        case VbKind::Sub:
            // Sub and Function lines are also rejected when "exit" stands anywhere on them, not
            // only right before the keyword.
            return opens(row, u"sub") && !has(row, u"end") && !has(row, u"exit");
        case VbKind::Function:
            return opens(row, u"function") && !has(row, u"end") && !has(row, u"exit");
        case VbKind::If:
            // "then" alone: the last line of a condition that spans lines.
            return before(row, u"if", u"then") ||
                   m_lines.lower(row).trimmed() == QLatin1String("then");
        case VbKind::HashIf:
            return before(row, u"#if", u"then");
        case VbKind::Select:
            return before(row, u"select", u"case");
        case VbKind::Do:
            return opens(row, u"do");
        case VbKind::While:
            // A "Do While" line is left to the Do kind, and "End While" is a closer, so neither
            // opens a While.
            return opens(row, u"while") && !has(row, u"do") && !has(row, u"end");
        case VbKind::For:
            return opens(row, u"for");
        case VbKind::With:
            return opens(row, u"with") && !has(row, u"end");
        }
        return false;
    }

    bool closer(int row, VbKind kind)
    {
        switch (kind) {
        case VbKind::Region:
            // "#End Region": the closer holds "region", not "#region".
            return before(row, u"#end", u"region");
        case VbKind::Enum:
            return before(row, u"end", u"enum");
        case VbKind::Namespace:
            return before(row, u"end", u"namespace");
        case VbKind::Class:
            return before(row, u"end", u"class");
        case VbKind::Module:
            return before(row, u"end", u"module");
        case VbKind::Property:
            return before(row, u"end", u"property");
        case VbKind::Get:
            return before(row, u"end", u"get");
        case VbKind::Set:
            return before(row, u"end", u"set");
        case VbKind::Sub:
            return before(row, u"end", u"sub");
        case VbKind::Function:
            return before(row, u"end", u"function");
        case VbKind::If:
            return before(row, u"end", u"if");
        case VbKind::HashIf:
            return before(row, u"#end", u"if");
        case VbKind::Select:
            return before(row, u"end", u"select");
        case VbKind::Do:
            // Any standalone "loop" closes a Do, whatever follows it.
            return has(row, u"loop");
        case VbKind::While:
            // A bare "Wend" closes; a line that also holds "end" or "while" closes only in the
            // "End While" form.
            return (has(row, u"wend") && !has(row, u"end") && !has(row, u"while")) ||
                   before(row, u"end", u"while");
        case VbKind::For:
            // Any line holding "next" closes a For, whatever variable follows it.
            return has(row, u"next");
        case VbKind::With:
            return before(row, u"end", u"with");
        }
        return false;
    }

    // The keywords of a kind as the opener line writes them.
    static std::pair<QStringView, QStringView> keywords(VbKind kind)
    {
        // The first keyword is the opener's and the second is the last keyword of the closer; only
        // Do and For close with a different single word.
        switch (kind) {
        case VbKind::Region:
            return {u"#region", u"region"};
        case VbKind::Enum:
            return {u"enum", u"enum"};
        case VbKind::Namespace:
            return {u"namespace", u"namespace"};
        case VbKind::Class:
            return {u"class", u"class"};
        case VbKind::Module:
            return {u"module", u"module"};
        case VbKind::Property:
            return {u"property", u"property"};
        case VbKind::Get:
            return {u"get", u"get"};
        case VbKind::Set:
            return {u"set", u"set"};
        case VbKind::Sub:
            return {u"sub", u"sub"};
        case VbKind::Function:
            return {u"function", u"function"};
        case VbKind::If:
            return {u"if", u"if"};
        case VbKind::HashIf:
            return {u"#if", u"if"};
        case VbKind::Select:
            return {u"select", u"select"};
        case VbKind::Do:
            return {u"do", u"loop"};
        case VbKind::While:
            return {u"while", u"while"};
        case VbKind::For:
            return {u"for", u"next"};
        case VbKind::With:
            return {u"with", u"with"};
        }
        return {};
    }

    // The opener keyword as written on `row`; empty when the line lacks it.
    QString openerText(int row, VbKind kind)
    {
        const QStringView keyword = keywords(kind).first;
        const int at = col(row, keyword);
        // Cuts the original line at the lowered column, so "If" or "IF" comes back as written, and
        // the case-blind findBlockTarget finds it again.
        return at < 0 ? QString() : m_lines.original(row).mid(at, keyword.size());
    }

    // The closer as written: from its first keyword to the end of its last one.
    QString closerText(int row, VbKind kind)
    {
        const QString& line = m_lines.original(row);
        // Example: on "    End   If", span("end", "if") finds 4 and 10 and returns "End   If" with
        // its own spacing and case. When the last keyword is missing or comes before the first,
        // the result is empty.
        auto span = [&](QStringView first, QStringView last) {
            const int a = col(row, first);
            const int b = col(row, last);
            if (a < 0 || b < a)
                return QString();
            return line.mid(a, b + last.size() - a);
        };
        switch (kind) {
        case VbKind::Region:
            return span(u"#end", u"region");
        case VbKind::HashIf:
            return span(u"#end", u"if");
        case VbKind::Do:
            return span(u"loop", u"loop");
        case VbKind::For:
            return span(u"next", u"next");
        case VbKind::While:
            // A "Wend" closer is one word, so the span is that word alone.
            if (has(row, u"wend"))
                return span(u"wend", u"wend");
            return span(u"end", u"while");
        default:
            return span(u"end", keywords(kind).second);
        }
    }

    LineCache m_lines;
};

// The caret line is tried against these kinds in order, and the first whose opener test passes
// decides. Property comes before Get and Set, so "Property Get x" jumps as a Property.
constexpr std::array kOpenerOrder{
    VbKind::Region,   VbKind::Enum,   VbKind::Namespace, VbKind::Class, VbKind::Module,
    VbKind::Property, VbKind::Get,    VbKind::Set,       VbKind::Sub,   VbKind::Function,
    VbKind::If,       VbKind::HashIf, VbKind::Select,    VbKind::Do,    VbKind::While,
    VbKind::For,      VbKind::With,
};

// Used only when the caret line opens nothing: the first kind whose closer test passes chooses the
// upward walk.
constexpr std::array kCloserOrder{
    VbKind::Region, VbKind::Enum,      VbKind::Class, VbKind::Module,   VbKind::Property,
    VbKind::Get,    VbKind::Set,       VbKind::Sub,   VbKind::Function, VbKind::Select,
    VbKind::If,     VbKind::HashIf,    VbKind::For,   VbKind::Do,       VbKind::While,
    VbKind::With,   VbKind::Namespace,
};

} // namespace

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != u'\n' && ch != u'\r')
            continue;
        lines.append(text.mid(start, i - start).toString());
        // The LF of a CR LF pair is skipped, so "a\r\nb" gives two lines, not three.
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Always appended: "a\n" yields "a" and an empty line, and an empty text yields one empty
    // line.
    lines.append(text.mid(start).toString());
    return lines;
}

int keywordColumn(const BlockLines& src, int row, QStringView keyword, KeywordTest test)
{
    if (row < 0 || row >= src.lines.size())
        return -1;
    // A fresh cache per call answers one question; the jumps below keep one cache for a whole
    // walk.
    LineCache cache(src);
    return cache.column(row, keyword, test);
}

std::optional<BlockTarget> pascalBlockJump(const BlockLines& src, int caretRow, QStringView word)
{
    if (caretRow < 0 || caretRow >= src.lines.size())
        return std::nullopt;
    LineCache lines(src);
    const int rows = lines.rows();
    const QString w = lowerAscii(word);
    // wordLine builds a row test for one keyword with the stricter Word boundaries, while the "=
    // record", "= class" and "case … of" tests use the looser Construct ones through before().
    auto wordLine = [&](QStringView keyword) {
        return [&lines, keyword](int row) { return lines.has(row, keyword, KeywordTest::Word); };
    };
    auto eqRecord = [&](int row) { return lines.before(row, u"=", u"record"); };
    auto eqClass = [&](int row) { return lines.before(row, u"=", u"class"); };
    auto caseOf = [&](int row) { return lines.before(row, u"case", u"of"); };
    const auto endLine = wordLine(u"end");
    const auto beginLine = wordLine(u"begin");
    const auto tryLine = wordLine(u"try");

    // The caret line is checked before the word: on a "= record", "= class" or "case … of" line
    // the jump goes down to the balancing "end", whatever word the caret is on.
    if (eqRecord(caretRow))
        return BlockTarget{balance(caretRow, 1, rows, eqRecord, endLine), QStringLiteral("end")};
    if (eqClass(caretRow))
        return BlockTarget{balance(caretRow, 1, rows, eqClass, endLine), QStringLiteral("end")};
    if (caseOf(caretRow)) {
        // Inside a case statement, nested begin blocks and further case statements also own an
        // "end", so they count as openers.
        auto opener = [&](int row) { return caseOf(row) || beginLine(row); };
        return BlockTarget{balance(caretRow, 1, rows, opener, endLine), QStringLiteral("end")};
    }
    if (w == u"try" || w == u"begin") {
        auto opener = [&](int row) { return caseOf(row) || beginLine(row) || tryLine(row); };
        return BlockTarget{balance(caretRow, 1, rows, opener, endLine), QStringLiteral("end")};
    }
    if (w == u"repeat" || w == u"until") {
        // "repeat" walks down to its balancing "until" and "until" walks up to its "repeat"; the
        // target is always the other word.
        const bool down = w == u"repeat";
        return BlockTarget{
            balance(caretRow, down ? 1 : -1, rows, wordLine(u"repeat"), wordLine(u"until")),
            down ? QStringLiteral("until") : QStringLiteral("repeat")};
    }
    if (w == u"end") {
        QString target;
        // Walking up, each opener line passed overwrites target with what to select there: the
        // declared name for "= class" or "= record", else "case", "try" or "begin", in that order.
        // Example: on "  TFoo = class(TBase)" the target becomes "TFoo".
        auto opener = [&](int row) {
            if (eqClass(row) || eqRecord(row)) {
                const int equals = lines.column(row, u"=", KeywordTest::Construct);
                target = declaredName(lines.original(row), equals);
            } else if (caseOf(row)) {
                target = QStringLiteral("case");
            } else if (tryLine(row)) {
                target = QStringLiteral("try");
            } else if (beginLine(row)) {
                target = QStringLiteral("begin");
            } else {
                return false;
            }
            return true;
        };
        // If nothing balances, row is the top line walked and target may be empty; findBlockTarget
        // then finds nothing and the caret lands at column 0.
        const int row = balance(caretRow, -1, rows, opener, endLine);
        return BlockTarget{row, target};
    }
    return std::nullopt;
}

std::optional<BlockTarget> vbBlockJump(const BlockLines& src, int caretRow, int caretColumn)
{
    if (caretRow < 0 || caretRow >= src.lines.size())
        return std::nullopt;
    // The caret check for Visual Basic is made here, with the "#" shift of inCommentOrString; the
    // Pascal path gets it in keywordBlockJump.
    if (inCommentOrString(src, caretRow, src.lines.at(caretRow), caretColumn))
        return std::nullopt;
    VbLines vb(src);
    const int rows = vb.m_lines.rows();

    for (const VbKind kind : kOpenerOrder) {
        if (!vb.opener(caretRow, kind))
            continue;
        int row = caretRow;
        if (kind == VbKind::Sub || kind == VbKind::Function) {
            // Procedures do not nest: the first closer of the same word ends them.
            const VbKind word = kind;
            // With no closer below, the landing row is the last line, and its closer text is taken
            // only if that row really closes the same kind.
            row = rows - 1;
            for (int r = caretRow + 1; r < rows; ++r) {
                if (vb.closer(r, word)) {
                    row = r;
                    break;
                }
            }
            return BlockTarget{row, vb.closer(row, word) ? vb.closerText(row, word) : QString()};
        }
        // Only the same kind counts while balancing: an If inside a For is ignored when balancing
        // the For.
        row = balance(
            caretRow, 1, rows, [&](int r) { return vb.opener(r, kind); },
            [&](int r) { return vb.closer(r, kind); });
        return BlockTarget{row, vb.closer(row, kind) ? vb.closerText(row, kind) : QString()};
    }

    // "#end" too: "#End Region" and "#End If" hold no "end" that stands alone.
    if (!vb.has(caretRow, u"end") && !vb.has(caretRow, u"#end") && !vb.has(caretRow, u"next") &&
        !vb.has(caretRow, u"loop") && !vb.has(caretRow, u"wend"))
        return std::nullopt;
    for (const VbKind kind : kCloserOrder) {
        if (!vb.closer(caretRow, kind))
            continue;
        // Walks up from the closer; the target is the opener keyword as written on the row
        // reached, or empty if that row lacks it.
        const int row = balance(
            caretRow, -1, rows, [&](int r) { return vb.opener(r, kind); },
            [&](int r) { return vb.closer(r, kind); });
        return BlockTarget{row, vb.openerText(row, kind)};
    }
    return std::nullopt;
}

std::optional<BlockSelection> findBlockTarget(const QStringList& lines, int row, QStringView target)
{
    // An empty target has no first or last character, so it returns before front() and back() are
    // read.
    if (target.isEmpty() || row < 0)
        return std::nullopt;
    const QString wanted = lowerAscii(target);
    // Boundaries apply only on sides where the target itself has a word character: "#region" may
    // follow anything, but "end" inside "blend" or "ending" is skipped.
    const bool wordStart = isWordChar(wanted.front());
    const bool wordEnd = isWordChar(wanted.back());
    // A row past the last line makes no pass and gives nullopt. Otherwise the search goes on below
    // `row` until the target is found.
    for (int r = row; r < lines.size(); ++r) {
        const QString line = lowerAscii(lines.at(r));
        for (qsizetype at = line.indexOf(wanted); at >= 0; at = line.indexOf(wanted, at + 1)) {
            const qsizetype end = at + wanted.size();
            if (wordStart && at > 0 && isWordChar(line.at(at - 1)))
                continue;
            if (wordEnd && end < line.size() && isWordChar(line.at(end)))
                continue;
            // The columns hold in the original line too, since lowering keeps every length.
            return BlockSelection{r, int(at), int(wanted.size())};
        }
    }
    return std::nullopt;
}

std::optional<BlockJumpResult> keywordBlockJump(const BlockLines& src, int languageCode,
                                                int caretRow, int caretColumn, QStringView word)
{
    std::optional<BlockTarget> target;
    // Code 0 takes the Pascal rules and asks the editor about the caret here; code 2 takes the
    // Visual Basic rules, which check the caret inside vbBlockJump; any other code yields nullopt.
    if (languageCode == 0) {
        if (src.commentOrString && src.commentOrString(caretRow, caretColumn))
            return std::nullopt;
        target = pascalBlockJump(src, caretRow, word);
    } else if (languageCode == 2) {
        target = vbBlockJump(src, caretRow, caretColumn);
    }
    if (!target)
        return std::nullopt;
    if (const auto found = findBlockTarget(src.lines, target->row, target->target))
        return BlockJumpResult{*found};
    // The caret still moves to the landing row when the target text appears neither there nor on
    // any row below.
    return BlockJumpResult{BlockSelection{target->row, 0, 0}};
}

std::optional<TagJumpResult> tagBlockJump(const QStringList& lines, int caretRow, int wordStart,
                                          QStringView name)
{
    if (name.isEmpty() || caretRow < 0 || caretRow >= lines.size())
        return std::nullopt;
    const QString n = lowerAscii(name);
    const QString open = u'<' + n;
    const QString close = QStringLiteral("</") + n;
    const QString caretLine = lowerAscii(lines.at(caretRow));
    // Example: in "</div>" with wordStart 2 the two characters before are "</", so closing; in
    // "<div>" with wordStart 1 only "<" precedes, so opening.
    const bool closing = wordStart >= 2 && QStringView(caretLine).mid(wordStart - 2, 2) == u"</";
    const bool opening = !closing && wordStart >= 1 && caretLine.at(wordStart - 1) == u'<';
    const int length = int(n.size());

    if (opening) {
        if (!caretLine.contains(open))
            return std::nullopt;
        // The caret line counts as the one open; only later lines add opens, and since contains()
        // is used, each line adds at most one open and one close. Example: "<ul>" at rows 3 and 4,
        // "</ul>" at rows 5 and 6: opens reach 2 at row 4 and closes reach 2 at row 6, so row 6 is
        // chosen.
        int opens = 1;
        int closes = 0;
        for (int r = caretRow; r < lines.size(); ++r) {
            const QString line = r == caretRow ? caretLine : lowerAscii(lines.at(r));
            if (line.contains(close))
                ++closes;
            if (r > caretRow && line.contains(open))
                ++opens;
            if (opens == closes) {
                // The +1 skips the "/", so the selection covers just the name, with the name's
                // length.
                const qsizetype at = line.indexOf(u'/' + n);
                return TagJumpResult{true, BlockSelection{r, int(at + 1), length}};
            }
        }
        return TagJumpResult{};
    }
    if (closing) {
        if (!caretLine.contains(close))
            return std::nullopt;
        int opens = 0;
        // Mirrored upward: the caret line is the one close and may also hold its own opening tag,
        // as in "<b>x</b>", which then balances on that same line.
        int closes = 1;
        for (int r = caretRow; r >= 0; --r) {
            const QString line = r == caretRow ? caretLine : lowerAscii(lines.at(r));
            if (line.contains(open))
                ++opens;
            if (r < caretRow && line.contains(close))
                ++closes;
            if (opens == closes) {
                // The name inside its opening tag, not an earlier word that happens to
                // hold the same letters.
                const qsizetype at = line.indexOf(open);
                return TagJumpResult{true, BlockSelection{r, int(at + 1), length}};
            }
        }
        return TagJumpResult{};
    }
    return std::nullopt;
}

} // namespace Zun
