// Decoding in every encoding a file can be opened in ("reopen with"), the save of the
// decoded text in the same encoding, a conversion to another one, and the command
// interpreter's output decoded in chunks.
#include "fuzzinput.h"

#include "documents/core/encoding.h"

#include <QStringDecoder>

using namespace Zun;

namespace {

const char16_t* const kConsoleLocales[] = {
    u"ja_JP.UTF-8", u"ja_JP.eucJP", u"ru_RU.KOI8-R",  u"C",
    u"ja_JP.SJIS",  u"el_GR.UTF-8", u"zh_CN.GB18030", u"de_DE.ISO-8859-15"};

// QString::fromUtf8 would drop a leading U+FEFF, which is a character of the text here.
bool validUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && text.toUtf8() == bytes;
}

void decodeConsole(QStringView locale, QByteArrayView bytes, quint8 split)
{
    QByteArray whole;
    {
        ConsoleTextDecoder d(locale);
        whole = d.toUtf8(bytes) + d.flush();
    }
    QByteArray chunked;
    ConsoleTextDecoder d(locale);
    const qsizetype step = qMax<qsizetype>(1, split);
    for (qsizetype pos = 0; pos < bytes.size(); pos += step)
        chunked += d.toUtf8(bytes.sliced(pos, qMin(step, bytes.size() - pos)));
    chunked += d.flush();
    // The console's own codeset is decoded by one stream; a UTF-8 console reads valid UTF-8
    // as it is. (Other output switches to the system code page where the read shows it.)
    const bool utf8Console = consoleEncoding(locale) == u"UTF-8";
    if (!utf8Console || validUtf8(bytes))
        ZunFuzz::check(chunked == whole, "console output decodes the same whatever the reads");
    utf8ToConsoleText(whole, locale);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const quint8 pick = in.byte();
    const quint8 target = in.byte();
    const quint8 split = in.byte();
    const QByteArray bytes = in.rest().toByteArray();
    const QString encoding =
        QLatin1String(ReopenEncodingChoices[pick % ReopenEncodingChoices.size()].shortName);

    const DecodeResult decoded = decodeFileBytesAs(bytes, encoding);
    ZunFuzz::check(decoded.ok, "every offered encoding decodes");
    ZunFuzz::check(validUtf8(decoded.text), "decoded text is UTF-8");
    ZunFuzz::check((decoded.invalidBytes == 0) == (decoded.firstInvalidOffset < 0),
                   "a first undecodable position exactly when there is one");
    ZunFuzz::check(decoded.firstInvalidOffset < bytes.size(), "undecodable position inside");

    const QString lineEnding = decoded.lineEnding;
    const EncodeResult replaced =
        encodeText(decoded.text, lineEnding, encoding, UnmappablePolicy::Replace);
    ZunFuzz::check(replaced.ok, "a save with replacements always succeeds");
    const EncodeResult saved = encodeText(decoded.text, lineEnding, encoding);
    if (saved.ok && decoded.invalidBytes == 0 && !decoded.mixedLineEndings) {
        const DecodeResult again = decodeFileBytesAs(saved.bytes, encoding);
        ZunFuzz::check(again.invalidBytes == 0, "a saved file decodes cleanly");
        // A text without breaks is saved as it is; breaks all of one kind stay that kind.
        ZunFuzz::check(again.text == decoded.text, "a saved file reads back as the same text");
    }

    const QString to = QLatin1String(EncodingNames[target % EncodingNames.size()]);
    convertEncoding(bytes, encoding, to, UnmappablePolicy(target >> 7));

    decodeConsole(QStringView(kConsoleLocales[split % 8]), bytes, split >> 3);
    return 0;
}
