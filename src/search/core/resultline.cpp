/*
 * Builds and reads back the "path (line,column):text" lines of a search in files. writePrefix puts
 * the path and the two numbers at a caller's buffer, and writeResultLine adds the text after them,
 * copied as UTF-16 or widened from UTF-8. formatResultLine sizes a QString with resultLineBound,
 * writes into it and cuts it to the written end. parseResultLine splits a line at its first number
 * group.
 */
#include "search/core/resultline.h"

#include <charconv>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <QRegularExpression>

namespace Zun {

namespace {

// " (" and ")" with two numbers of at most 11 characters and a comma between.
constexpr qsizetype kNumbersBound = 27;

// "path (line,column):", numbers written in place: a run in files makes hundreds of
// thousands of these.
char16_t* writePrefix(char16_t* d, const QString& path, int line, int column)
{
    char numbers[32] = {' ', '('};
    char* end = std::to_chars(numbers + 2, numbers + 14, line).ptr;
    *end++ = ',';
    end = std::to_chars(end, numbers + 26, column).ptr;
    *end++ = ')';
    *end++ = ':';
    std::memcpy(d, path.utf16(), size_t(path.size()) * sizeof(char16_t));
    d += path.size();
    // Every character here is ASCII, so each byte becomes one UTF-16 unit.
    for (const char* c = numbers; c < end; ++c)
        *d++ = char16_t(*c);
    return d;
}

} // namespace

qsizetype resultLineBound(const QString& path, qsizetype textSize)
{
    // 27 is " (", ")" and ":" with two 11-character numbers and the comma. The text takes at most
    // textSize characters, whether UTF-16 or UTF-8.
    return path.size() + kNumbersBound + textSize;
}

char16_t* writeResultLine(char16_t* out, const QString& path, int line, int column,
                          QStringView text)
{
    char16_t* d = writePrefix(out, path, line, column);
    std::memcpy(d, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return d + text.size();
}

char16_t* writeResultLine(char16_t* out, const QString& path, int line, int column,
                          QByteArrayView utf8Text)
{
    char16_t* d = writePrefix(out, path, line, column);
    // ASCII, the usual case, is widened in place; anything else is decoded.
    const auto* s = reinterpret_cast<const uchar*>(utf8Text.data());
    const qsizetype size = utf8Text.size();
    qsizetype i = 0;
    uchar high = 0;
#if defined(__x86_64__)
    int highBits = 0;
    const __m128i zero = _mm_setzero_si128();
    // Sixteen bytes become sixteen UTF-16 units per step, before it is known that they are ASCII.
    // The movemask gathers each byte's top bit, so any byte of 0x80 or above leaves highBits
    // nonzero.
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        highBits |= _mm_movemask_epi8(v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    high = highBits ? 0x80 : 0;
#endif
    for (; i < size; ++i) {
        // The OR of all bytes stays below 0x80 only when every byte is ASCII.
        high |= s[i];
        d[i] = s[i];
    }
    if (high < 0x80)
        return d + size;
    // Decoding overwrites the widened units from `d` on; the result is no longer than the bytes,
    // so it fits the bound.
    const QString text = QString::fromUtf8(utf8Text);
    std::memcpy(d, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return d + text.size();
}

QString formatResultLine(const QString& path, int line, int column, QStringView text)
{
    QString out(resultLineBound(path, text.size()), Qt::Uninitialized);
    auto* begin = reinterpret_cast<char16_t*>(out.data());
    // The bound counts the widest numbers, so the string is cut back to what was written.
    out.truncate(writeResultLine(begin, path, line, column, text) - begin);
    return out;
}

QString formatResultLine(const QString& path, int line, int column, QByteArrayView utf8Text)
{
    QString out(resultLineBound(path, utf8Text.size()), Qt::Uninitialized);
    auto* begin = reinterpret_cast<char16_t*>(out.data());
    out.truncate(writeResultLine(begin, path, line, column, utf8Text) - begin);
    return out;
}

std::optional<ResultTarget> parseResultLine(QStringView line)
{
    // Static, so the expression is compiled once for all calls.
    static const QRegularExpression group(QStringLiteral(" \\(([0-9]+),([0-9]+)\\):"));
    const QRegularExpressionMatch m = group.match(line);
    // A group at position 0 leaves no file name.
    if (!m.hasMatch() || m.capturedStart() == 0)
        return std::nullopt;
    ResultTarget t;
    t.fileName = line.left(m.capturedStart()).toString();
    bool lineOk = false, columnOk = false;
    const int l = m.capturedView(1).toInt(&lineOk);
    const int c = m.capturedView(2).toInt(&columnOk);
    if (lineOk && columnOk && l > 0 && c > 0) {
        t.line = l;
        t.column = c;
    }
    return t;
}

} // namespace Zun
