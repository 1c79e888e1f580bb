/*
 * Table-driven Qt tests for the encoding helpers. Each _data slot declares named columns and rows,
 * and QtTest runs the paired slot once per row, fetching the columns by name and making one
 * comparison. The rows fix four things: how names fold to a lower-case canonical form, how a
 * locale string picks a fallback code page, the order in which guessEncoding consults a byte-order
 * mark, an encoding directive, UTF-8 validity and the locale, and the upper-case names and
 * line-ending labels that decodeFileBytes reports.
 */
#include "documents/core/encoding.h"

#include "zuntest.h"

class TestEncodingGuess : public QObject {
    Q_OBJECT

private slots:
    void canonicalEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // An empty name counts as UTF-8, not as unknown.
        QTest::newRow("empty means utf8") << ""
                                          << "utf8";
        // Folding drops hyphens and lowers the case, so UTF-8 becomes utf8.
        QTest::newRow("hyphenated upper case") << "UTF-8"
                                               << "utf8";
        QTest::newRow("EncodingName of a mark file") << "UTF8BOM"
                                                     << "utf8bom";
        QTest::newRow("C-locale guess") << "ISO-8859-1"
                                        << "iso88591";
        // Underscores are dropped as well: iso_8859_15 becomes iso885915.
        QTest::newRow("underscores") << "iso_8859_15"
                                     << "iso885915";
        QTest::newRow("EncodingName of Shift_JIS") << "CP932"
                                                   << "cp932";
        QTest::newRow("ucs2 big endian") << "Ucs2-BE"
                                         << "ucs2be";
        QTest::newRow("EncodingName of EUC-JP") << "EUC-JP"
                                                << "eucjp";
        QTest::newRow("EncodingName of ISO-2022-JP") << "ISO-2022-JP"
                                                     << "iso2022jp";
        QTest::newRow("EncodingName of mark-less UTF-16") << "UTF-16LE"
                                                          << "utf16le";
        // A name whose folded form is not in the module's own table gives an empty string, whether
        // or not it is a known alias elsewhere.
        QTest::newRow("ICU alias is not ours") << "shift_jis"
                                               << "";
        QTest::newRow("code page outside the table") << "cp936"
                                                     << "";
        // Matching is on the whole folded name, so cp93, a prefix of cp932, is rejected.
        QTest::newRow("prefix of a longer name") << "cp93"
                                                 << "";
        // Full-width letters and digits are not folded to their ASCII look-alikes.
        QTest::newRow("non-ASCII") << "ｃｐ９３２"
                                   << "";
    }
    void canonicalEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(Zun::canonicalEncoding(name), expected);
    }

    void systemCodePage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // Only the language part counts here: ja, ja-JP and ja_JP.UTF-8 all give cp932, and the
        // codeset after the dot is ignored, so ru_RU.KOI8-R gives cp1251.
        QTest::newRow("Japanese UTF-8 system") << "ja_JP.UTF-8"
                                               << "cp932";
        QTest::newRow("language only") << "ja"
                                       << "cp932";
        QTest::newRow("BCP 47 form") << "ja-JP"
                                     << "cp932";
        QTest::newRow("Russian, other codeset") << "ru_RU.KOI8-R"
                                                << "cp1251";
        QTest::newRow("Polish") << "pl_PL.UTF-8"
                                << "cp1250";
        QTest::newRow("Czech") << "cs_CZ"
                               << "cp1250";
        QTest::newRow("Hungarian") << "hu_HU.UTF-8"
                                   << "cp1250";
        QTest::newRow("Greek") << "el_GR.UTF-8"
                               << "cp1253";
        QTest::newRow("Turkish") << "tr_TR.UTF-8"
                                 << "cp1254";
        QTest::newRow("Hebrew") << "he_IL.UTF-8"
                                << "cp1255";
        QTest::newRow("Arabic") << "ar_EG.UTF-8"
                                << "cp1256";
        QTest::newRow("Lithuanian") << "lt_LT.UTF-8"
                                    << "cp1257";
        QTest::newRow("Latvian") << "lv_LV.UTF-8"
                                 << "cp1257";
        QTest::newRow("Estonian") << "et_EE.UTF-8"
                                  << "cp1257";
        QTest::newRow("Vietnamese") << "vi_VN.UTF-8"
                                    << "cp1258";
        QTest::newRow("Thai") << "th_TH.UTF-8"
                              << "cp874";
        QTest::newRow("English") << "en_US.UTF-8"
                                 << "cp1252";
        QTest::newRow("German with modifier") << "de_DE@euro"
                                              << "cp1252";
        // The @latin modifier changes the result (Serbian gives cp1250 with it and cp1251
        // without), while @euro on German changes nothing.
        QTest::newRow("Serbian Latin") << "sr_RS@latin"
                                       << "cp1250";
        QTest::newRow("Serbian Cyrillic") << "sr_RS.UTF-8"
                                          << "cp1251";
        // C, POSIX, C.UTF-8 and an empty locale fall back to ISO-8859-1, returned in that spelling
        // and not folded.
        QTest::newRow("C") << "C"
                           << "ISO-8859-1";
        QTest::newRow("POSIX") << "POSIX"
                               << "ISO-8859-1";
        QTest::newRow("C.UTF-8") << "C.UTF-8"
                                 << "ISO-8859-1";
        QTest::newRow("unset") << ""
                               << "ISO-8859-1";
        // A language with no table entry gets the same fallback.
        QTest::newRow("Chinese: page not in the table") << "zh_CN.UTF-8"
                                                        << "ISO-8859-1";
    }
    void systemCodePage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(Zun::systemCodePage(locale), expected);
    }

    void guessEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // Most rows use this locale, so a failed UTF-8 check shows up as cp932 rather than as the
        // fallback.
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        // Forty plain bytes. Rows that put non-ASCII bytes after this run check that bytes past a
        // long ASCII stretch are still examined.
        const QByteArray ascii40(40, 'a');

        // A byte-order mark decides first: invalid bytes after it, or a directive after it, still
        // give utf8bom.
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                                  "abc")
                                    << ja << "utf8bom";
        QTest::newRow("UTF-8 mark before bad bytes")
            << QByteArray("\xEF\xBB\xBF\xFF") << ja << "utf8bom";
        // The explicit length is needed because the data holds zero bytes, and the array would
        // otherwise end at the first one.
        QTest::newRow("UCS-2 LE mark") << QByteArray("\xFF\xFE"
                                                     "a\0",
                                                     4)
                                       << ja << "ucs2le";
        QTest::newRow("UCS-2 BE mark") << QByteArray("\xFE\xFF\0a", 4) << ja << "ucs2be";
        QTest::newRow("mark before directive")
            << QByteArray("\xEF\xBB\xBF{%encoding cp1252}") << ja << "utf8bom";

        // Next comes a {%encoding name} directive at the very first byte. Its name is folded like
        // canonicalEncoding's input, so CP1252 gives cp1252.
        QTest::newRow("directive") << QByteArray("{%encoding cp1252}\r\nx") << ja << "cp1252";
        QTest::newRow("directive name in other case")
            << QByteArray("{%encoding CP1252}") << ja << "cp1252";
        // The directive outranks the content: valid UTF-8 after an iso-8859-1 directive still
        // gives iso88591, and an invalid byte after a padded UTF-8 directive still gives utf8.
        QTest::newRow("directive beats valid UTF-8")
            << QByteArray("{%encoding iso-8859-1}\n\xE3\x81\x82") << ja << "iso88591";
        QTest::newRow("directive with spaces")
            << QByteArray("{%encoding  UTF-8 }\n\xFF") << ja << "utf8";
        // An unknown name, a closing brace only after the line break, or any byte before the
        // opening brace makes the directive count as absent, so the ASCII text falls through to
        // utf8.
        QTest::newRow("directive naming no encoding we convert")
            << QByteArray("{%encoding klingon}\n") << ja << "utf8";
        QTest::newRow("directive without closing brace")
            << QByteArray("{%encoding cp1252\n}") << ja << "utf8";
        QTest::newRow("directive not at the start")
            << QByteArray(" {%encoding cp1252}") << ja << "utf8";

        // With no mark and no directive, valid UTF-8 gives utf8. That includes empty input and
        // pure ASCII.
        QTest::newRow("empty") << QByteArray() << ja << "utf8";
        QTest::newRow("ASCII") << QByteArray("int main() {}\n") << ja << "utf8";
        QTest::newRow("Japanese UTF-8") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC") << ja << "utf8";
        QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\x98\x80") << ja << "utf8";
        QTest::newRow("UTF-8 after a long ASCII run")
            << ascii40 + "\xC3\xA9" + ascii40 << ja << "utf8";

        // Invalid UTF-8 falls back to the locale's page from systemCodePage, which is ISO-8859-1
        // in the C locale.
        QTest::newRow("Shift_JIS on a Japanese system") << QByteArray("\x82\xA0") << ja << "cp932";
        QTest::newRow("Shift_JIS in the C locale") << QByteArray("\x82\xA0") << "C"
                                                   << "ISO-8859-1";
        QTest::newRow("cp1251 on a Russian system") << QByteArray("\xCF\xF0\xE8") << "ru_RU.UTF-8"
                                                    << "cp1251";
        // Strict UTF-8 rules reject each of these: overlong forms, encoded surrogates, code points
        // above U+10FFFF, a sequence cut off at the end, and a continuation byte with no lead
        // byte.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << ja << "cp932";
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << ja << "cp932";
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << ja << "cp932";
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << ja << "cp932";
        QTest::newRow("cut off at the end") << QByteArray("abc\xE3\x81") << ja << "cp932";
        QTest::newRow("lone continuation byte") << QByteArray("\x80") << ja << "cp932";
        // The invalid byte sits at offset 40, after the whole ASCII run, and must still be seen.
        QTest::newRow("bad byte after a long ASCII run") << ascii40 + "\xFF" << ja << "cp932";
    }
    void guessEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(Zun::guessEncoding(bytes, locale), expected);
    }

    // What a document records: EncodingName is the guessed name in upper case.
    void decodedNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("encodingName");
        QTest::addColumn<QString>("lineEnding");
        QTest::newRow("mark file") << QByteArray("\xEF\xBB\xBF"
                                                 "a\nb")
                                   << "ja_JP.UTF-8"
                                   << "UTF8BOM"
                                   << "LF";
        QTest::newRow("Shift_JIS") << QByteArray("\x82\xA0\r\n") << "ja_JP.UTF-8"
                                   << "CP932"
                                   << "CRLF";
        QTest::newRow("C locale") << QByteArray("\xE9\r") << "C"
                                  << "ISO-8859-1"
                                  << "CR";
        // Under the Japanese locale these bytes are recorded as EUC-JP, not cp932, and the name
        // keeps its hyphen instead of being the folded name in upper case.
        QTest::newRow("EUC-JP shows its usual name")
            << QByteArray("\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA3\n") << "ja_JP.UTF-8"
            << "EUC-JP"
            << "LF";
        // These bytes are 7-bit apart from their escape sequences, yet even in the C locale they
        // are recorded as ISO-2022-JP, where plain ASCII gives UTF8.
        QTest::newRow("ISO-2022-JP shows its usual name")
            << QByteArray("\x1B$B$3$s$K$A$O\x1B(B\r\n") << "C"
            << "ISO-2022-JP"
            << "CRLF";
        // Text without a break reports NONE, and the name is simply utf8 in upper case.
        QTest::newRow("no line break") << QByteArray("abc") << "C"
                                       << "UTF8"
                                       << "NONE";
    }
    void decodedNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, encodingName);
        QFETCH(QString, lineEnding);
        const Zun::DecodeResult r = Zun::decodeFileBytes(bytes, locale);
        // The decode must succeed before anything else is compared. The recorded name comes from
        // the canonical r.encoding through encodingNameFor.
        QVERIFY(r.ok);
        QCOMPARE(Zun::encodingNameFor(r.encoding), encodingName);
        QCOMPARE(r.lineEnding, lineEnding);
    }
};

ZUN_TEST(TestEncodingGuess)
#include "tst_encodingguess.moc"
