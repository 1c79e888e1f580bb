#include "documents/core/encoding.h"

#include "documents/core/textcodec_p.h"

#include <cstring>

namespace Zun {

using namespace Internal;

namespace {

bool namesUtf8(const QString& codeset)
{
    const QString key = codeset.toLower().remove(u'-').remove(u'_');
    return key == u"utf8";
}

// The C locale's ASCII: shells there pass bytes through, which nowadays are UTF-8.
bool namesAscii(const QString& codeset)
{
    const QString key = codeset.toLower().remove(u'-').remove(u'_');
    return key == u"ansix3.41968" || key == u"ascii" || key == u"usascii" || key == u"646";
}

// Converts a chunk to UTF-8, leaving an incomplete last character in `from` unless
// flushing.
QByteArray convertToUtf8(UConverter* from, UConverter* utf8, QByteArrayView bytes, bool flush)
{
    QByteArray out(bytes.size() * 3 + 16, Qt::Uninitialized);
    char* target = out.data();
    const char* src = bytes.data();
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_convertEx(utf8, from, &target, out.data() + out.size(), &src, src + bytes.size(), pivot,
                   &pivotSource, &pivotTarget, pivot + 1024, false, flush, &err);
    out.resize(U_SUCCESS(err) ? target - out.constData() : 0);
    return out;
}

} // namespace

QString consoleEncoding(QStringView locale)
{
    const QString codeset = splitLocale(locale).codeset;
    if (codeset.isEmpty() || namesUtf8(codeset) || namesAscii(codeset))
        return QStringLiteral("UTF-8");
    return codeset;
}

struct ConsoleTextDecoder::Private {
    ConverterPtr utf8;
    ConverterPtr console;  // the console's own codeset when it is not UTF-8
    ConverterPtr fallback; // UTF-8 console: the system code page for other output
    bool fallbackPending = false;
    QByteArray held; // a trailing CR, or the start of a character cut by the read

    QByteArray decode(QByteArray data, bool flush)
    {
        held.clear();
        // The first CR of a CR CR pair may end this read. Pairs form from the left of a run of
        // CRs, so only a run of odd length leaves one waiting for its partner: holding back
        // the last CR of an even run would keep a finished pair apart.
        if (!flush) {
            qsizetype run = 0;
            while (run < data.size() && data[data.size() - 1 - run] == '\r')
                ++run;
            if (run % 2 == 1) {
                held = "\r";
                data.chop(1);
            }
        }
        data.replace("\r\r", "\r");
        if (!utf8)
            return data; // no converter could be opened: pass the bytes on
        if (console)
            return convertToUtf8(console.get(), utf8.get(), data, flush);
        if (!fallbackPending) {
            const Utf8Scan scan = scanUtf8(data.constData(), data.size());
            if (scan.validLength == data.size())
                return data;
            if (scan.truncated && !flush) {
                held.prepend(data.sliced(scan.validLength));
                data.truncate(scan.validLength);
                return data;
            }
        }
        if (!fallback)
            return data;
        QByteArray out = convertToUtf8(fallback.get(), utf8.get(), data, flush);
        fallbackPending = ucnv_toUCountPending(fallback.get(), nullptr) > 0;
        return out;
    }
};

ConsoleTextDecoder::ConsoleTextDecoder(QStringView locale) : m_d(std::make_unique<Private>())
{
    QString error;
    m_d->utf8 = openConverter("UTF-8", &error);
    const QString codeset = consoleEncoding(locale);
    if (!namesUtf8(codeset)) {
        m_d->console = openConverter(codeset.toLatin1().constData(), &error);
    } else {
        const EncodingEntry* page = findEncoding(systemCodePage(locale));
        if (page && page->codec == Codec::CodePage)
            m_d->fallback = openConverter(page->icuName, &error);
    }
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
}

ConsoleTextDecoder::~ConsoleTextDecoder() = default;

QByteArray ConsoleTextDecoder::toUtf8(QByteArrayView chunk)
{
    QByteArray data = m_d->held;
    data.append(chunk);
    return m_d->decode(std::move(data), false);
}

QByteArray ConsoleTextDecoder::flush()
{
    return m_d->decode(m_d->held, true);
}

QByteArray utf8ToConsoleText(QByteArrayView utf8Text, QStringView locale)
{
    QByteArray text = utf8Text.toByteArray().replace("\r\r", "\r");
    const QString codeset = consoleEncoding(locale);
    if (namesUtf8(codeset) || text.isEmpty())
        return text;
    QString error;
    ConverterPtr cnv = openConverter(codeset.toLatin1().constData(), &error);
    if (!cnv)
        return text;
    const QString unicode = QString::fromUtf8(text);
    QByteArray out(unicode.size() * ucnv_getMaxCharSize(cnv.get()) + 16, Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(cnv.get(), out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar*>(unicode.utf16()),
                                      int32_t(unicode.size()), &err);
    out.resize(U_SUCCESS(err) ? n : 0);
    return out;
}

} // namespace Zun
