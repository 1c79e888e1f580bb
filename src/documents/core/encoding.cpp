/*
 * Converts between file bytes and the editor's UTF-8 text. guess picks an encoding in a fixed
 * order: byte-order marks, a leading "{%encoding NAME}" directive, structural detection, then
 * UTF-8 validity, and finally legacy detection that falls back to the locale's code page. Both
 * decoding entry points resolve an EncodingEntry through findEncoding and share decodeInto, which
 * also records undecodable input and line-ending style. encodeText and convertEncoding go the
 * other way through Internal::encode, and toEncodeResult turns the outcome into user-facing
 * results.
 */
#include "documents/core/encoding.h"

#include "documents/core/encodingdetect.h"
#include "documents/core/textcodec_p.h"

#include <cstring>

namespace Zun {

using namespace Internal;

namespace {

// One row of the language table; systemCodePage scans the rows in order and takes the first whose
// language matches exactly.
struct LanguagePage {
    const char* language;
    const char* page;
};

// Windows ANSI code page per language, for the languages whose page is in the table.
// Languages missing here (Chinese, Korean, Unicode-only languages, ...) have no page
// in the table and read non-UTF-8 files as ISO-8859-1, which keeps every byte.
constexpr LanguagePage LanguagePages[] = {
    {"ja", "cp932"},  {"pl", "cp1250"},  {"cs", "cp1250"}, {"hu", "cp1250"},  {"sk", "cp1250"},
    {"sl", "cp1250"}, {"hr", "cp1250"},  {"bs", "cp1250"}, {"ro", "cp1250"},  {"sq", "cp1250"},
    {"ru", "cp1251"}, {"uk", "cp1251"},  {"be", "cp1251"}, {"bg", "cp1251"},  {"mk", "cp1251"},
    {"sr", "cp1251"}, {"kk", "cp1251"},  {"ky", "cp1251"}, {"tt", "cp1251"},  {"mn", "cp1251"},
    {"tg", "cp1251"}, {"ba", "cp1251"},  {"el", "cp1253"}, {"tr", "cp1254"},  {"az", "cp1254"},
    {"uz", "cp1254"}, {"he", "cp1255"},  {"iw", "cp1255"}, {"yi", "cp1255"},  {"ar", "cp1256"},
    {"fa", "cp1256"}, {"ur", "cp1256"},  {"ug", "cp1256"}, {"ps", "cp1256"},  {"lt", "cp1257"},
    {"lv", "cp1257"}, {"et", "cp1257"},  {"vi", "cp1258"}, {"th", "cp874"},   {"en", "cp1252"},
    {"fr", "cp1252"}, {"de", "cp1252"},  {"es", "cp1252"}, {"it", "cp1252"},  {"pt", "cp1252"},
    {"nl", "cp1252"}, {"sv", "cp1252"},  {"da", "cp1252"}, {"no", "cp1252"},  {"nb", "cp1252"},
    {"nn", "cp1252"}, {"fi", "cp1252"},  {"is", "cp1252"}, {"fo", "cp1252"},  {"ga", "cp1252"},
    {"gd", "cp1252"}, {"cy", "cp1252"},  {"br", "cp1252"}, {"ca", "cp1252"},  {"eu", "cp1252"},
    {"gl", "cp1252"}, {"oc", "cp1252"},  {"co", "cp1252"}, {"lb", "cp1252"},  {"rm", "cp1252"},
    {"fy", "cp1252"}, {"af", "cp1252"},  {"id", "cp1252"}, {"ms", "cp1252"},  {"sw", "cp1252"},
    {"wa", "cp1252"}, {"ast", "cp1252"}, {"kl", "cp1252"}, {"fil", "cp1252"}, {"tl", "cp1252"},
    {"zu", "cp1252"}, {"xh", "cp1252"},  {"mi", "cp1252"}, {"ia", "cp1252"},
};

constexpr const char* NoCodePage = "ISO-8859-1";

// Builds the user message for the first unmappable character. The code point is hex, upper case,
// padded to at least four digits but never cut: U+E9 gives "00E9" and U+1F600 gives "1F600".
QString unmappableMessage(const EncodingEntry& enc, const Unmappable& u)
{
    const char32_t c = u.character;
    return QStringLiteral("%1 行目の「%2」(U+%3) は文字コード %4 で表せません。")
        .arg(QString::number(u.line), QString::fromUcs4(&c, 1),
             QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')),
             QString::fromLatin1(enc.shortName).toUpper());
}

QString unsupportedMessage(QStringView name)
{
    return QStringLiteral("文字コード %1 には対応していません。").arg(name);
}

} // namespace

// An entry's recordedName takes precedence; otherwise the name as given is upper-cased, so "cp932"
// gives "CP932". Unknown names are upper-cased rather than rejected.
QString encodingNameFor(QStringView name)
{
    if (const EncodingEntry* enc = findEncoding(name); enc && enc->recordedName)
        return QString::fromLatin1(enc->recordedName);
    return name.toString().toUpper();
}

// Returns an empty string for a name findEncoding does not know, so callers can test support with
// isEmpty().
QString canonicalEncoding(QStringView name)
{
    const EncodingEntry* enc = findEncoding(name);
    return enc ? QString::fromLatin1(enc->shortName) : QString();
}

// Takes the first non-empty variable in POSIX precedence order, LC_ALL before LC_CTYPE before
// LANG. Returns "C" when all three are unset or empty.
QString processLocale()
{
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

// The script modifiers are checked before the table because the table's rows give sr cp1251 and uz
// cp1254. So "sr@latin" yields cp1250 and "uz@cyrillic" yields cp1251.
QString systemCodePage(QStringView locale)
{
    const LocaleParts parts = splitLocale(locale);
    if (parts.language == u"sr" && parts.modifier == u"latin")
        return QStringLiteral("cp1250");
    if (parts.language == u"uz" && parts.modifier == u"cyrillic")
        return QStringLiteral("cp1251");
    for (const LanguagePage& lp : LanguagePages)
        if (parts.language == QLatin1StringView(lp.language))
            return QString::fromLatin1(lp.page);
    return QString::fromLatin1(NoCodePage);
}

namespace {

// validUtf8 is set only on the branch that ran isValidUtf8 over the whole input, and is passed on
// to decode.
struct Guess {
    QString name;
    bool validUtf8 = false; // the whole input was checked and is well-formed UTF-8
};

// Each step returns as soon as it decides, so a mark overrides a directive and a directive
// overrides content.
Guess guess(QByteArrayView bytes, QStringView locale)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("utf8bom")};
    if (bytes.startsWith("\xFF\xFE"))
        return {QStringLiteral("ucs2le")};
    if (bytes.startsWith("\xFE\xFF"))
        return {QStringLiteral("ucs2be")};

    static constexpr QByteArrayView Directive("{%encoding ");
    if (bytes.size() > Directive.size() &&
        bytes.first(Directive.size()).compare(Directive, Qt::CaseInsensitive) == 0) {
        // The name ends at "}" on the first line; a name we cannot convert is no help,
        // so the guess goes on as if the directive were not there.
        const QByteArrayView rest =
            bytes.sliced(Directive.size())
                .first(std::min<qsizetype>(bytes.size() - Directive.size(), 64));
        const qsizetype close = rest.indexOf('}');
        const qsizetype lineEnd = findLineBreak(rest.data(), rest.size());
        // close > 0 rejects an empty name before "}". The brace must also come before the first
        // line break: "{%encoding cp1251}\r\n" gives close 6 and lineEnd 7, so "cp1251" is taken.
        if (close > 0 && (lineEnd < 0 || close < lineEnd)) {
            const QString name = QString::fromLatin1(rest.first(close).trimmed());
            if (!name.isEmpty())
                if (const EncodingEntry* enc = findEncoding(name))
                    return {QString::fromLatin1(enc->shortName)};
        }
    }

    // These run before the UTF-8 check because ISO-2022-JP is 7-bit and UTF-16 text of ASCII is
    // all low bytes; both would otherwise pass as valid UTF-8.
    if (QString detected = detectBeforeUtf8(bytes); !detected.isEmpty())
        return {detected};
    if (isValidUtf8(bytes.data(), bytes.size()))
        return {QStringLiteral("utf8"), true};
    // The locale's page is used whenever legacy detection returns nothing.
    const QString fallback = systemCodePage(locale);
    const QString detected = detectLegacyEncoding(bytes, fallback);
    return {detected.isEmpty() ? fallback : detected};
}

} // namespace

