/*
 * Parses what the user types to jump or to enter bytes in the hex view, and turns bytes back into
 * hex text. parseJumpNumber decides between hex and decimal from the letters present, strips a
 * prefix or suffix and hands the rest to parseDigits, which rejects empty text, foreign digits and
 * qint64 overflow.
 */
#include "hex/core/hexentry.h"

#include <limits>

namespace Zun {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<qint64> parseDigits(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = hexValue(c);
        if (d < 0 || d >= base)
            return std::nullopt;
        // value * base + d stays at most max exactly when value <= (max - d) / base; the floor of
        // the division keeps this test exact.
        if (value > (std::numeric_limits<qint64>::max() - d) / base)
            return std::nullopt;
        value = value * base + d;
    }
    return value;
}

bool startsWithHexPrefix(QStringView s)
{
    return s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X');
}

} // namespace

std::optional<qint64> parseJumpNumber(const QString& text)
{
    QStringView s = QStringView(text).trimmed();
    bool hex = false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Any letter a–f or h makes the whole text hex: "ff" and "10h" give 255 and 16. "0x10" has
        // no such letter, so the decimal branch reads its prefix below. A minus sign is taken only
        // there.
        if ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == 'h' || u == 'H')
            hex = true;
    }
    if (hex) {
        if (s.endsWith(u'h', Qt::CaseInsensitive))
            s.chop(1);
        if (startsWithHexPrefix(s))
            s = s.mid(2);
        // A suffix anywhere else than at the very end is no number.
        return parseDigits(s, 16);
    }
    bool negative = false;
    if (s.startsWith(u'-')) {
        negative = true;
        s = s.mid(1);
    }
    std::optional<qint64> value =
        startsWithHexPrefix(s) ? parseDigits(s.mid(2), 16) : parseDigits(s, 10);
    // parseDigits never exceeds max, so the negation cannot overflow.
    if (value && negative)
        value = -*value;
    return value;
}

std::optional<qint64> addressJumpTarget(qint64 n, qint64 size)
{
    // n == size is allowed: the position just past the last byte.
    if (n < 0 || n > size)
        return std::nullopt;
    return n;
}

std::optional<QByteArray> parseHexDigits(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        const int d = hexValue(c);
        if (d < 0)
            return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            bytes.append(char(high << 4 | d));
            high = -1;
        }
    }
    // An odd count of digits leaves half a byte, so "abc" is refused.
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

QString toHexDigits(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace Zun
