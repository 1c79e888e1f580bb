/*
 * Checks the encoding guesser against fixtures written by ICU converters, so every encoded byte
 * comes from a real converter rather than a hand-made table. Single-byte pages are covered as well
 * as Japanese text. The guess for a locale, the decoded text, the per-candidate Japanese readings
 * with their exact figures, and the names a document records are each checked in their own test
 * slots. answerOfWholeReadings rebuilds the decision from complete readings, and
 * stoppedReadingsChangeNoAnswer compares it with detectLegacyEncoding, whose readings may stop
 * early. Figures holds expected readings in hexadecimal floating point, so the comparison is bit
 * for bit.
 */
#include "documents/core/encoding.h"
#include "documents/core/encodingdetect.h"

#include "zuntest.h"

#include <QRandomGenerator>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// `text` in an encoding, written by ICU itself; empty when a character is missing.
QByteArray icuEncoded(const QString& text, const char* icuName)
{
    // ICU calls return at once when handed a code that already holds a failure, so a failed open
    // turns every later call into a no-op and the function falls through to the empty result.
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(icuName, &err);
    // The stop callback ends conversion with an error at the first unmappable character instead of
    // writing a substitute byte; that is what makes the result empty rather than silently lossy.
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    // Four bytes per UTF-16 unit plus 16 spare bytes, e.g. 14 units of ShortProse give 72 bytes; a
    // result that does not fit makes ICU report an overflow error, so the empty array comes back
    // instead of a truncated fixture.
    QByteArray out(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t n =
        ucnv_fromUChars(cnv, out.data(), int32_t(out.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &err);
    ucnv_close(cnv);
    // n is the number of bytes written, so left(n) drops the unused tail of the buffer; it is used
    // only when err holds no failure.
    return U_SUCCESS(err) ? out.left(n) : QByteArray();
}

// The shortest Japanese sample; guess_data expects it recognised in every encoding under both the
// C and the Japanese locale.
const QString ShortProse = QStringLiteral("今日は朝から雨が降っている。");
const QString LongProse =
    QStringLiteral("駅前の古い喫茶店では、今日も常連の客がコーヒーを片手に新聞を読んでいる。\n"
                   "私たちは来週の会議に向けて、資料の準備を急がなければならない。\n"
                   "この問題を解決するためには、まず原因を正確に調べる必要がある。\n"
                   "お問い合わせの件につきましては、担当者より改めてご連絡いたします。\n");
// Mostly ASCII source with CRLF endings and Japanese only in a comment and a string, so the
// Japanese bytes are a minority of the file.
const QString CodeComment =
    QStringLiteral("int count = 0; // 見つかった件数\r\n"
                   "logError(\"設定ファイルを開けませんでした: %s\", path);\r\n");
// What old programs wrote in Shift_JIS: half-width katakana, and nothing else Japanese.
const QString HalfWidthOnly = QStringLiteral("MsgBox \"ﾌｧｲﾙｶﾞ ﾐﾂｶﾘﾏｾﾝ｡ ｾｯﾃｲｦ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ\"\r\n");
// Half-width katakana beside kanji and full-width punctuation; EUC-JP writes each half-width
// katakana as two bytes behind a 0x8E lead, which decodedExactly exercises.
const QString HalfWidthMixed =
    QStringLiteral("ﾃﾞｰﾀを保存しました。ｴﾗｰが発生した場合は、ﾛｸﾞを確認してください。");

// Paragraphs for the single-byte pages; each holds letters outside ASCII, so windows-1251, 1253,
// 1250 and 1252 produce high bytes that the guess must attribute.
const QString Russian =
    QStringLiteral("Вчера вечером мы долго гуляли по старому парку и разговаривали о будущем. "
                   "Погода была тёплой, и на скамейках сидели пожилые люди, читавшие газеты. "
                   "Потом мы зашли в маленькое кафе, где подавали вкусный яблочный пирог.\n");
const QString Greek = QStringLiteral(
    "Χθες το βράδυ περπατήσαμε για πολύ ώρα στο παλιό πάρκο και μιλήσαμε για το μέλλον. "
    "Ο καιρός ήταν ζεστός και οι ηλικιωμένοι διάβαζαν εφημερίδες στα παγκάκια. "
    "Μετά πήγαμε σε ένα μικρό καφενείο που σέρβιρε νόστιμη μηλόπιτα.\n");
const QString German = QStringLiteral(
    "Gestern Abend sind wir lange durch den alten Park spaziert und haben über die Zukunft "
    "gesprochen. Das Wetter war schön, und auf den Bänken saßen ältere Leute, die Zeitung "
    "lasen. Später gingen wir in ein kleines Café, wo es köstlichen Apfelkuchen gab.\n");
const QString Polish = QStringLiteral(
    "Wczoraj wieczorem długo spacerowaliśmy po starym parku i rozmawialiśmy o przyszłości. "
    "Pogoda była piękna, a na ławkach siedzieli starsi ludzie czytający gazety. Później "
    "poszliśmy do małej kawiarni, gdzie podawano pyszne ciasto z jabłkami.\n");

// ICU's UTF-16LE and UTF-16BE converters write no byte-order mark, so these fixtures test
// mark-less detection.
QByteArray utf16(const QString& text, bool bigEndian)
{
    return icuEncoded(text, bigEndian ? "UTF-16BE" : "UTF-16LE");
}

QByteArray randomBytes(int n)
{
    // A fixed seed gives the same bytes on every call and run; guess_data uses them twice, and
    // Figures::random holds exact figures for the 4096 bytes.
    QRandomGenerator rng(1234);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// The answer the Japanese readings give, from the whole of each reading; nullopt when no
// reading looks Japanese (single-byte pages decide then). `close`: the best two came
// within the margin.
std::optional<QString> answerOfWholeReadings(const QByteArray& bytes, bool fallbackIsCp932,
                                             bool* close)
{
    using C = Zun::Internal::JapaneseCandidate;
    struct Scored {
        C candidate;
        Zun::Internal::JapaneseReading reading;
    };
    std::vector<Scored> all;
    // Candidates are tried in a fixed order, and UTF-16 is read only for an even byte count; e.g.
    // 7 bytes give only the cp932 and EUC-JP readings, so all holds at least two entries and
    // all[1] below exists.
    for (const C c : {C::Cp932, C::EucJp, C::Utf16Le, C::Utf16Be})
        if (bytes.size() % 2 == 0 || c == C::Cp932 || c == C::EucJp)
            all.push_back({c, Zun::Internal::readAsJapanese(bytes, c)});
    // Descending log-likelihood; stable_sort keeps the insertion order on a tie, so cp932 leads
    // EUC-JP when both score the same.
    std::stable_sort(all.begin(), all.end(), [](const Scored& a, const Scored& b) {
        return a.reading.logLikelihood > b.reading.logLikelihood;
    });
    const Zun::Internal::JapaneseReading& b = all[0].reading;
    // No Japanese answer when the best reading has fewer than 3 non-ASCII characters, more than 1
    // bad per 100 non-ASCII (150 non-ASCII with 2 bad: 200 > 150), or both hallmarks under 30
    // percent and half-width under 80 percent (100 non-ASCII, 25 hallmark, 70 half-width: 250 <
    // 300 and 700 < 800, so nullopt).
    if (b.nonAscii < 3 || b.bad * 100 > b.nonAscii ||
        (b.hallmark * 10 < b.nonAscii * 3 && b.halfWidth * 10 < b.nonAscii * 8))
        return std::nullopt;
    // Maps a candidate to the same string detectLegacyEncoding is compared with.
    const auto name = [](C c) {
        return QString::fromLatin1(c == C::Cp932     ? "cp932"
                                   : c == C::EucJp   ? "EUC-JP"
                                   : c == C::Utf16Le ? "UTF-16LE"
                                                     : "UTF-16BE");
    };
    *close = b.logLikelihood - all[1].reading.logLikelihood < 6.0;
    // With a lead of 6 or more, the leader is the answer, except that a leading cp932 under a
    // cp932 fallback expects an empty string, the answer left to the fallback.
    if (!*close)
        return all[0].candidate == C::Cp932 && fallbackIsCp932 ? QString() : name(all[0].candidate);
    // Within the margin, cp932 among the best two under a cp932 fallback again expects an empty
    // string; e.g. cp932 at -100 and EUC-JP at -103 give "" with the cp932 fallback but "cp932"
    // with cp1252.
    if (fallbackIsCp932 && (all[0].candidate == C::Cp932 || all[1].candidate == C::Cp932))
        return QString();
    // A close race without cp932 involved still names the leader, e.g. EUC-JP at -100 against
    // UTF-16LE at -104 gives "EUC-JP".
    return name(all[0].candidate);
}

// Figures of the four readings (cp932, EUC-JP, UTF-16LE, UTF-16BE) of the samples of
// readingFiguresExact: log-likelihood in hex, characters, non-ASCII, hallmark,
// half-width, bad.
namespace Figures {
const QString sjisProse = QStringLiteral("-0x1.37dd88dcp+10/202/153/148/0/0 "
                                         "-0x1.7dffe3ab8p+12/354/274/0/1/273 "
                                         "-0x1.78d4efe2p+11/177/177/1/0/24 "
                                         "-0x1.67aee077p+11/177/177/3/0/13");
const QString sjisHalf = QStringLiteral("-0x1.ea7b79ep+8/82/67/27/40/0 "
                                        "-0x1.5f91d6ep+10/91/71/2/0/53 "
                                        "-0x1.bc5a8e18p+9/53/53/0/0/5 "
                                        "-0x1.d086016p+9/53/53/0/0/6");
// The same bytes as sjisProse less the last one: only the cp932 and EUC-JP figures differ, while
// both UTF-16 readings give the same figures as before.
const QString sjisCut = QStringLiteral("-0x1.36adb20ap+10/201/153/148/0/0 "
                                       "-0x1.7db3edf7p+12/353/274/0/1/273 "
                                       "-0x1.78d4efe2p+11/177/177/1/0/24 "
                                       "-0x1.67aee077p+11/177/177/3/0/13");
const QString eucProse = QStringLiteral("-0x1.4fb81b23p+11/339/290/0/244/30 "
                                        "-0x1.37dd88dcp+10/202/153/148/0/0 "
                                        "-0x1.8dc6c2bcp+11/177/177/0/0/35 "
                                        "-0x1.8a6756afp+11/177/177/1/0/34");
// eucProse with two more bytes that begin a three-byte character; each reading differs from
// eucProse by at most a few characters and bad bytes.
const QString eucCut = QStringLiteral("-0x1.5132c29fp+11/340/291/0/244/30 "
                                      "-0x1.4292440cp+10/204/155/148/0/2 "
                                      "-0x1.8f66e7b6p+11/178/178/0/0/35 "
                                      "-0x1.8c95596bp+11/178/178/1/0/34");
const QString utf16le = QStringLiteral("-0x1.9ea9a31bp+11/386/128/3/17/91 "
                                       "-0x1.e5dc3081p+11/405/134/0/0/134 "
                                       "-0x1.3d07906p+10/203/154/148/0/1 "
                                       "-0x1.a53dca5bp+11/203/203/7/0/14");
const QString utf16be = QStringLiteral("-0x1.9d1d522ep+11/385/125/2/14/93 "
                                       "-0x1.e1c0a813p+11/403/133/0/0/133 "
                                       "-0x1.a013c2d3p+11/201/201/7/0/12 "
                                       "-0x1.36adb20ap+10/201/153/148/0/0");
const QString latin1 = QStringLiteral("-0x1.42f42112p+10/248/8/0/1/4 "
                                      "-0x1.4eb1ac46p+10/251/8/0/0/8 "
                                      "-0x1.fb303e64p+10/125/125/3/0/9 "
                                      "-0x1.ecae577cp+10/125/125/4/0/8");
// Figures for the runs row of readingFiguresExact_data, where ASCII runs of every length up to 39
// meet control bytes and single two-byte characters.
const QString runs = QStringLiteral("-0x1.19d65fea6p+14/3440/240/40/80/120 "
                                    "-0x1.29f61fffap+14/3440/240/40/0/200 "
                                    "-0x1.b52995fb4p+14/1740/1740/0/0/40 "
                                    "-0x1.afd6d5b98p+14/1740/1740/0/0/20");
const QString random = QStringLiteral("-0x1.2bb1d1b7cp+15/3693/2251/37/890/958 "
                                      "-0x1.6c5500204p+15/3671/2091/24/2/1749 "
                                      "-0x1.12a518715p+15/2045/2042/16/4/288 "
                                      "-0x1.1242821fep+15/2047/2045/25/3/302");
// Sampled figures: the character counts here are far below the byte counts of the 1500-line
// fixtures, which largeFileSampled also checks in its own way.
const QString largeSjis = QStringLiteral("-0x1.3fcfc9ac9ap+18/49708/47907/46479/0/0 "
                                         "-0x1.bf6693e00a8p+20/97238/84713/0/356/84357 "
                                         "-0x1.934ab1c73cp+19/49152/49152/180/0/5399 "
                                         "-0x1.91940d860cp+19/49152/49152/540/0/5583");
const QString largeEuc = QStringLiteral("-0x1.7588cdd60ep+19/91893/90092/0/75792/8572 "
                                        "-0x1.3fcfc9ac9ap+18/49708/47907/46479/0/0 "
                                        "-0x1.b13c266dap+19/49152/49152/0/0/9362 "
                                        "-0x1.b57b53501p+19/49152/49152/0/0/12064");
const QString code = QStringLiteral("-0x1.c78f60905cp+18/98153/117/117/0/0 "
                                    "-0x1.c9b3eb6d18p+18/98270/117/0/0/117 "
                                    "-0x1.7bc9a8df9ep+19/49152/49152/791/0/4890 "
                                    "-0x1.6f3a5fb946p+19/49152/49152/1442/0/41");
} // namespace Figures

} // namespace

// Each private slot is a test function; a slot with a matching _data slot runs once per row added
// there.
class TestEncodingDetect : public QObject {
    Q_OBJECT

private slots:
    // The guess over fixtures of each kind, under a C and a Japanese locale: which one
    // decides (the bytes or the locale's fallback) is part of each row.
    void guess_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // A Japanese, a C and an English locale; the expected column shows for each row whether
        // the bytes or the locale's fallback decide.
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        const QString c = QStringLiteral("C.UTF-8");
        const QString en = QStringLiteral("en_US.UTF-8");

        // Pointers refer to the file-level strings, so the table copies no text.
        struct Japanese {
            const char* name;
            const QString* text;
        };
        const Japanese texts[] = {{"short prose", &ShortProse},
                                  {"long prose", &LongProse},
                                  {"code comment", &CodeComment},
                                  {"half-width katakana and kanji", &HalfWidthMixed}};
        // Four texts, two locales and five encodings give 40 rows; the expected name is the same
        // under both locales, so the bytes alone must decide.
        for (const Japanese& t : texts) {
            for (const QString& locale : {c, ja}) {
                // l is only the short locale label placed in the row tag.
                const QByteArray l = locale == c ? "C" : "ja";
                // Expected names are the strings guessEncoding returns: windows-31j bytes are
                // expected as "cp932" and UTF-8 bytes as "utf8".
                QTest::addRow("EUC-JP, %s, %s", t.name, l.constData())
                    << icuEncoded(*t.text, "EUC-JP") << locale << "EUC-JP";
                QTest::addRow("Shift_JIS, %s, %s", t.name, l.constData())
                    << icuEncoded(*t.text, "windows-31j") << locale << "cp932";
                QTest::addRow("UTF-16LE without mark, %s, %s", t.name, l.constData())
                    << utf16(*t.text, false) << locale << "UTF-16LE";
                QTest::addRow("UTF-16BE without mark, %s, %s", t.name, l.constData())
                    << utf16(*t.text, true) << locale << "UTF-16BE";
                QTest::addRow("UTF-8, %s, %s", t.name, l.constData())
                    << t.text->toUtf8() << locale << "utf8";
            }
        }
        // ISO-2022-JP is recognised under the C locale as well as the Japanese one.
        QTest::newRow("ISO-2022-JP, prose")
            << icuEncoded(LongProse, "ISO-2022-JP") << c << "ISO-2022-JP";
        QTest::newRow("ISO-2022-JP, short, Japanese locale")
            << icuEncoded(ShortProse, "ISO-2022-JP") << ja << "ISO-2022-JP";
        // The older designations ESC $ @ and ESC ( J must count as ISO-2022-JP just as ESC $ B and
        // ESC ( B do.
        QTest::newRow("ISO-2022-JP, old JIS designation and JIS-Roman")
            << QByteArray("\x1B$@\x24\x22\x1B(Jabc\r\n") << c << "ISO-2022-JP";
        QTest::newRow("ISO-2022-JP, half-width katakana set")
            << QByteArray("\x1B$B\x24\x22\x1B(I\x31\x32\x1B(B\n") << c << "ISO-2022-JP";
        // ESC [ starts a terminal colour sequence, not a designation, and the rest is ASCII, so
        // the answer is utf8 even under the Japanese locale.
        QTest::newRow("terminal colours are no ISO-2022-JP")
            << QByteArray("\x1B[31mred\x1B[0m\n") << ja << "utf8";
        // Three bytes after ESC $ B cannot all form two-byte pairs, so this is not taken as
        // ISO-2022-JP; every byte is below 0x80, which is valid UTF-8.
        QTest::newRow("escape into the double-byte set with an odd byte")
            << QByteArray("\x1B$B\x24\x22\x24\x1B(B") << ja << "utf8";
        // A switch back to ASCII alone, with no switch into a double-byte set, is no evidence.
        QTest::newRow("switch back to ASCII only") << QByteArray("ab\x1B(Bcd") << ja << "utf8";

        // Shift_JIS made only of half-width katakana is recognised whether the locale is C or
        // English.
        QTest::newRow("Shift_JIS half-width only, C")
            << icuEncoded(HalfWidthOnly, "windows-31j") << c << "cp932";
        QTest::newRow("Shift_JIS half-width only, English")
            << icuEncoded(HalfWidthOnly, "windows-31j") << en << "cp932";
        // EUC-JP half-width katakana must win over the Japanese locale's own cp932 fallback.
        QTest::newRow("EUC-JP half-width katakana, Japanese")
            << icuEncoded(HalfWidthOnly, "EUC-JP") << ja << "EUC-JP";
        // Mark-less UTF-16 of plain ASCII is recognised from the byte pattern, whatever the
        // locale.
        QTest::newRow("UTF-16LE English text without mark")
            << utf16(QStringLiteral("Hello, world\r\n"), false) << ja << "UTF-16LE";
        QTest::newRow("UTF-16BE English text without mark")
            << utf16(QStringLiteral("Hello, world\r\n"), true) << c << "UTF-16BE";

        // Weak evidence: the locale's fallback, as before.
        QTest::newRow("ASCII") << QByteArray("int main() { return 0; }\n") << c << "utf8";
        // One high byte is weak evidence, so the locale decides: the same bytes give ISO-8859-1
        // under C, cp932 under Japanese and cp1251 under Russian.
        QTest::newRow("ASCII with one high byte, C")
            << QByteArray("caf\xE9 au lait\n") << c << "ISO-8859-1";
        QTest::newRow("ASCII with one high byte, Japanese")
            << QByteArray("caf\xE9 au lait\n") << ja << "cp932";
        QTest::newRow("ASCII with one high byte, Russian")
            << QByteArray("caf\xE9 au lait\n") << "ru_RU.UTF-8"
            << "cp1251";
        // A single Shift_JIS character is not enough to override the C locale's fallback.
        QTest::newRow("one Shift_JIS character, C")
            << QByteArray("x = '\x82\xA0';\n") << c << "ISO-8859-1";
        // Two bytes that would be one UTF-16 character are expected as utf8.
        QTest::newRow("UTF-16 of one character") << QByteArray("a\0", 2) << c << "utf8";
        // Random bytes give whatever fallback the locale has, in both locales.
        QTest::newRow("binary data, C") << randomBytes(4096) << c << "ISO-8859-1";
        QTest::newRow("binary data, Japanese") << randomBytes(4096) << ja << "cp932";
        // Binary integers with many NUL bytes must not be taken for UTF-16, even when half the
        // bytes are NUL in a regular pattern.
        QTest::newRow("small integers with NULs")
            << QByteArray("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16) << ja << "utf8";
        QTest::newRow("16-bit integers, NULs on one side")
            << QByteArray("\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0", 12) << ja << "utf8";

        // Single-byte pages that the locale does not name.
        QTest::newRow("cp1251 Russian, C") << icuEncoded(Russian, "windows-1251") << c << "cp1251";
        // A cp1251 text is named cp1251 whatever the locale, including the Japanese one whose
        // fallback is cp932.
        QTest::newRow("cp1251 Russian, English")
            << icuEncoded(Russian, "windows-1251") << en << "cp1251";
        QTest::newRow("cp1251 Russian, Japanese")
            << icuEncoded(Russian, "windows-1251") << ja << "cp1251";
        QTest::newRow("cp1253 Greek, English")
            << icuEncoded(Greek, "windows-1253") << en << "cp1253";
        QTest::newRow("cp1250 Polish, English")
            << icuEncoded(Polish, "windows-1250") << en << "cp1250";
    }
    // Runs once per guess_data row with the row's bytes, locale and expected name.
    void guess()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // icuEncoded returns an empty array when a character is missing, so a broken fixture fails
        // here instead of testing empty input.
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(Zun::guessEncoding(bytes, locale), expected);
    }

    // The recognised file decodes to its text exactly.
    void decodedExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("EUC-JP") << icuEncoded(LongProse, "EUC-JP") << LongProse;
        QTest::newRow("EUC-JP with half-width katakana")
            << icuEncoded(HalfWidthMixed, "EUC-JP") << HalfWidthMixed;
        QTest::newRow("ISO-2022-JP") << icuEncoded(LongProse, "ISO-2022-JP") << LongProse;
        QTest::newRow("UTF-16LE") << utf16(CodeComment, false) << CodeComment;
        QTest::newRow("UTF-16BE") << utf16(LongProse, true) << LongProse;
    }
    void decodedExactly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Decoded under the C locale, so only the bytes can yield the right text; the text comes
        // back as UTF-8 bytes, hence fromUtf8 below.
        const Zun::DecodeResult r = Zun::decodeFileBytes(bytes, u"C.UTF-8");
        QVERIFY(r.ok);
        QCOMPARE(QString::fromUtf8(r.text), text);
        // An exact round trip: no byte may have been replaced or dropped.
        QCOMPARE(r.invalidBytes, 0);
    }

    // A file that the locale's fallback decoded correctly keeps that decoding: the bytes
    // never read as something else merely because they could.
    void fallbackThatWasRightStays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        const QString en = QStringLiteral("en_US.UTF-8");
        // The row tag is the character count, e.g. ShortProse gives "Shift_JIS, 14 characters".
        for (const QString* t :
             {&ShortProse, &LongProse, &CodeComment, &HalfWidthOnly, &HalfWidthMixed})
            QTest::addRow("Shift_JIS, %d characters", int(t->size()))
                << icuEncoded(*t, "windows-31j") << ja;
        // Names written in rarer kanji; the fallback's decoding must still stand.
        QTest::newRow("Shift_JIS names in level-2 kanji")
            << icuEncoded(QStringLiteral("髙橋 﨑山 薔薇 鬱蒼 檸檬"), "windows-31j") << ja;
        // Shift_JIS half-width katakana are single bytes from 0xA1 to 0xDF, and EUC-JP reads two
        // such bytes as one kanji, so this is the reading that must not win.
        QTest::newRow("Shift_JIS half-width pairs that EUC-JP reads as kanji")
            << icuEncoded(QStringLiteral("ｶﾀｶﾅ ﾃｽﾄ"), "windows-31j") << ja;
        QTest::newRow("Shift_JIS box drawing and circled digits")
            << icuEncoded(QStringLiteral("┌──┐①②③"), "windows-31j") << ja;
        // The cp1252 and Cyrillic, Polish, Greek and Latin-1 rows each pair text in a page with
        // the locale whose fallback already reads it.
        QTest::newRow("cp1252 German") << icuEncoded(German, "windows-1252") << en;
        QTest::newRow("cp1252 one accented word") << QByteArray("Caf\xE9\n") << en;
        QTest::newRow("cp1251 Russian") << icuEncoded(Russian, "windows-1251") << "ru_RU.UTF-8";
        QTest::newRow("cp1250 Polish") << icuEncoded(Polish, "windows-1250") << "pl_PL.UTF-8";
        QTest::newRow("cp1253 Greek") << icuEncoded(Greek, "windows-1253") << "el_GR.UTF-8";
        QTest::newRow("Latin-1 in the C locale") << icuEncoded(German, "ISO-8859-1") << "C";
    }
    void fallbackThatWasRightStays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QVERIFY(!bytes.isEmpty());
        // before is the decoding with the locale's code page, taken directly.
        const QByteArray before = Zun::decodeFileBytesAs(bytes, Zun::systemCodePage(locale)).text;
        // Only the decoded texts are compared, not the names, so an answer with another name that
        // yields the same text also passes.
        QCOMPARE(Zun::decodeFileBytes(bytes, locale).text, before);
    }

    // Shift_JIS and EUC-JP read the same bytes as different characters: the reading that
    // looks like Japanese text must be the likelier one by far.
    void readingsOfTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        using C = Zun::Internal::JapaneseCandidate;
        // Candidates go in as ints, and readingsOfTheSameBytes turns them back into
        // JapaneseCandidate.
        QTest::newRow("EUC-JP prose")
            << icuEncoded(ShortProse, "EUC-JP") << int(C::EucJp) << int(C::Cp932);
        QTest::newRow("Shift_JIS half-width")
            << icuEncoded(HalfWidthOnly, "windows-31j") << int(C::Cp932) << int(C::EucJp);
        // Shift_JIS of an even number of bytes can be read as UTF-16BE, so that reading must score
        // far lower.
        QTest::newRow("Shift_JIS full-width read as UTF-16BE")
            << icuEncoded(ShortProse, "windows-31j") << int(C::Cp932) << int(C::Utf16Be);
        QTest::newRow("UTF-16LE prose")
            << utf16(ShortProse, false) << int(C::Utf16Le) << int(C::Utf16Be);
    }
    void readingsOfTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, right);
        QFETCH(int, wrong);
        using Zun::Internal::JapaneseCandidate;
        const auto r = Zun::Internal::readAsJapanese(bytes, JapaneseCandidate(right));
        const auto w = Zun::Internal::readAsJapanese(bytes, JapaneseCandidate(wrong));
        // The right reading must lead by more than 6 in log-likelihood, the same margin
        // answerOfWholeReadings uses for a close call; the message prints both values when it
        // fails.
        QVERIFY2(r.logLikelihood > w.logLikelihood + 6,
                 qPrintable(QStringLiteral("%1 vs %2").arg(r.logLikelihood).arg(w.logLikelihood)));
        // The right reading counts no bad characters at all.
        QCOMPARE(r.bad, 0);
    }

    // Large files are sampled: a head and slices of the rest. A slice starting inside a
    // character must not count as broken.
    void largeFileSampled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("candidate");
        using C = Zun::Internal::JapaneseCandidate;
        QByteArray euc, sjis, le;
        // 1500 lines with 0 to 6 extra katakana, so line lengths cycle through seven values; the
        // result exceeds the 200 KiB that largeFileSampled requires.
        for (int i = 0; i < 1500; ++i) {
            // Lines of varying length, so that the slices fall at every offset within a
            // character.
            const QString line = LongProse + QString(i % 7, QChar(u'ア')) + u'\n';
            euc += icuEncoded(line, "EUC-JP");
            sjis += icuEncoded(line, "windows-31j");
            le += utf16(line, false);
        }
        QTest::newRow("EUC-JP") << euc << "EUC-JP" << int(C::EucJp);
        QTest::newRow("Shift_JIS") << sjis << "cp932" << int(C::Cp932);
        QTest::newRow("UTF-16LE") << le << "UTF-16LE" << int(C::Utf16Le);
    }
    void largeFileSampled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(int, candidate);
        // Guards that the fixture is large enough for sampling to apply.
        QVERIFY(bytes.size() > 200 * 1024);
        QCOMPARE(Zun::guessEncoding(bytes, u"C.UTF-8"), expected);
        const auto reading =
            Zun::Internal::readAsJapanese(bytes, Zun::Internal::JapaneseCandidate(candidate));
        QCOMPARE(reading.bad, 0);
        // Each character of these fixtures takes at most two bytes, and in UTF-16LE exactly two,
        // so a whole reading would count at least half the bytes; fewer shows the reading sampled.
        QVERIFY(reading.characters < bytes.size() / 2); // a sample, not the whole file
    }

    // The figures of every reading, bit for bit, as the plain one-character-at-a-time
    // reading gave them: the readings take runs of ASCII at once and add the terms as
    // integers, which must change nothing. The rows put runs of every length against the
    // 16-byte steps of the run scan, characters cut by the end of the file or of a slice,
    // and the sampling of large files.
    void readingFiguresExact_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("figures");
        const QByteArray sjisProse = icuEncoded(LongProse + CodeComment, "windows-31j");
        const QByteArray eucProse = icuEncoded(LongProse + CodeComment, "EUC-JP");
        // For n from 0 to 39, runs of n letters, spaces, tabs and newlines are separated by
        // controls and by one two-byte character each, so runs fall below, at and above multiples
        // of 16.
        QByteArray runs;
        for (int n = 0; n < 40; ++n)
            runs += QByteArray(n, 'a') + "\x01" + QByteArray(n, ' ') + "\x7F" +
                    QByteArray(n, '\t') + "\x82\xA0" + QByteArray(n, '\n') + "\xA4\xA2\x0B\r\f";
        QByteArray largeSjis, largeEuc, codeWithComments;
        for (int i = 0; i < 1500; ++i) {
            const QString line = LongProse + QString(i % 7, QChar(u'ア')) + u'\n';
            largeSjis += icuEncoded(line, "windows-31j");
            largeEuc += icuEncoded(line, "EUC-JP");
        }
        // Four thousand lines of ASCII code; each line with i divisible by 50 ends in a Shift_JIS
        // comment, 80 in all.
        for (int i = 0; i < 4000; ++i)
            codeWithComments += QByteArray("    value = compute(value, ") + QByteArray::number(i) +
                                ");" +
                                (i % 50 ? QByteArray("\n")
                                        : icuEncoded(QStringLiteral(" // 計算\n"), "windows-31j"));
        QTest::newRow("Shift_JIS prose and code") << sjisProse << Figures::sjisProse;
        QTest::newRow("Shift_JIS half-width")
            << icuEncoded(HalfWidthOnly + HalfWidthMixed, "windows-31j") << Figures::sjisHalf;
        QTest::newRow("Shift_JIS cut in a character at the end")
            << sjisProse.chopped(1) << Figures::sjisCut;
        QTest::newRow("EUC-JP prose") << eucProse << Figures::eucProse;
        // 0x8F leads a three-byte EUC-JP character, so two bytes leave the last character cut by
        // the end of the file.
        QTest::newRow("EUC-JP cut in JIS X 0212 at the end")
            << eucProse + "\x8F\xB0" << Figures::eucCut;
        // 0xFF 0xFE is the UTF-16LE byte-order mark, placed before mark-less bytes.
        QTest::newRow("UTF-16LE with its mark")
            << "\xFF\xFE" + utf16(LongProse + CodeComment, false) << Figures::utf16le;
        // One byte chopped leaves an odd length, cutting the last UTF-16 unit.
        QTest::newRow("UTF-16BE without a mark, cut at the end")
            << utf16(LongProse + CodeComment, true).chopped(1) << Figures::utf16be;
        QTest::newRow("Latin-1") << icuEncoded(German, "ISO-8859-1") << Figures::latin1;
        QTest::newRow("ASCII runs of every length between controls") << runs << Figures::runs;
        QTest::newRow("random bytes") << randomBytes(4096) << Figures::random;
        QTest::newRow("large Shift_JIS, sampled") << largeSjis << Figures::largeSjis;
        QTest::newRow("large EUC-JP, sampled") << largeEuc << Figures::largeEuc;
        QTest::newRow("large code with a comment now and then")
            << codeWithComments << Figures::code;
    }
    void readingFiguresExact()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, figures);
        QStringList readings;
        // c runs in the order of the four readings in each Figures string.
        for (int c = 0; c < 4; ++c) {
            const auto r =
                Zun::Internal::readAsJapanese(bytes, Zun::Internal::JapaneseCandidate(c));
            // QString::asprintf has no hexadecimal floats.
            char line[128];
            // %a prints the exact binary value of the double, so a change in its last bit changes
            // the string; the counts are widened to long long to match %lld.
            std::snprintf(line, sizeof line, "%a/%lld/%lld/%lld/%lld/%lld", r.logLikelihood,
                          qlonglong(r.characters), qlonglong(r.nonAscii), qlonglong(r.hallmark),
                          qlonglong(r.halfWidth), qlonglong(r.bad));
            readings += QString::fromLatin1(line);
        }
        // A deliberate change of the model gets its new figures from this line.
        if (qEnvironmentVariableIsSet("ZUN_PRINT_FIGURES"))
            qInfo().noquote() << QTest::currentDataTag() << readings.join(u' ');
        // The whole line of four readings must match the recorded string character for character.
        QCOMPARE(readings.join(u' '), figures);
    }

    // The guess gives up a reading once it is too far behind to matter: its answer must be
    // the one the whole readings give. Short mixes of ASCII, kana, kanji and half-width
    // katakana in each encoding, cut anywhere: two readings often come within the margin.
    void stoppedReadingsChangeNoAnswer()
    {
        // Twelve pieces of ASCII, kana, kanji, half-width katakana, circled and full-width digits,
        // combined at random below.
        const QStringList pieces = {u"abc "_qs,     u"x = 1;\n"_qs, u"、"_qs,   u"です"_qs,
                                    u"カタカナ"_qs, u"ｶﾀｶﾅ"_qs,     u"漢字"_qs, u"髙﨑"_qs,
                                    u"①"_qs,        u"ー"_qs,       u"鬱"_qs,   u"０１"_qs};
        const char* const encodings[] = {"windows-31j", "EUC-JP", "UTF-16LE", "UTF-16BE"};
        QRandomGenerator rng(27);
        int answered = 0, close = 0;
        for (int i = 0; i < 4000; ++i) {
            QString text;
            // Odd rounds use 1 to 3 pieces and even rounds 1 to 40, so many inputs sit near the
            // thresholds of answerOfWholeReadings.
            const int count = 1 + int(rng.bounded(i % 2 ? 3 : 40));
            for (int k = 0; k < count; ++k)
                text += pieces[int(rng.bounded(pieces.size()))];
            QByteArray bytes = icuEncoded(text, encodings[rng.bounded(4)]);
            // Skipped when a piece has no form in the chosen encoding.
            if (bytes.isEmpty())
                continue;
            // Chopping 0 to 2 bytes cuts the last character in some rounds, and one round in four
            // inserts a random byte at any position, including the end.
            bytes.chop(int(rng.bounded(3)));
            if (rng.bounded(4) == 0)
                bytes.insert(int(rng.bounded(bytes.size() + 1)), char(rng.bounded(256)));
            // Each input is judged under a cp932 fallback and a cp1252 fallback, since the
            // expected answer depends on it.
            for (const bool cp932 : {true, false}) {
                bool wasClose = false;
                const std::optional<QString> expected =
                    answerOfWholeReadings(bytes, cp932, &wasClose);
                // Inputs where no reading looks Japanese are not compared.
                if (!expected)
                    continue;
                ++answered;
                close += wasClose;
                QCOMPARE(Zun::detectLegacyEncoding(bytes, cp932 ? u"cp932" : u"cp1252"), *expected);
            }
        }
        // The close calls are where a stopped reading could mislead.
        const QByteArray counts =
            QByteArray::number(answered) + " answers, " + QByteArray::number(close) + " close";
        // Requires enough answers and close calls that the comparison above was really exercised;
        // the message gives both counts.
        QVERIFY2(answered > 1000 && close > 20, counts.constData());
    }

    // What a document records and status panel 4 shows.
    void recordedName_data()
    {
        // name is what was guessed or chosen, recorded is what encodingNameFor must return.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("guessed EUC-JP") << "EUC-JP"
                                        << "EUC-JP";
        // A short lower-case name maps to the same recorded name as the guess.
        QTest::newRow("chosen by short name") << "eucjp"
                                              << "EUC-JP";
        QTest::newRow("ISO-2022-JP") << "iso2022jp"
                                     << "ISO-2022-JP";
        QTest::newRow("mark-less UTF-16 LE") << "utf16le"
                                             << "UTF-16LE";
        QTest::newRow("mark-less UTF-16 BE") << "UTF16BE"
                                             << "UTF-16BE";
        // A name from the table is recorded in upper case, unlike the guessed names above.
        QTest::newRow("table row stays upper case") << "cp932"
                                                    << "CP932";
        QTest::newRow("UCS-2 with mark as before") << "ucs2le"
                                                   << "UCS2LE";
        QTest::newRow("C-locale fallback as before") << "ISO-8859-1"
                                                     << "ISO-8859-1";
    }
    void recordedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, recorded);
        QCOMPARE(Zun::encodingNameFor(name), recorded);
    }

    // The reopen choices: the table first, in its order, then every other encoding a file
    // can be read in; each one decodes, and reading by hand records the usual name.
    void reopenChoices()
    {
        // seen catches a short name offered twice.
        QSet<QString> seen;
        for (size_t i = 0; i < Zun::ReopenEncodingChoices.size(); ++i) {
            const Zun::EncodingChoice& c = Zun::ReopenEncodingChoices[i];
            const QString name = QString::fromLatin1(c.shortName);
            // The first entries must repeat the table's names and captions in the same order.
            if (i < Zun::EncodingNames.size()) {
                QCOMPARE(name, QString::fromLatin1(Zun::EncodingNames[i]));
                QCOMPARE(QString::fromUtf8(c.caption), QString::fromUtf8(Zun::EncodingCaptions[i]));
            }
            // Each short name must already be its own canonical form.
            QCOMPARE(Zun::canonicalEncoding(name), name);
            QVERIFY2(!seen.contains(name), c.shortName);
            seen.insert(name);
            // Each choice must decode a plain ASCII line without failing.
            const Zun::DecodeResult r = Zun::decodeFileBytesAs(QByteArray("abc\r\n"), name);
            QVERIFY2(r.ok, c.shortName);
        }
        // Every name the guesser can return must be offered for reopening.
        for (const char* guessed : {"eucjp", "iso2022jp", "utf16le", "utf16be"})
            QVERIFY2(seen.contains(QLatin1String(guessed)), guessed);
        // A file reopened by hand as eucjp decodes to the original text and records "EUC-JP", like
        // a guessed one.
        const Zun::DecodeResult r =
            Zun::decodeFileBytesAs(icuEncoded(ShortProse, "EUC-JP"), u"eucjp");
        QCOMPARE(QString::fromUtf8(r.text), ShortProse);
        QCOMPARE(Zun::encodingNameFor(r.encoding), QStringLiteral("EUC-JP"));
    }
};

// The moc include after this line supplies the meta-object code Q_OBJECT needs for a class
// declared in a source file.
ZUN_TEST(TestEncodingDetect)
#include "tst_encodingdetect.moc"