QString guessEncoding(QByteArrayView bytes, QStringView locale)
{
    return guess(bytes, locale).name;
}

namespace Internal {
// Keep, and any value the switch does not name, yields "NONE".
QString lineEndingName(Break br)
{
    switch (br) {
    case Break::CR:
        return QStringLiteral("CR");
    case Break::LF:
        return QStringLiteral("LF");
    case Break::CRLF:
        return QStringLiteral("CRLF");
    case Break::Keep:
        break;
    }
    return QString::fromLatin1(NoLineEndingName);
}
} // namespace Internal

QString detectLineEnding(QByteArrayView text)
{
    return lineEndingName(firstBreak(text.data(), text.size()));
}

namespace {
void decodeInto(DecodeResult& r, const EncodingEntry& enc, QByteArray&& bytes,
                bool validUtf8 = false)
{
    Decoded d = decode(enc, std::move(bytes), validUtf8);
    r.ok = true;
    r.text = std::move(d.text);
    r.invalidBytes = d.invalidBytes;
    if (d.invalidBytes > 0) {
        r.firstInvalidOffset = d.firstInvalidInput;
        r.firstInvalidLine = 1 + lineBreaksBefore(r.text.constData(), d.firstInvalidOutput);
    }
    const LineBreaks breaks = scanLineBreaks(r.text.constData(), r.text.size());
    r.lineEnding = lineEndingName(breaks.first);
    r.mixedLineEndings = breaks.mixed;
}
} // namespace

