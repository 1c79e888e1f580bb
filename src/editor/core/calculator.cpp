/*
 * Finds the expression before an "=" near the caret and evaluates it. procEvaluate strips blanks
 * and separators and rejects text with misplaced characters or unbalanced brackets. It then builds
 * a tree in the fixed Nodes array, where each operator node holds the indices of its two operands.
 * split builds the tree from the root at the top-level operator of lowest precedence, evaluate
 * walks it depth first in double precision, and operand turns each leaf into a number. NodeCount
 * and HexFlag are shared by these calls and reset at the start of procEvaluate; any hexadecimal
 * operand makes the result print as 32-bit hex with the decimal beside it.
 */
#include "editor/core/calculator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Zun {

std::optional<QString> calculatorExpression(QStringView line, int caretColumn)
{
    // Columns count characters: a full-width letter or one above U+FFFF is one column.
    const QList<uint> chars = line.toUcs4();
    const qsizetype length = chars.size();
    // Two characters or fewer cannot hold both an operand and an "=": "1=" gives none.
    if (length <= 2)
        return std::nullopt;
    // The caret may stand past the line's end, and clamping keeps the scan inside the line.
    // Example: "1+2=" with the caret at column 5 gives n 4, chars[3] is "=", and the result is
    // "1+2".
    const qsizetype n = qMin<qsizetype>(length, caretColumn);
    // At most four columns, n down to n-3, are checked; a caret column of 0 or less checks none.
    for (qsizetype column = n; column >= n - 3 && column >= 1; --column)
        if (chars[column - 1] == '=')
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                     column - 1);
    return std::nullopt;
}

} // namespace Zun

using Zun::CalcResult;

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
quint64 hexValue(QChar c)
{
    const char16_t u = c.unicode();
    // Setting bit 0x20 lowers a letter's case, so "A" and "a" both give 10; callers pass only
    // characters isHexDigit accepted.
    return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
}
bool isOperator(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'%';
}

// Blanks, thousands separators and the block U+3000…U+3FFF (the ideographic space,
// full-width punctuation, kana) go; the text ends at a NUL or a line break.
QString cleaned(const QString& expression)
{
    QString out;
    out.reserve(expression.size());
    for (QChar c : expression) {
        const char16_t u = c.unicode();
        if (u == 0 || u == u'\r' || u == u'\n')
            break;
        if (u == u'\t' || u == u' ' || u == u',' || (u >= 0x3000 && u <= 0x3FFF))
            continue;
        out += c;
    }
    return out;
}

