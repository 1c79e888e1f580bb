#include "documents/core/encoding.h"
#include "documents/core/encodingdetect.h"

#include "zuntest.h"

#include <QRandomGenerator>

#include <unicode/ucnv.h>

namespace {

// `text` in an encoding, written by ICU itself; empty when a character is missing.
QByteArray icuEncoded(const QString& text, const char* icuName)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(icuName, &err);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    QByteArray out(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t n =
        ucnv_fromUChars(cnv, out.data(), int32_t(out.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &err);
    ucnv_close(cnv);
    return U_SUCCESS(err) ? out.left(n) : QByteArray();
}

const QString ShortProse = QStringLiteral("今日は朝から雨が降っている。");
const QString LongProse =
    QStringLiteral("駅前の古い喫茶店では、今日も常連の客がコーヒーを片手に新聞を読んでいる。\n"
                   "私たちは来週の会議に向けて、資料の準備を急がなければならない。\n"
                   "この問題を解決するためには、まず原因を正確に調べる必要がある。\n"
                   "お問い合わせの件につきましては、担当者より改めてご連絡いたします。\n");
const QString CodeComment =
    QStringLiteral("int count = 0; // 見つかった件数\r\n"
                   "logError(\"設定ファイルを開けませんでした: %s\", path);\r\n");
// What old programs wrote in Shift_JIS: half-width katakana, and nothing else Japanese.
const QString HalfWidthOnly = QStringLiteral("MsgBox \"ﾌｧｲﾙｶﾞ ﾐﾂｶﾘﾏｾﾝ｡ ｾｯﾃｲｦ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ\"\r\n");
const QString HalfWidthMixed =
    QStringLiteral("ﾃﾞｰﾀを保存しました。ｴﾗｰが発生した場合は、ﾛｸﾞを確認してください。");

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

QByteArray utf16(const QString& text, bool bigEndian)
{
    return icuEncoded(text, bigEndian ? "UTF-16BE" : "UTF-16LE");
}

QByteArray randomBytes(int n)
{
    QRandomGenerator rng(1234);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

} // namespace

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
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        const QString c = QStringLiteral("C.UTF-8");
        const QString en = QStringLiteral("en_US.UTF-8");

        struct Japanese {
            const char* name;
            const QString* text;
        };
        const Japanese texts[] = {{"short prose", &ShortProse},
                                  {"long prose", &LongProse},
                                  {"code comment", &CodeComment},
                                  {"half-width katakana and kanji", &HalfWidthMixed}};
        for (const Japanese& t : texts) {
            for (const QString& locale : {c, ja}) {
                const QByteArray l = locale == c ? "C" : "ja";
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
        QTest::newRow("ISO-2022-JP, prose")
            << icuEncoded(LongProse, "ISO-2022-JP") << c << "ISO-2022-JP";
        QTest::newRow("ISO-2022-JP, short, Japanese locale")
            << icuEncoded(ShortProse, "ISO-2022-JP") << ja << "ISO-2022-JP";
        QTest::newRow("ISO-2022-JP, old JIS designation and JIS-Roman")
            << QByteArray("\x1B$@\x24\x22\x1B(Jabc\r\n") << c << "ISO-2022-JP";
        QTest::newRow("ISO-2022-JP, half-width katakana set")
            << QByteArray("\x1B$B\x24\x22\x1B(I\x31\x32\x1B(B\n") << c << "ISO-2022-JP";
        QTest::newRow("terminal colours are no ISO-2022-JP")
            << QByteArray("\x1B[31mred\x1B[0m\n") << ja << "utf8";
        QTest::newRow("escape into the double-byte set with an odd byte")
            << QByteArray("\x1B$B\x24\x22\x24\x1B(B") << ja << "utf8";
        QTest::newRow("switch back to ASCII only") << QByteArray("ab\x1B(Bcd") << ja << "utf8";

        QTest::newRow("Shift_JIS half-width only, C")
            << icuEncoded(HalfWidthOnly, "windows-31j") << c << "cp932";
        QTest::newRow("Shift_JIS half-width only, English")
            << icuEncoded(HalfWidthOnly, "windows-31j") << en << "cp932";
        QTest::newRow("EUC-JP half-width katakana, Japanese")
            << icuEncoded(HalfWidthOnly, "EUC-JP") << ja << "EUC-JP";
        QTest::newRow("UTF-16LE English text without mark")
            << utf16(QStringLiteral("Hello, world\r\n"), false) << ja << "UTF-16LE";
        QTest::newRow("UTF-16BE English text without mark")
            << utf16(QStringLiteral("Hello, world\r\n"), true) << c << "UTF-16BE";

        // Weak evidence: the locale's fallback, as before.
        QTest::newRow("ASCII") << QByteArray("int main() { return 0; }\n") << c << "utf8";
        QTest::newRow("ASCII with one high byte, C")
            << QByteArray("caf\xE9 au lait\n") << c << "ISO-8859-1";
        QTest::newRow("ASCII with one high byte, Japanese")
            << QByteArray("caf\xE9 au lait\n") << ja << "cp932";
        QTest::newRow("ASCII with one high byte, Russian")
            << QByteArray("caf\xE9 au lait\n") << "ru_RU.UTF-8"
            << "cp1251";
        QTest::newRow("one Shift_JIS character, C")
            << QByteArray("x = '\x82\xA0';\n") << c << "ISO-8859-1";
        QTest::newRow("UTF-16 of one character") << QByteArray("a\0", 2) << c << "utf8";
        QTest::newRow("binary data, C") << randomBytes(4096) << c << "ISO-8859-1";
        QTest::newRow("binary data, Japanese") << randomBytes(4096) << ja << "cp932";
        QTest::newRow("small integers with NULs")
            << QByteArray("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16) << ja << "utf8";
        QTest::newRow("16-bit integers, NULs on one side")
            << QByteArray("\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0", 12) << ja << "utf8";

        // Single-byte pages that the locale does not name.
        QTest::newRow("cp1251 Russian, C") << icuEncoded(Russian, "windows-1251") << c << "cp1251";
        QTest::newRow("cp1251 Russian, English")
            << icuEncoded(Russian, "windows-1251") << en << "cp1251";
        QTest::newRow("cp1251 Russian, Japanese")
            << icuEncoded(Russian, "windows-1251") << ja << "cp1251";
        QTest::newRow("cp1253 Greek, English")
            << icuEncoded(Greek, "windows-1253") << en << "cp1253";
        QTest::newRow("cp1250 Polish, English")
            << icuEncoded(Polish, "windows-1250") << en << "cp1250";
    }
    void guess()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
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
        const Zun::DecodeResult r = Zun::decodeFileBytes(bytes, u"C.UTF-8");
        QVERIFY(r.ok);
        QCOMPARE(QString::fromUtf8(r.text), text);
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
        for (const QString* t :
             {&ShortProse, &LongProse, &CodeComment, &HalfWidthOnly, &HalfWidthMixed})
            QTest::addRow("Shift_JIS, %d characters", int(t->size()))
                << icuEncoded(*t, "windows-31j") << ja;
        QTest::newRow("Shift_JIS names in level-2 kanji")
            << icuEncoded(QStringLiteral("髙橋 﨑山 薔薇 鬱蒼 檸檬"), "windows-31j") << ja;
        QTest::newRow("Shift_JIS half-width pairs that EUC-JP reads as kanji")
            << icuEncoded(QStringLiteral("ｶﾀｶﾅ ﾃｽﾄ"), "windows-31j") << ja;
        QTest::newRow("Shift_JIS box drawing and circled digits")
            << icuEncoded(QStringLiteral("┌──┐①②③"), "windows-31j") << ja;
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
        const QByteArray before = Zun::decodeFileBytesAs(bytes, Zun::systemCodePage(locale)).text;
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
        QTest::newRow("EUC-JP prose")
            << icuEncoded(ShortProse, "EUC-JP") << int(C::EucJp) << int(C::Cp932);
        QTest::newRow("Shift_JIS half-width")
            << icuEncoded(HalfWidthOnly, "windows-31j") << int(C::Cp932) << int(C::EucJp);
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
        QVERIFY2(r.logLikelihood > w.logLikelihood + 6,
                 qPrintable(QStringLiteral("%1 vs %2").arg(r.logLikelihood).arg(w.logLikelihood)));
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
        QVERIFY(bytes.size() > 200 * 1024);
        QCOMPARE(Zun::guessEncoding(bytes, u"C.UTF-8"), expected);
        const auto reading =
            Zun::Internal::readAsJapanese(bytes, Zun::Internal::JapaneseCandidate(candidate));
        QCOMPARE(reading.bad, 0);
        QVERIFY(reading.characters < bytes.size() / 2); // a sample, not the whole file
    }

    // What a document records and status panel 4 shows.
    void recordedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("guessed EUC-JP") << "EUC-JP"
                                        << "EUC-JP";
        QTest::newRow("chosen by short name") << "eucjp"
                                              << "EUC-JP";
        QTest::newRow("ISO-2022-JP") << "iso2022jp"
                                     << "ISO-2022-JP";
        QTest::newRow("mark-less UTF-16 LE") << "utf16le"
                                             << "UTF-16LE";
        QTest::newRow("mark-less UTF-16 BE") << "UTF16BE"
                                             << "UTF-16BE";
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
        QSet<QString> seen;
        for (size_t i = 0; i < Zun::ReopenEncodingChoices.size(); ++i) {
            const Zun::EncodingChoice& c = Zun::ReopenEncodingChoices[i];
            const QString name = QString::fromLatin1(c.shortName);
            if (i < Zun::EncodingNames.size()) {
                QCOMPARE(name, QString::fromLatin1(Zun::EncodingNames[i]));
                QCOMPARE(QString::fromUtf8(c.caption), QString::fromUtf8(Zun::EncodingCaptions[i]));
            }
            QCOMPARE(Zun::canonicalEncoding(name), name);
            QVERIFY2(!seen.contains(name), c.shortName);
            seen.insert(name);
            const Zun::DecodeResult r = Zun::decodeFileBytesAs(QByteArray("abc\r\n"), name);
            QVERIFY2(r.ok, c.shortName);
        }
        for (const char* guessed : {"eucjp", "iso2022jp", "utf16le", "utf16be"})
            QVERIFY2(seen.contains(QLatin1String(guessed)), guessed);
        const Zun::DecodeResult r =
            Zun::decodeFileBytesAs(icuEncoded(ShortProse, "EUC-JP"), u"eucjp");
        QCOMPARE(QString::fromUtf8(r.text), ShortProse);
        QCOMPARE(Zun::encodingNameFor(r.encoding), QStringLiteral("EUC-JP"));
    }
};

ZUN_TEST(TestEncodingDetect)
#include "tst_encodingdetect.moc"