// guess must read the bytes before they are moved into decodeInto.
DecodeResult decodeFileBytes(QByteArray bytes, QStringView locale)
{
    DecodeResult r;
    const Guess g = guess(bytes, locale);
    r.encoding = g.name;
    const EncodingEntry* enc = findEncoding(r.encoding);
    Q_ASSERT(enc); // the guess only names encodings it can decode
    decodeInto(r, *enc, std::move(bytes), g.validUtf8);
    return r;
}

// For an unknown name, ok stays false and encoding stays empty; only the message is set. validUtf8
// is not passed here, so decode gets its default of false.
DecodeResult decodeFileBytesAs(QByteArray bytes, QStringView encoding)
{
    DecodeResult r;
    const EncodingEntry* enc = findEncoding(encoding);
    if (!enc) {
        r.message = unsupportedMessage(encoding);
        return r;
    }
    r.encoding = QString::fromLatin1(enc->shortName);
    decodeInto(r, *enc, std::move(bytes));
    return r;
}

namespace {
// An error text from the encoder takes precedence; the unmappable message is built only when there
// is no such text and ok is false.
EncodeResult toEncodeResult(const EncodingEntry& enc, Encoded e)
{
    EncodeResult r;
    r.ok = e.ok;
    r.bytes = std::move(e.bytes);
    r.unmappable = e.unmappable;
    if (!e.error.isEmpty())
        r.message = e.error;
    else if (!e.ok)
        r.message = unmappableMessage(enc, e.unmappable);
    return r;
}
} // namespace

// breakFromName maps the line-ending name to a Break before encoding.
EncodeResult encodeText(const QByteArray& utf8Text, QStringView lineEnding, QStringView encoding,
                        UnmappablePolicy policy)
{
    EncodeResult r;
    const EncodingEntry* enc = findEncoding(encoding);
    if (!enc) {
        r.message = unsupportedMessage(encoding);
        return r;
    }
    return toEncodeResult(*enc, Internal::encode(*enc, utf8Text, breakFromName(lineEnding), policy));
}

// When either name is unknown, the message names from if it is unknown and otherwise to.
EncodeResult convertEncoding(const QByteArray& bytes, QStringView from, QStringView to,
                             UnmappablePolicy policy)
{
    EncodeResult r;
    const EncodingEntry* source = findEncoding(from);
    const EncodingEntry* target = findEncoding(to);
    if (!source || !target) {
        r.message = unsupportedMessage(source ? to : from);
        return r;
    }
    // Both names resolved to the same entry, so the bytes are returned without decoding, including
    // any invalid input.
    if (source == target) {
        r.ok = true;
        r.bytes = bytes;
        return r;
    }
    // Invalid input in the source becomes U+FFFD here; Break::Keep leaves every line break as
    // decoded.
    const Decoded d = decode(*source, QByteArray(bytes));
    return toEncodeResult(*target, Internal::encode(*target, d.text, Break::Keep, policy));
}

} // namespace Zun
