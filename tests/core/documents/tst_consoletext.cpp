/*
 * Checks the console text conversion: which encoding a locale string names for the console, how
 * bytes read from a console in arbitrary pieces become UTF-8, and how typed UTF-8 goes back to the
 * console's bytes. Each test is table-driven: the _data slot lists rows, and the slot of the same
 * name fetches one row and compares the result of one call. The decoder keeps state between reads,
 * so decodeReads feeds the pieces of a row in order to a single ConsoleTextDecoder and ends with
 * flush.
 */
#include "documents/core/encoding.h"

#include "zuntest.h"

class TestConsoleText : public QObject {
    Q_OBJECT

private slots:
    // C, an ASCII codeset and an empty locale all fall back to UTF-8. A lower-case utf8 codeset is
    // given as UTF-8, while eucJP comes back as the locale spells it.
    void consoleEncoding_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTF-8 locale") << "ja_JP.UTF-8"
                                      << "UTF-8";
        QTest::newRow("lower-case utf8") << "en_US.utf8"
                                         << "UTF-8";
        QTest::newRow("EUC locale") << "ja_JP.eucJP"
                                    << "eucJP";
        QTest::newRow("C") << "C"
                           << "UTF-8";
        QTest::newRow("ASCII codeset") << "C.ANSI_X3.4-1968"
                                       << "UTF-8";
        QTest::newRow("unset") << ""
                               << "UTF-8";
    }
    void consoleEncoding()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(Zun::consoleEncoding(locale), expected);
    }

    // Reads from a pipe end anywhere, also inside a character.
    void decodeReads_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QByteArray>("expected");
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        QTest::newRow("UTF-8 character split") << ja
                                               << QByteArrayList{"a\xE3\x81", "\x82"
                                                                              "b"}
                                               << QByteArray("a\xE3\x81\x82"
                                                             "b");
        // A CR doubled before LF collapses to one CR, whether the pair comes in one read, is split
        // across reads or arrives byte by byte. A further CR is kept, so three CRs then LF give
        // two CRs and LF.
        QTest::newRow("CR CR in one read")
            << ja << QByteArrayList{"dir\r\r\n"} << QByteArray("dir\r\n");
        QTest::newRow("CR CR split")
            << ja << QByteArrayList{"a\r", "\r\nb"} << QByteArray("a\r\nb");
        QTest::newRow("CR CR read one byte at a time")
            << ja << QByteArrayList{"a", "\r", "\r", "\n"} << QByteArray("a\r\n");
        QTest::newRow("three CRs split after the pair")
            << ja << QByteArrayList{"\r\r", "\r", "\n"} << QByteArray("\r\r\n");
        // Found by fuzzing: reads of one byte kept every pair apart.
        QTest::newRow("pairs and a triple in one-byte reads, Latin-9 console")
            << "de_DE.ISO-8859-15"
            << QByteArrayList{"\r", "\r", "\b", "o", "k", "\r", "\r", "\r", "\n"}
            << QByteArray("\r\bok\r\r\n");
        // A CR as the last byte read still reaches the output once flush is called, so no trailing
        // CR is lost.
        QTest::newRow("CR at the end comes with flush")
            << ja << QByteArrayList{"50%\r"} << QByteArray("50%\r");
        // With a ja UTF-8 locale, bytes that are not valid UTF-8 are still decoded as Shift_JIS,
        // also when a character spans two reads.
        QTest::newRow("Shift_JIS output on a Japanese system")
            << ja << QByteArrayList{"\x82\xA0\r\n"} << QByteArray("\xE3\x81\x82\r\n");
        QTest::newRow("Shift_JIS character split") << ja << QByteArrayList{"\x82\xA0\x82", "\xA2"}
                                                   << QByteArray("\xE3\x81\x82\xE3\x81\x84");
        QTest::newRow("EUC-JP console")
            << "ja_JP.eucJP" << QByteArrayList{"\xA4", "\xA2"} << QByteArray("\xE3\x81\x82");
        QTest::newRow("C locale passes UTF-8 on")
            << "C" << QByteArrayList{"caf\xC3\xA9"} << QByteArray("caf\xC3\xA9");
        // In the C locale, valid UTF-8 passes through unchanged and other bytes are taken as
        // Latin-1. A character cut off at the end is flushed byte by byte as Latin-1.
        QTest::newRow("C locale reads other bytes as Latin-1")
            << "C" << QByteArrayList{"caf\xE9"} << QByteArray("caf\xC3\xA9");
        QTest::newRow("cut character left at the end")
            << "C" << QByteArrayList{"a\xE3\x81"} << QByteArray("a\xC3\xA3\xC2\x81");
    }
    void decodeReads()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArrayList, reads);
        QFETCH(QByteArray, expected);
        // One decoder serves all reads, so a partial character or a pending CR at the end of one
        // read joins the next.
        Zun::ConsoleTextDecoder decoder(locale);
        QByteArray text;
        for (const QByteArray& read : reads)
            text += decoder.toUtf8(read);
        text += decoder.flush();
        QCOMPARE(text, expected);
    }

    void encodeTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // Encoding typed text also collapses CR CR LF to CR LF. A character the console's encoding
        // lacks becomes a single replacement byte, while the characters it has are converted.
        QTest::newRow("UTF-8 console") << "ja_JP.UTF-8" << QByteArray("ls \xE3\x81\x82\r\r\n")
                                       << QByteArray("ls \xE3\x81\x82\r\n");
        QTest::newRow("EUC-JP console")
            << "ja_JP.eucJP" << QByteArray("echo \xE3\x81\x82\n") << QByteArray("echo \xA4\xA2\n");
        QTest::newRow("Latin-1 console lacks the character")
            << "de_DE.ISO-8859-1" << QByteArray("\xC3\xA9\xE3\x81\x82") << QByteArray("\xE9\x1A");
    }
    void encodeTyped()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(Zun::utf8ToConsoleText(text, locale), expected);
    }
};

ZUN_TEST(TestConsoleText)
#include "tst_consoletext.moc"
