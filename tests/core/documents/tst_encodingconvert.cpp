/*
 * Tests the encoding layer that reads and writes documents. It covers detecting and decoding file
 * bytes, encoding edited text back, converting between encodings, and reporting input that cannot
 * be decoded or mapped. Most tests are QtTest data-driven pairs: a `_data` slot declares columns
 * and adds rows, and the matching slot fetches each row and checks the results of
 * Zun::decodeFileBytes, decodeFileBytesAs, encodeText or convertEncoding. Several tests compare
 * the program's decoder with ICU's, opened by name through icuNameOf and strictDecoder, one byte
 * or one pair at a time. Round-trip tests require that decoding and then encoding with the
 * reported encoding and line ending gives back the input bytes exactly.
 */
#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"

#include "zuntest.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

namespace {

// Builds UTF-16 bytes from UTF-8 text, with U+FEFF first when `mark` is set. Each QChar is one
// UTF-16 unit, so a character above U+FFFF comes out as two surrogate units. For example, "a"
// big-endian with a mark gives FE FF 00 61.
QByteArray utf16(const char* utf8, bool bigEndian, bool mark = true)
{
    QString text = QString::fromUtf8(utf8);
    if (mark)
        text.prepend(QChar(0xFEFF));
    QByteArray out;
    for (const QChar c : text) {
        // Splits the unit into its high and low byte; `bigEndian` only chooses which of the two is
        // appended first.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// Every byte the single-byte page defines except CR and LF, in CR LF lines of 32.
QByteArray everyDefinedByte(const QString& encoding)
{
    // Skipping CR and LF means the only line breaks are the inserted CR LF pairs, which is why
    // roundTripEveryByte can expect "CRLF" as the detected ending.
    QByteArray out;
    int inLine = 0;
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n')
            continue;
        // A byte counts as defined when the program's own decoder, given that byte alone, reports
        // no invalid bytes.
        if (Zun::decodeFileBytesAs(QByteArray(1, char(b)), encoding).invalidBytes != 0)
            continue;
        out.append(char(b));
        // Breaks the line after 32 bytes; 254 defined bytes, for example, give seven full lines
        // each ending in CR LF and a last line of 30 bytes with no break.
        if (++inLine == 32) {
            out.append("\r\n");
            inLine = 0;
        }
    }
    return out;
}

// ①②⑳Ⅰⅹⅰ㈱№℡～∥－￠￡￢髙﨑ｶﾀｶﾅ in the bytes Windows writes for them.
const QByteArray Cp932Specials("\x87\x40\x87\x41\x87\x53\x87\x54\xFA\x49\xFA\x40\x87\x8A\x87\x82"
                               "\x87\x84\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\xFB\xFC"
                               "\xFA\xB1\xB6\xC0\xB6\xC5");
// UTF-8 form of Cp932Specials, character for character; the "cp932 specials" decode row expects
// exactly these bytes.
const char* const Cp932SpecialsText = "①②⑳Ⅰⅹⅰ㈱№℡～∥－￠￡￢髙﨑ｶﾀｶﾅ";

// ICU's converter for a code page of the table, as the program opens it.
const char* icuNameOf(const QString& encoding)
{
    // Built once on first use; keys are the program's lower-case encoding names, and values are
    // the names passed to ucnv_open.
    static const QHash<QString, const char*> names{
        {"iso88591", "ISO-8859-1"}, {"iso885915", "ISO-8859-15"}, {"iso88592", "ISO-8859-2"},
        {"cp1250", "windows-1250"}, {"cp1251", "windows-1251"},   {"cp1252", "windows-1252"},
        {"cp1253", "windows-1253"}, {"cp1254", "windows-1254"},   {"cp1255", "windows-1255"},
        {"cp1256", "windows-1256"}, {"cp1257", "windows-1257"},   {"cp1258", "windows-1258"},
        {"cp437", "ibm-437"},       {"cp874", "windows-874"},     {"cp932", "windows-31j"},
        {"eucjp", "EUC-JP"},        {"iso2022jp", "ISO-2022-JP"}};
    // An encoding missing from the table gives a null pointer.
    return names.value(encoding);
}

// Deleter for std::unique_ptr, so the converter is closed on every return, including the early
// returns a failed QVERIFY makes.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's converter that stops at the first byte it cannot decode.
Converter strictDecoder(const QString& encoding)
{
    UErrorCode err = U_ZERO_ERROR;
    // A name ICU cannot open sets `err`, and the function then returns an empty Converter.
    Converter cnv(ucnv_open(icuNameOf(encoding), &err));
    if (U_FAILURE(err))
        return nullptr;
    // With the stop callback, ICU reports an error at the first undefined or unmappable input
    // instead of writing a substitute character.
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    // `err` is checked again because setting the callback can fail too.
    return U_SUCCESS(err) ? std::move(cnv) : nullptr;
}

// `bytes` decoded by ICU; false when any byte is invalid or unmapped.
bool decodeStrictly(UConverter* cnv, const QByteArray& bytes, QString* text)
{
    // Two UTF-16 units per input byte, plus four so that even empty input gets a nonzero buffer.
    std::vector<UChar> out(size_t(bytes.size()) * 2 + 4);
    UErrorCode err = U_ZERO_ERROR;
    // The converter is reused across calls (256 single bytes in undefinedBytesAreIcus), so any
    // state left by the previous input is cleared first.
    ucnv_resetToUnicode(cnv);
    // ucnv_toUChars treats the input as complete, so a sequence cut off by the end also ends in an
    // error under the stop callback.
    const int32_t n = ucnv_toUChars(cnv, out.data(), int32_t(out.size()), bytes.constData(),
                                    int32_t(bytes.size()), &err);
    // Any failure, a buffer overflow included, returns false and leaves `*text` unchanged.
    if (U_FAILURE(err))
        return false;
    *text = QString(reinterpret_cast<const QChar*>(out.data()), n);
    return true;
}

} // namespace

// QtTest runs each private slot as a test; a slot named with `_data` runs first and supplies the
// rows for the slot of the same name.
class TestEncodingConvert : public QObject {
    Q_OBJECT

private slots:
    // An unedited document is saved byte for byte as it was read.
    void roundTripFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnding");
        // The locale is passed to decodeFileBytes along with the bytes. Other rows use "C" and
        // "ru_RU.UTF-8" and expect different detected encodings for single-byte input.
        const QString ja = QStringLiteral("ja_JP.UTF-8");

        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                       "\xE3\x81\x82\r\nb\r\n")
                                         << ja << "utf8bom"
                                         << "CRLF";
        // A file holding only the mark has no line break, so the expected line ending is "NONE".
        QTest::newRow("UTF-8 with mark, mark only") << QByteArray("\xEF\xBB\xBF") << ja << "utf8bom"
                                                    << "NONE";
        QTest::newRow("UTF-8 without mark") << QByteArray("a\nb\xE2\x82\xAC\n") << ja << "utf8"
                                            << "LF";
        // utf16 adds the mark by default. The emoji becomes a surrogate pair, yet the detected
        // name is still ucs2le.
        QTest::newRow("UCS-2 LE, surrogate pair")
            << utf16("a\xF0\x9F\x98\x80\r\nb\r\n", false) << ja << "ucs2le"
            << "CRLF";
        QTest::newRow("UCS-2 BE, surrogate pair")
            << utf16("\xF0\x9F\x98\x80\nb", true) << ja << "ucs2be"
            << "LF";
        // Only lone CRs appear here, the first one right after the mark, so the ending is "CR".
        QTest::newRow("UCS-2 LE starting with a line break")
            << utf16("\rx\r", false) << ja << "ucs2le"
            << "CR";
        // Mixes the NEC and IBM characters with ASCII backslash and tilde and a plain double-byte
        // pair; all of them must be written back unchanged.
        QTest::newRow("cp932 NEC and IBM characters") << Cp932Specials + "\r\n\\~\x82\xA0\r\n"
                                                      << ja << "cp932"
                                                      << "CRLF";
        QTest::newRow("cp1251 on a Russian system")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\n") << "ru_RU.UTF-8"
            << "cp1251"
            << "LF";
        // Bytes 80 to 9F are included, so C1 positions must survive the round trip too. The
        // detected name is expected in the form "ISO-8859-1", because the comparison is literal.
        QTest::newRow("Latin-1 in the C locale") << QByteArray("caf\xE9\r\x80\x9F\xFF\r") << "C"
                                                 << "ISO-8859-1"
                                                 << "CR";
        // あいう漢字ｱｲ①, then 0212's 丂 (8F B0 A1), in EUC-JP and ISO-2022-JP.
        QTest::newRow("EUC-JP in the C locale, half-width and JIS X 0212")
            << QByteArray("\xA4\xA2\xA4\xA4\xA4\xA6\xB4\xC1\xBB\xFA\x8E\xB1\x8E\xB2\xAD\xA1\r\n"
                          "\x8F\xB0\xA1\xA4\xC7\xA4\xB9\xA1\xA3\r\n")
            << "C"
            << "EUC-JP"
            << "CRLF";
        // The escape sequences switch into a double-byte set and back on each line, and encodeText
        // must reproduce the same escapes for the bytes to match.
        QTest::newRow("ISO-2022-JP mail, shifts on every line")
            << QByteArray("Subject: test\n\x1B$B$\"$$$&4A;z\x1B(B ok\n\x1B$B$G$9!#\x1B(B\n")
            << "ja_JP.UTF-8"
            << "ISO-2022-JP"
            << "LF";
        // No mark is present, so detection must find UTF-16LE from the content alone.
        QTest::newRow("UTF-16LE without mark")
            << utf16("int x; // \xE5\x80\xA4\r\n\xF0\x9F\x98\x80\r\n", false, false) << "C"
            << "UTF-16LE"
            << "CRLF";
        QTest::newRow("UTF-16BE without mark")
            << utf16("Hello, \xE4\xB8\x96\xE7\x95\x8C\n", true, false) << "ja_JP.UTF-8"
            << "UTF-16BE"
            << "LF";
    }
    void roundTripFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnding);
        // Detection is given only the bytes and the locale; every expected property comes from the
        // row.
        const Zun::DecodeResult d = Zun::decodeFileBytes(bytes, locale);
        QVERIFY(d.ok);
        QCOMPARE(d.encoding, encoding);
        QCOMPARE(d.lineEnding, lineEnding);
        QCOMPARE(d.invalidBytes, 0);
        // `d.text` is UTF-8 and must not keep the UTF-8 mark; for utf8bom, encodeText adds it back
        // from the encoding name alone.
        QVERIFY(!d.text.startsWith("\xEF\xBB\xBF"));
        // Encodes with exactly what detection reported, so any mismatch in encoding or line ending
        // shows up as a byte difference.
        const Zun::EncodeResult e = Zun::encodeText(d.text, d.lineEnding, d.encoding);
        QVERIFY2(e.ok, qPrintable(e.message));
        QCOMPARE(e.bytes, bytes);
    }

    void roundTripEveryByte_data()
    {
        QTest::addColumn<QString>("encoding");
        // One row for each name in Zun::EncodingNames except utf8 and cp932.
        for (const char* name : Zun::EncodingNames)
            if (QByteArrayView(name) != "utf8" && QByteArrayView(name) != "cp932")
                QTest::newRow(name) << QString::fromLatin1(name);
    }
    void roundTripEveryByte()
    {
        QFETCH(QString, encoding);
        const QByteArray bytes = everyDefinedByte(encoding);
        // Guards against a page where the decoder rejects most bytes, which would leave very
        // little to check. The size includes the inserted CR LF pairs.
        QVERIFY(bytes.size() > 240);
        const Zun::DecodeResult d = Zun::decodeFileBytesAs(bytes, encoding);
        QCOMPARE(d.invalidBytes, 0);
        QCOMPARE(d.lineEnding, QStringLiteral("CRLF"));
        // Encodes with the row's name rather than `d.encoding`, so the name given to
        // decodeFileBytesAs is the one tested.
        const Zun::EncodeResult e = Zun::encodeText(d.text, d.lineEnding, encoding);
        QVERIFY2(e.ok, qPrintable(e.message));
        QCOMPARE(e.bytes, bytes);
    }

    // Decoding goes through tables made from ICU: every double-byte code of cp932 must
    // read as ICU reads it.
    void cp932PairsReadAsIcuReadsThem()
    {
        UErrorCode err = U_ZERO_ERROR;
        // "windows-31j" is the same ICU name icuNameOf gives for cp932.
        UConverter* icu = ucnv_open("windows-31j", &err);
        QVERIFY(U_SUCCESS(err));
        // Stop callback: undefined pairs fail and are skipped below instead of being compared as
        // substitutes.
        ucnv_setToUCallBack(icu, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        int defined = 0;
        QStringList differing;
        // Leads 81 to FC and trails 40 to FC cover every double-byte code. A lead that ICU reads
        // as a character on its own yields two characters, and these are compared the same way.
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                UChar out[4];
                // The error must be reset before each conversion, because ICU calls return at once
                // when `err` already holds a failure.
                err = U_ZERO_ERROR;
                const int32_t n = ucnv_toUChars(icu, out, 4, pair, 2, &err);
                if (U_FAILURE(err))
                    continue;
                ++defined;
                // decodeFileBytesAs returns UTF-8 bytes, so ICU's UTF-16 result is converted
                // before comparing.
                const QByteArray expected =
                    QString(reinterpret_cast<const QChar*>(out), n).toUtf8();
                if (Zun::decodeFileBytesAs(QByteArray(pair, 2), u"cp932").text != expected)
                    differing.append(QString::number(lead << 8 | trail, 16));
            }
        }
        ucnv_close(icu);
        // Ensures ICU's table was really walked; without this, a converter that defined nothing
        // would still produce an empty `differing` list.
        QVERIFY(defined > 7000);
        QCOMPARE(differing, QStringList());
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("invalidBytes");
        QTest::newRow("cp932 specials")
            << Cp932Specials << "cp932" << QByteArray(Cp932SpecialsText) << 0;
        // Unlike some Shift JIS tables, 5C and 7E here decode as backslash and tilde.
        QTest::newRow("cp932 backslash and tilde stay ASCII")
            << QByteArray("\\~") << "cp932" << QByteArray("\\~") << 0;
        // The NEC-selected twin EE EF must read as the same character as FA 40 in Cp932Specials.
        QTest::newRow("cp932 NEC-selected IBM twin")
            << QByteArray("\xEE\xEF") << "cp932" << QByteArray("ⅰ") << 0;
        // The undefined byte becomes one U+FFFD (EF BF BD in UTF-8), and the bytes around it are
        // kept.
        QTest::newRow("cp932 undefined byte") << QByteArray("a\xFF"
                                                            "b")
                                              << "cp932"
                                              << QByteArray("a\xEF\xBF\xBD"
                                                            "b")
                                              << 1;
        // 1A, 1C and 7F pass through as themselves rather than as cp437 graphic characters, while
        // 80 decodes to the two UTF-8 bytes C3 87.
        QTest::newRow("cp437 control bytes as everywhere else")
            << QByteArray("\x1A\x1C\x7F\x80") << "cp437" << QByteArray("\x1A\x1C\x7F\xC3\x87") << 0;
        // EC decodes to a separate combining mark after the letter; no normalization joins the
        // two.
        QTest::newRow("cp1258 keeps the tone mark apart")
            << QByteArray("\xEA\xEC") << "cp1258" << QByteArray("\xC3\xAA\xCC\x81") << 0;
        QTest::newRow("cp1253 undefined byte")
            << QByteArray("\xD2") << "cp1253" << QByteArray("\xEF\xBF\xBD") << 1;
        QTest::newRow("Latin-9 euro")
            << QByteArray("\xA4") << "iso885915" << QByteArray("\xE2\x82\xAC") << 0;
        QTest::newRow("Thai") << QByteArray("\xA1") << "cp874" << QByteArray("\xE0\xB8\x81") << 0;
        QTest::newRow("UCS-2 LE without mark")
            << QByteArray("a\0", 2) << "ucs2le" << QByteArray("a") << 0;
        QTest::newRow("UCS-2 surrogate pair")
            << QByteArray("\x3D\xD8\x00\xDE", 4) << "ucs2le" << QByteArray("\xF0\x9F\x98\x80") << 0;
        // 00 D8 is an unpaired surrogate (one U+FFFD, 2 bytes), "a\0" decodes to "a", and the odd
        // trailing "b" is one more U+FFFD (1 byte), for 3 invalid bytes in all.
        QTest::newRow("UCS-2 unpaired surrogate and odd byte") << QByteArray("\x00\xD8"
                                                                             "a\0"
                                                                             "b",
                                                                             5)
                                                               << "ucs2le"
                                                               << QByteArray("\xEF\xBF\xBD"
                                                                             "a\xEF\xBF\xBD")
                                                               << 3;
        // The mark is not part of the text, so "a" alone remains.
        QTest::newRow("UTF-8 mark removed") << QByteArray("\xEF\xBB\xBF"
                                                          "a")
                                            << "utf8bom" << QByteArray("a") << 0;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, expected);
        QFETCH(int, invalidBytes);
        const Zun::DecodeResult d = Zun::decodeFileBytesAs(bytes, encoding);
        QVERIFY(d.ok);
        // `d.text` is UTF-8 bytes, so it is compared with the row's QByteArray directly.
        QCOMPARE(d.text, expected);
        QCOMPARE(d.invalidBytes, qsizetype(invalidBytes));
    }

    // Input an encoding does not define is counted, each unit becomes one U+FFFD, and
    // the first one is located: its line in the text and its offset in the file.
    void undecodableInput_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("invalidBytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("offset");
        const QByteArray R("\xEF\xBF\xBD"); // U+FFFD
        // Builds a QByteArray with an explicit length so embedded NULs are kept.
        const auto raw = [](const char* s, int n) { return QByteArray(s, n); };

        // With nothing invalid, the line is 0 and the offset is -1.
        QTest::newRow("UTF-8, well-formed") << "utf8" << QByteArray("a\r\n\xE3\x81\x82") << 0
                                            << QByteArray("a\r\n\xE3\x81\x82") << 0 << -1;
        QTest::newRow("UTF-8, stray continuation byte")
            << "utf8" << QByteArray("a\x80z") << 1 << "a" + R + "z" << 1 << 1;
        // An overlong lead is invalid on its own, so each of the two bytes is its own unit and its
        // own U+FFFD.
        QTest::newRow("UTF-8, overlong form: two bytes, two units")
            << "utf8" << QByteArray("\xC0\xAF") << 2 << R + R << 1 << 0;
        QTest::newRow("UTF-8, encoded surrogate: three units")
            << "utf8" << QByteArray("\xED\xA0\x80") << 3 << R + R + R << 1 << 0;
        QTest::newRow("UTF-8, above U+10FFFF")
            << "utf8" << QByteArray("\xF4\x90\x80\x80") << 4 << R + R + R + R << 1 << 0;
        QTest::newRow("UTF-8, sequence cut by an ASCII byte: one unit")
            << "utf8" << QByteArray("x\nb\xE3\x81z") << 2 << "x\nb" + R + "z" << 2 << 3;
        QTest::newRow("UTF-8, three-byte sequence cut by the end")
            << "utf8" << QByteArray("x\r\ny\xE3\x81") << 2 << "x\r\ny" + R << 2 << 4;
        QTest::newRow("UTF-8, four-byte sequence cut by the end")
            << "utf8" << QByteArray("\r\r\xF0\x9F\x98") << 3 << "\r\r" + R << 3 << 2;
        QTest::newRow("UTF-8, lead byte alone between two characters")
            << "utf8" << QByteArray("\xC3\xA9\xC3\xC3\xA9") << 1 << "\xC3\xA9" + R + "\xC3\xA9" << 1
            << 2;
        // The invalid FF comes after 8 ASCII bytes and one three-byte character, so its offset is
        // 8 + 3 = 11.
        QTest::newRow("UTF-8, invalid after 8 ASCII bytes and a well-formed run")
            << "utf8" << QByteArray("abcdefgh\xE3\x81\x82\xFF\xE3\x81\x82") << 1
            << "abcdefgh\xE3\x81\x82" + R + "\xE3\x81\x82" << 1 << 11;
        // Offset 5 is the 3 mark bytes plus "a" and LF; the line counts only text, so it is 2.
        QTest::newRow("UTF-8 with mark: offset counts the mark") << "utf8bom"
                                                                 << QByteArray("\xEF\xBB\xBF"
                                                                               "a\n\xFE")
                                                                 << 1 << "a\n" + R << 2 << 5;
        QTest::newRow("UCS-2 LE, lone high surrogate") << "ucs2le"
                                                       << raw("\x3D\xD8"
                                                              "a\0",
                                                              4)
                                                       << 2 << R + "a" << 1 << 0;
        // Offset 6 is the 2 mark bytes plus the two units "a" and LF; the low surrogate has no
        // high one before it.
        QTest::newRow("UCS-2 LE, lone low surrogate after the mark and a line")
            << "ucs2le"
            << raw("\xFF\xFE"
                   "a\0\n\0\x00\xDC",
                   8)
            << 2 << "a\n" + R << 2 << 6;
        QTest::newRow("UCS-2 LE, high surrogate at the end")
            << "ucs2le" << raw("a\0\x3D\xD8", 4) << 2 << "a" + R << 1 << 2;
        // The first D83D is followed by another high surrogate, so only it is invalid, and the
        // pair after it decodes.
        QTest::newRow("UCS-2 BE, high surrogate before a pair")
            << "ucs2be" << raw("\xD8\x3D\xD8\x3D\xDE\x00", 6) << 2 << R + "\xF0\x9F\x98\x80" << 1
            << 0;
        QTest::newRow("UCS-2 BE, odd last byte")
            << "ucs2be" << raw("\xFE\xFF\0a\0\r\0\nb", 9) << 1 << "a\r\n" + R << 2 << 8;
        // An invalid trail is not consumed together with the lead: the lead alone becomes U+FFFD
        // and the NUL is kept as text.
        QTest::newRow("cp932, lead byte before NUL keeps the NUL")
            << "cp932" << raw("\x82\0", 2) << 1 << R + raw("\0", 1) << 1 << 0;
        QTest::newRow("cp932, lead byte before a blank keeps the blank")
            << "cp932" << QByteArray("\x82 a") << 1 << R + " a" << 1 << 0;
        QTest::newRow("cp932, lead byte at the end")
            << "cp932" << QByteArray("ab\r\n\x82") << 1 << "ab\r\n" + R << 2 << 4;
        // 82 A0 decodes; 81 AD is a well-formed pair with no character, so it is one U+FFFD
        // counting 2 bytes, at offset 2.
        QTest::newRow("cp932, well-formed pair without a character: one unit")
            << "cp932" << QByteArray("\x82\xA0\x81\xAD") << 2 << "\xE3\x81\x82" + R << 1 << 2;
        QTest::newRow("cp932, undefined single byte")
            << "cp932" << QByteArray("\n\n\xFD") << 1 << "\n\n" + R << 3 << 2;
        // The C1 controls that Windows maps its unused bytes to read back as they were.
        QTest::newRow("cp1253, 90 is U+0090, FF undefined")
            << "cp1253" << QByteArray("\x90\xFF\xC1") << 1 << "\xC2\x90" + R + "\xCE\x91" << 1 << 1;
        QTest::newRow("cp1257, A1 undefined")
            << "cp1257" << QByteArray("a\xA1") << 1 << "a" + R << 1 << 1;
        QTest::newRow("cp1255, D9 undefined")
            << "cp1255" << QByteArray("\r\xE0\xD9") << 1 << "\r\xD7\x90" + R << 2 << 2;
        QTest::newRow("EUC-JP, lead byte before ASCII")
            << "eucjp" << QByteArray("x\r\n\xA4y") << 1 << "x\r\n" + R + "y" << 2 << 3;
        QTest::newRow("EUC-JP, pair cut by the end")
            << "eucjp" << QByteArray("\xA4\xA2\n\xA4") << 1 << "\xE3\x81\x82\n" + R << 2 << 3;
        // ESC $ B switches to double-byte mode, and the pair 29 21 there has no character. It
        // counts 2 bytes at offset 5: "a", LF and the 3 escape bytes come first.
        QTest::newRow("ISO-2022-JP, pair without a character")
            << "iso2022jp" << QByteArray("a\n\x1B$B\x29\x21\x1B(Bb") << 2 << "a\n" + R + "b" << 2 << 5;
        QTest::newRow("UTF-16LE without mark, odd last byte")
            << "utf16le" << raw("a\0b", 3) << 1 << "a" + R << 1 << 2;
        // Each of the 11 undefined bytes is counted and replaced on its own; the first is at
        // offset 0.
        QTest::newRow("cp1255, every undefined byte counts")
            << "cp1255" << QByteArray("\xCA\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF") << 11
            << R.repeated(11) << 1 << 0;
    }
    void undecodableInput()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(int, invalidBytes);
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, offset);
        const Zun::DecodeResult d = Zun::decodeFileBytesAs(bytes, encoding);
        QVERIFY(d.ok);
        // Compares in hex so a failure prints NULs and replacement bytes readably.
        QCOMPARE(d.text.toHex(' '), text.toHex(' '));
        QCOMPARE(d.invalidBytes, qsizetype(invalidBytes));
        QCOMPARE(d.firstInvalidLine, qsizetype(line));
        QCOMPARE(d.firstInvalidOffset, qsizetype(offset));
    }

    // A single-byte page leaves a byte undecoded exactly where ICU has no character.
    void undefinedBytesAreIcus_data()
    {
        QTest::addColumn<QString>("encoding");
        for (const char* name : Zun::EncodingNames)
            if (QByteArrayView(name) != "utf8" && QByteArrayView(name) != "cp932")
                QTest::newRow(name) << QString::fromLatin1(name);
    }
    void undefinedBytesAreIcus()
    {
        QFETCH(QString, encoding);
        // Fails below when icuNameOf has no entry for the name or ICU cannot open it.
        const Converter icu = strictDecoder(encoding);
        QVERIFY(icu);
        QString unused;
        QList<int> differing;
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            const bool icuDefines = decodeStrictly(icu.get(), byte, &unused);
            // Records bytes where the two disagree in either direction: defined by one decoder but
            // not the other.
            if ((Zun::decodeFileBytesAs(byte, encoding).invalidBytes == 0) != icuDefines)
                differing.append(b);
        }
        QCOMPARE(differing, QList<int>());
    }

    void encode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("expected");
        // Each precomposed letter with a tone mark is written as two bytes, a base letter and then
        // a mark, as "ệ" becomes EA F2.
        QTest::newRow("cp1258 precomposed letters")
            << QByteArray("Việt ế ậ ờ") << "cp1258"
            << QByteArray("Vi\xEA\xF2t \xEA\xEC \xE2\xF2 \xF5\xCC");
        QTest::newRow("cp437 control bytes")
            << QByteArray("\x1A\x1C\x7F") << "cp437" << QByteArray("\x1A\x1C\x7F");
        // UCS-2 writing still emits surrogate pairs for characters above U+FFFF, after the
        // little-endian mark.
        QTest::newRow("UCS-2 LE writes its mark and pairs")
            << QByteArray("\xF0\x9F\x98\x80") << "ucs2le"
            << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6);
        // Upper-case names are accepted, and empty text still gets the mark.
        QTest::newRow("empty UCS-2 BE is the mark")
            << QByteArray() << "UCS2BE" << QByteArray("\xFE\xFF");
        QTest::newRow("empty UTF-8 with mark is the mark")
            << QByteArray() << "UTF8BOM" << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("cp932 from EncodingName")
            << QByteArray("\xE3\x81\x82") << "CP932" << QByteArray("\x82\xA0");
        // The text is 65535 'a' followed by a three-byte character that straddles byte 65536, so
        // the character must be encoded whole across that boundary.
        QTest::newRow("three-byte character across the 64 KiB chunk edge")
            << QByteArray(65535, 'a') + "\xE3\x81\x82"
            << "cp932" << QByteArray(65535, 'a') + "\x82\xA0";
    }
    void encode()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, expected);
        // No row contains a line break, so the CRLF argument has nothing to change here.
        const Zun::EncodeResult e = Zun::encodeText(text, u"CRLF", encoding);
        QVERIFY2(e.ok, qPrintable(e.message));
        QCOMPARE(e.bytes, expected);
    }

    void unmappableReported_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<uint>("character");
        QTest::addColumn<qsizetype>("line");
        QTest::addColumn<qsizetype>("offset");
        // Offset is in the UTF-8 text: "ab", CR LF, "cd", CR LF and "x" make 9 bytes before the
        // snowman.
        QTest::newRow("snowman on line 3") << QByteArray("ab\r\ncd\r\nx\xE2\x98\x83y") << "cp932"
                                           << 0x2603u << qsizetype(3) << qsizetype(9);
        QTest::newRow("lines ended by LF, CR and CR LF")
            << QByteArray("a\nb\rc\r\nd \xE3\x81\x82") << "iso88591" << 0x3042u << qsizetype(4)
            << qsizetype(9);
        // Only the first unmappable character is reported; the later snowman does not change the
        // result.
        QTest::newRow("first of two") << QByteArray("\xC3\xA9 \xE2\x98\x83") << "cp1251" << 0xE9u
                                      << qsizetype(1) << qsizetype(0);
        // The character is reported as one code point, 0x1F600, not as a surrogate unit.
        QTest::newRow("character above U+FFFF") << QByteArray("x\xF0\x9F\x98\x80") << "cp1252"
                                                << 0x1F600u << qsizetype(1) << qsizetype(1);
        QTest::newRow("wave dash has no cp932 byte")
            << QByteArray("\xE3\x80\x9C") << "cp932" << 0x301Cu << qsizetype(1) << qsizetype(0);
        // U+FFFD, left by a bad byte on reading, has no cp932 byte either and is reported like any
        // other character.
        QTest::newRow("replacement character from a bad byte")
            << QByteArray("a\xEF\xBF\xBD") << "cp932" << 0xFFFDu << qsizetype(1) << qsizetype(1);
        QTest::newRow("past the first 64 KiB")
            << QByteArray(70000, 'a') + "\n\xE2\x98\x83"
            << "cp874" << 0x2603u << qsizetype(2) << qsizetype(70001);
        QTest::newRow("cp1258 letter without equivalent")
            << QByteArray("\xC5\x91") << "cp1258" << 0x151u << qsizetype(1) << qsizetype(0);
    }
    void unmappableReported()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, encoding);
        QFETCH(uint, character);
        QFETCH(qsizetype, line);
        QFETCH(qsizetype, offset);
        const Zun::EncodeResult e = Zun::encodeText(text, u"CRLF", encoding);
        // Without a policy, an unmappable character fails the whole encoding and no bytes are
        // returned.
        QVERIFY(!e.ok);
        QVERIFY(e.bytes.isEmpty());
        QCOMPARE(uint(e.unmappable.character), character);
        QCOMPARE(e.unmappable.line, line);
        QCOMPARE(e.unmappable.offset, offset);
    }

    void unmappableMessage()
    {
        const Zun::EncodeResult e =
            Zun::encodeText("ab\r\ncd\r\nx\xE2\x98\x83y", u"CRLF", u"cp932");
        // The message names the line, the character, its code point and the encoding in upper
        // case.
        QCOMPARE(e.message,
                 QStringLiteral("3 行目の「☃」(U+2603) は文字コード CP932 で表せません。"));
    }

    // After the user agreed to a lossy save, each character the page lacks is written as
    // "?", and the file reads back cleanly in its encoding: ICU's own substitutes are no
    // characters there (FC FC in cp932) or end the file for DOS tools (1A).
    void unmappableReplacedOnRequest_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("native");  // characters the page has
        QTest::addColumn<QString>("foreign"); // one more character it lacks
        // Names each row after its encoding.
        const auto row = [](const char* encoding, const char* native, const char* foreign) {
            QTest::newRow(encoding)
                << encoding << QString::fromUtf8(native) << QString::fromUtf8(foreign);
        };
        row("iso88591", "é", "€");
        row("iso885915", "€", "¤");
        row("iso88592", "ő", "ñ");
        row("cp1250", "ő", "ñ");
        row("cp1251", "Ж", "é");
        row("cp1252", "é€", "ő");
        row("cp1253", "Ω", "Ж");
        row("cp1254", "ğ", "Ж");
        row("cp1255", "א", "Ж");
        row("cp1256", "ع", "Ж");
        row("cp1257", "ą", "Ж");
        // Precomposed Vietnamese is written decomposed, never as "?"; ő has no form there.
        row("cp1258", "ế Việt", "ő");
        row("cp437", "é░", "€");
        row("cp874", "ก", "é");
        // The wave dash has a cp932 byte only as a fallback, which stays off.
        row("cp932", "あ①ｶ\\~", "〜");
        row("eucjp", "あ①ｶ\\~", "ก");
        // The "?" must reach the file in ASCII, not as half of a double-byte pair.
        row("iso2022jp", "あ①", "ｶ");
    }
    void unmappableReplacedOnRequest()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, native);
        QFETCH(QString, foreign);
        // A character above U+FFFF is one "?", not one per UTF-16 unit.
        const QString text = "a" + native + foreign + "☃\r\n😀b" + foreign + "\r\n";
        // `foreign` and the snowman each become one "?", and the emoji becomes a single "?".
        const QString expected = "a" + native + "??\r\n?b?\r\n";

        const Zun::EncodeResult e =
            Zun::encodeText(text.toUtf8(), u"CRLF", encoding, Zun::UnmappablePolicy::Replace);
        QVERIFY2(e.ok, qPrintable(e.message));
        const Converter icu = strictDecoder(encoding);
        QVERIFY(icu);
        QString written;
        // A strict ICU decode fails on any byte the page does not define, and on failure the
        // written bytes are printed in hex.
        QVERIFY2(decodeStrictly(icu.get(), e.bytes, &written), e.bytes.toHex(' ').constData());
        // cp1258 reads back decomposed.
        QCOMPARE(written.normalized(QString::NormalizationForm_C), expected);

        // convertEncoding from UTF-8 with the same policy must produce exactly the same bytes as
        // encodeText.
        const Zun::EncodeResult converted =
            Zun::convertEncoding(text.toUtf8(), u"utf8", encoding, Zun::UnmappablePolicy::Replace);
        QVERIFY2(converted.ok, qPrintable(converted.message));
        QCOMPARE(converted.bytes, e.bytes);
    }

    void convertEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("cp932 to UTF-8") << QByteArray("\x82\xA0") << "cp932"
                                        << "utf8" << QByteArray("\xE3\x81\x82");
        // LF, lone CR and CR LF pass through unchanged, and the upper-case source name is
        // accepted.
        QTest::newRow("line breaks are left alone")
            << QByteArray("a\nb\rc\r\n\x82\xA0") << "CP932"
            << "ucs2be" << utf16("a\nb\rc\r\n\xE3\x81\x82", true);
        QTest::newRow("between two code pages") << QByteArray("caf\xE9") << "cp1252"
                                                << "cp437" << QByteArray("caf\x82");
        // An empty source name is accepted for this ASCII input.
        QTest::newRow("to UTF-8 with mark") << QByteArray("a") << ""
                                            << "utf8bom"
                                            << QByteArray("\xEF\xBB\xBF"
                                                          "a");
        QTest::newRow("empty to UTF-8 with mark") << QByteArray() << "utf8"
                                                  << "utf8bom" << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("from UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                            "a")
                                              << "utf8bom"
                                              << "utf8" << QByteArray("a");
        // utf16 adds a mark, and the UTF-8 output must not contain it.
        QTest::newRow("from UCS-2 drops the mark") << utf16("a", false) << "ucs2le"
                                                   << "utf8" << QByteArray("a");
        // ISO-8859-1 and iso88591 are treated as one encoding, so the bytes come out unchanged.
        QTest::newRow("same encoding under two names") << QByteArray("\xFF\x81") << "ISO-8859-1"
                                                       << "iso88591" << QByteArray("\xFF\x81");
    }
    void convertEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QByteArray, expected);
        // Called without a policy, so the rows contain only characters that map.
        const Zun::EncodeResult e = Zun::convertEncoding(bytes, from, to);
        QVERIFY2(e.ok, qPrintable(e.message));
        QCOMPARE(e.bytes, expected);
    }

    void unsupportedNamesFail()
    {
        // An unknown name fails in all three entry points; convertEncoding is checked through its
        // non-empty message.
        QVERIFY(!Zun::encodeText("a", u"CRLF", u"klingon").ok);
        QVERIFY(!Zun::convertEncoding("a", u"utf8", u"klingon").message.isEmpty());
        QVERIFY(!Zun::decodeFileBytesAs("a", u"klingon").ok);
    }

    // The whole road of a document: read, save unedited, read again.
    void readSaveRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sjis.txt"));
        // Lines end in LF only, so detection must report "LF" and keep it on save.
        const QByteArray bytes = Cp932Specials + "\n\x82\xA0\n";
        QVERIFY(Zun::writeFileAtomically(path, bytes).ok);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same locale hint as the roundTripFile rows, applied to the bytes actually read from
        // disk.
        const Zun::DecodeResult first = Zun::decodeFileBytes(file.readAll(), u"ja_JP.UTF-8");
        file.close();
        QVERIFY(first.ok);
        QCOMPARE(first.encoding, QStringLiteral("cp932"));
        QCOMPARE(first.lineEnding, QStringLiteral("LF"));
        const Zun::EncodeResult saved =
            Zun::encodeText(first.text, first.lineEnding, Zun::encodingNameFor(first.encoding));
        QVERIFY(saved.ok);
        // Overwrites the same path the first read came from.
        QVERIFY(Zun::writeFileAtomically(path, saved.bytes).ok);
        // The QFile was closed after the first read, so it can be opened again on the rewritten
        // file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
};

ZUN_TEST(TestEncodingConvert)
#include "tst_encodingconvert.moc"