// Each character is checked against its predecessor only. Hex letters and "x" pass anywhere, and
// operand decides what they mean: "1e5" passes here and parses later as a decimal exponent.
bool valid(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const QChar prev = i > 0 ? s[i - 1] : QChar();
        if (c == u'(' || c == u')' || c == u'x' || isHexDigit(c))
            continue;
        // A point needs a decimal digit before it, so ".5" and "1..2" both fail.
        if (c == u'.') {
            if (i > 0 && isDigit(prev))
                continue;
            return false;
        }
        // "1$2" passes here; operand rejects it later.
        if (c == u'$') {
            if (prev != u'$')
                continue;
            return false;
        }
        if (i == 0) {
            // A leading sign needs a digit after it; "*", "/" and "%" cannot lead.
            if ((c == u'+' || c == u'-') && s.size() > 1 && isDigit(s[1]))
                continue;
            return false;
        }
        if (isOperator(c)) {
            // Two operators in a row, or one after "$": a sign belongs after "(" only.
            if (isOperator(prev) || prev == u'$')
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// A ")" before its "(" fails at once: ")(" reaches depth -1 at its first character although the
// counts match.
bool balanced(const QString& s)
{
    int depth = 0;
    for (QChar c : s) {
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Outer bracket pairs removed while the first "(" closes at the last ")": "((1+2))" is
// "1+2", but "(1+2)*(3+4)" stays whole. The text's brackets are balanced.
QString unwrapped(const QString& s)
{
    // match[i] is the index of the ")" closing the "(" at i, or -1 for any other character.
    std::vector<qsizetype> match(s.size(), -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'(') {
            open.push_back(i);
        } else if (s[i] == u')' && !open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    qsizetype first = 0, last = s.size() - 1;
    while (first < last && s[first] == u'(' && match[first] == last) {
        ++first;
        --last;
    }
    return s.mid(first, last - first + 1);
}

// The 64-bit integer a value truncates to, when it has one.
std::optional<qint64> toInt64(double v)
{
    // 2^63 is exact in a double: [-2^63, 2^63) truncates into the range (NaN fails both).
    constexpr double limit = 9223372036854775808.0;
    if (!(v >= -limit && v < limit))
        return std::nullopt;
    return qint64(v);
}

QString notANumber(const QString& text)
{
    return QStringLiteral("数値に変換できません : ") + text;
}

} // namespace

// Returns the new node's index, or -1 once all MaxNodes slots are taken. The slot is reset so that
// no child indices from an earlier evaluation survive.
int TZunCalculator::newNode(const QString& text)
{
    if (NodeCount >= MaxNodes)
        return -1;
    Node& node = Nodes[NodeCount];
    node = Node{};
    node.text = text;
    node.source = text;
    return NodeCount++;
}

// Turns a node into an operator with two child nodes, recursively, and returns false only when the
// node array runs out. A "+" or "-" at the start or right after "(" is a sign, not an operator.
// The lowest precedence becomes the root and is applied last, so "%" binds tighter than "*":
// "2*7%4" splits at "*" and gives 2*(7%4) = 6.
bool TZunCalculator::split(int index)
{
    Node& node = Nodes[index];
    const QString text = unwrapped(node.text);
    node.text = text;
    int depth = 0;
    int bestPrecedence = 4;
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        int precedence = 0;
        if (c == u'%')
            precedence = 3;
        else if (c == u'*' || c == u'/')
            precedence = 2;
        else if ((c == u'+' || c == u'-') && i > 0 && text[i - 1] != u'(')
            precedence = 1;
        // The rightmost of the lowest: equal operators associate to the left.
        if (precedence != 0 && precedence <= bestPrecedence) {
            // For "8-2-1" the "-" at index 3 wins, giving (8-2)-1 = 5.
            bestPrecedence = precedence;
            at = i;
        }
    }
    // With no top-level operator the unwrapped text stays a leaf for operand.
    if (at < 0)
        return true;
    const int left = newNode(text.left(at));
    // The right child is not made after the left one failed; either failure abandons the whole
    // evaluation.
    const int right = left < 0 ? -1 : newNode(text.mid(at + 1));
    if (right < 0)
        return false;
    // newNode may not move Nodes (a fixed array): `node` is still valid.
    node.left = left;
    node.right = right;
    // source still holds the whole subexpression for messages.
    node.text = text.mid(at, 1);
    return split(left) && split(right);
}

// Failure carries a message for the user; Error only makes the result read "Error".
TZunCalculator::Value TZunCalculator::operand(const QString& text)
{
    Value v;
    if (text.startsWith(u'$') || text.startsWith(QLatin1String("0x"))) {
        // Hexadecimal: a 32-bit integer; "$FFFFFFFF" is -1.
        HexFlag = true;
        const QString digits = text.mid(text.startsWith(u'$') ? 1 : 2);
        quint64 value = 0;
        bool ok = !digits.isEmpty();
        for (QChar c : digits) {
            if (!isHexDigit(c)) {
                ok = false;
                break;
            }
            value = value * 16 + hexValue(c);
            // The check after each digit stops before value can grow past 64 bits.
            if (value > 0xFFFFFFFFu) {
                v.outcome = Outcome::Failure;
                v.message = QStringLiteral("32ビット整数の範囲を超えています : ") + text;
                return v;
            }
        }
        // A letter such as "x" among the digits, or no digits at all ("$" alone), is no number.
        if (!ok) {
            v.outcome = Outcome::Failure;
            v.message = notANumber(text);
            return v;
        }
        v.value = double(qint32(quint32(value)));
        return v;
    }
    // A leaf can still hold these when a bracket touches an operand: "2(3*4)" has no top-level
    // operator, stays whole and reads "Error".
    if (text.contains(u'$') || text.contains(QLatin1String("0x")) || text.contains(u'*') ||
        text.contains(u'/')) {
        v.outcome = Outcome::Error;
        return v;
    }
    // Decimal; the characters are ASCII once the text passed validation.
    QByteArray bytes = text.toLatin1();
    // A leading "+" is taken off for from_chars, and "+-3" is refused below.
    const bool plus = bytes.startsWith('+');
    if (plus)
        bytes.remove(0, 1);
    double value = 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole leaf must parse: a leftover bracket as in "2(3)" or a value out of double range
    // fails with a message.
    if (bytes.isEmpty() || (plus && bytes.startsWith('-')) || ec != std::errc() || ptr != end) {
        v.outcome = Outcome::Failure;
        v.message = notANumber(text);
        return v;
    }
    v.value = value;
    return v;
}

// The left side is evaluated first, and the first outcome other than Value is returned unchanged,
// so the right side is skipped after a failed left one.
TZunCalculator::Value TZunCalculator::evaluate(int index)
{
    const Node& node = Nodes[index];
    if (node.left < 0)
        return operand(node.text);
    const Value l = evaluate(node.left);
    if (l.outcome != Outcome::Value)
        return l;
    const Value r = evaluate(node.right);
    if (r.outcome != Outcome::Value)
        return r;
    Value v;
    const char16_t op = node.text.at(0).unicode();
    switch (op) {
    case u'+':
        v.value = l.value + r.value;
        break;
    case u'-':
        v.value = l.value - r.value;
        break;
    case u'*':
        v.value = l.value * r.value;
        break;
    case u'/':
        // A quotient by zero has no value to show: anything printed would read as one.
        if (r.value == 0) {
            v.outcome = Outcome::Error;
            return v;
        }
        v.value = l.value / r.value;
        break;
    default: {
        // The remainder is taken on truncated integers: 7.9%3 is 7%3 = 1. The sign follows the
        // left side, so -7%3 is -1.
        const std::optional<qint64> a = toInt64(l.value);
        const std::optional<qint64> b = toInt64(r.value);
        if (!a || !b) {
            v.outcome = Outcome::Failure;
            v.message = QStringLiteral("64ビット整数の範囲を超えています : ") + node.source;
            return v;
        }
        if (*b == 0) {
            v.outcome = Outcome::Failure;
            v.message = QStringLiteral("0 で割った余りは求められません : ") + node.source;
            return v;
        }
        // INT64_MIN % -1 overflows in C++; every remainder by -1 is 0.
        v.value = *b == -1 ? 0.0 : double(*a % *b);
        break;
    }
    }
    // A sum or product beyond double range is infinite and reads "Error".
    if (!std::isfinite(v.value))
        v.outcome = Outcome::Error;
    return v;
}

// Text that fails validation, a tree too big for MaxNodes and an Error outcome all give ok with
// "Error". A Failure gives ok false, no text and a message.
CalcResult TZunCalculator::procEvaluate(const QString& expression)
{
    CalcResult result;
    result.ok = true;
    result.text = QString::fromLatin1(Zun::CalculatorErrorText);
    NodeCount = 0;
    HexFlag = false;
    const QString text = cleaned(expression);
    if (!valid(text) || !balanced(text))
        return result;
    // An empty text still makes one leaf, which operand rejects as no number.
    const int root = newNode(text);
    if (!split(root))
        return result;
    const Value v = evaluate(root);
    if (v.outcome == Outcome::Error)
        return result;
    if (v.outcome == Outcome::Failure) {
        result.ok = false;
        result.text.clear();
        result.message = v.message;
        return result;
    }
    // + 0.0 turns a negative zero into zero: "-0" is no result anyone wants to read.
    const QString decimal = QString::number(v.value + 0.0, 'g', 15);
    if (!HexFlag) {
        result.text = decimal;
        return result;
    }
    // With a hex operand the result must be a 32-bit integer: "$3/2" gives 1.5 and 3e9 overflows
    // toInt, and both are reported.
    bool isInt = false;
    const int asInt = decimal.toInt(&isInt);
    if (!isInt) {
        result.ok = false;
        result.text.clear();
        result.message = QStringLiteral("16進数の整数で表せない結果です : ") + decimal;
        return result;
    }
    // "$10+1" gives 17 and reads "0x00000011(17)"; -1 passes through quint32 and reads
    // "0xFFFFFFFF(-1)".
    result.text = QStringLiteral("0x") +
                  QString::number(quint32(asInt), 16).rightJustified(8, u'0').toUpper() + u'(' +
                  decimal + u')';
    return result;
}
