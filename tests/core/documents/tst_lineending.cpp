/*
 * Tests line-ending detection, the mixed-ending flag set on load, and encodeText's rewriting of
 * breaks on save. detectLineEnding names the kind of the first break as LF, CRLF, CR or NONE.
 * decodeFileBytes reports that kind on the decoded text, plus whether any other kind appears.
 * encodeText turns every break into the chosen kind and then encodes the result under the given
 * canonical name, writing a mark where that name includes one.
 */
#include "documents/core/encoding.h"

#include "zuntest.h"

class TestLineEnding : public QObject {
    Q_OBJECT

private slots:
    void detect_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << "NONE";
        QTest::newRow("no break") << QByteArray("abc") << "NONE";
        // Only the first break decides: a later CR LF does not change an LF verdict, nor a later
        // LF a CRLF one.
        QTest::newRow("LF first, CR LF later") << QByteArray("a\nb\r\n") << "LF";
        QTest::newRow("CR LF first, LF later") << QByteArray("a\r\nb\n") << "CRLF";
        // A CR as the final byte is a CR break, since no LF can follow it.
        QTest::newRow("lone CR at the very end") << QByteArray("abc\r") << "CR";
        QTest::newRow("CR then LF elsewhere") << QByteArray("a\rb\n") << "CR";
        // Zero bytes are ordinary content; the explicit length keeps them in the array.
        QTest::newRow("zero bytes before the break") << QByteArray("\0\0a\r\n", 5) << "CRLF";
        // The CR LF starts at offset 21, past several machine-word-sized runs of plain bytes and
        // at an unaligned offset.
        QTest::newRow("break after several words") << QByteArray(21, 'x') + "\r\n"
                                                   << "CRLF";
        // Tab, form feed and vertical tab are not breaks; only the final LF is.
        QTest::newRow("tabs and form feeds are no breaks")
            << QByteArray("\t\f\v\t\f\v\t\f\n") << "LF";
    }
    void detect()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(Zun::detectLineEnding(text), expected);
    }

    // UCS-2 is detected on the decoded text: its first zero byte is no end.
    void detectInUcs2_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // In UCS-2, CR and LF are two-byte units, and a zero byte or a lone 0x0D or 0x0A byte is
        // no break.
        QTest::newRow("LE, CR LF") << QByteArray("\xFF\xFE"
                                                 "a\0\r\0\n\0",
                                                 8)
                                   << "CRLF";
        QTest::newRow("BE, LF") << QByteArray("\xFE\xFF\0a\0\n", 6) << "LF";
        QTest::newRow("LE, CR") << QByteArray("\xFF\xFE"
                                              "a\0b\0\r\0",
                                              8)
                                << "CR";
        // The little-endian bytes 0A 0D form the single unit U+0D0A, which is not CR LF.
        QTest::newRow("LE, U+0D0A is no break") << QByteArray("\xFF\xFE\x0A\x0D", 4) << "NONE";
    }
    void detectInUcs2()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // Decoding follows the mark, so the C locale plays no part in these rows.
        QCOMPARE(Zun::decodeFileBytes(bytes, u"C").lineEnding, expected);
    }

    // Breaks of another kind than the first are noticed on load: a save rewrites them.
    void mixedOnLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<bool>("mixed");
        // 6000 bytes. Rows put one differing break in the middle or as the last byte, so the whole
        // text must be scanned, not a prefix.
        const QByteArray crlfLines = QByteArray("line\r\n").repeated(1000);
        QTest::newRow("empty") << QByteArray() << "NONE" << false;
        QTest::newRow("no break") << QByteArray("abc") << "NONE" << false;
        QTest::newRow("CR LF only") << QByteArray("a\r\nb\r\n") << "CRLF" << false;
        // The flag is set when any break differs from the first kind, whether an LF, a lone CR, or
        // a CR as the last byte.
        QTest::newRow("CR LF, then LF") << QByteArray("a\r\nb\nc") << "CRLF" << true;
        QTest::newRow("CR LF, then CR") << QByteArray("a\r\nb\rc") << "CRLF" << true;
        QTest::newRow("CR LF, CR at the very end") << crlfLines + "\r"
                                                   << "CRLF" << true;
        // An LF right after a CR LF is a break of its own, not part of the pair.
        QTest::newRow("CR LF, LF first on a line") << QByteArray("a\r\n\n") << "CRLF" << true;
        // The second pair has its CR at offset 7 and its LF at offset 8, on either side of an
        // 8-byte boundary, and it must still count as one CR LF.
        QTest::newRow("CR LF split between two words")
            << QByteArray("\r\nabcde\r\nfghijklm\r\n") << "CRLF" << false;
        // Here the CR at offset 7 is followed by x, so it is a lone CR.
        QTest::newRow("CR ending a word, no LF after it")
            << QByteArray("\r\nabcde\rxfghijklm\r\n") << "CRLF" << true;
        // Here the LF at offset 8 follows f, so it is a lone LF.
        QTest::newRow("LF starting a word, no CR before it")
            << QByteArray("\r\nabcdef\nfghijklm\r\n") << "CRLF" << true;
        QTest::newRow("one LF among a thousand CR LF")
            << crlfLines + "x\n" + crlfLines << "CRLF" << true;
        QTest::newRow("a thousand CR LF") << crlfLines << "CRLF" << false;
        QTest::newRow("LF only") << QByteArray("a\nb\n") << "LF" << false;
        QTest::newRow("LF, then CR LF") << QByteArray("a\nb\r\n") << "LF" << true;
        // In a CR file a final CR is still a CR break, so the text is not mixed; a CR followed by
        // LF is a CR LF, a different kind.
        QTest::newRow("CR only, last byte too") << QByteArray("a\rb\r") << "CR" << false;
        QTest::newRow("CR, then CR LF") << QByteArray("a\r\r\n") << "CR" << true;
        // Decoded UCS-2 gets the same check: a CR LF unit pair first, then a lone LF unit.
        QTest::newRow("UCS-2 LE, CR LF then LF") << QByteArray("\xFF\xFE"
                                                               "a\0\r\0\n\0b\0\n\0",
                                                               12)
                                                 << "CRLF" << true;
    }
    void mixedOnLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lineEnding);
        QFETCH(bool, mixed);
        const Zun::DecodeResult d = Zun::decodeFileBytes(bytes, u"C");
        QCOMPARE(d.lineEnding, lineEnding);
        QCOMPARE(d.mixedLineEndings, mixed);
    }

    // The text of the editor may hold any mix of breaks; the file gets one kind.
    void written_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("expected");
        // Every kind in one text: CR LF, LF, CR, then a CR followed by CR LF, which makes two
        // breaks.
        const QByteArray mixed("a\r\nb\nc\rd\r\r\n");
        // All three targets give five breaks, because a CR LF stays one break while the lone CR
        // before the last pair is a separate one.
        QTest::newRow("to CR") << mixed << "CR"
                               << "utf8" << QByteArray("a\rb\rc\rd\r\r");
        QTest::newRow("to LF") << mixed << "LF"
                               << "utf8" << QByteArray("a\nb\nc\nd\n\n");
        QTest::newRow("to CR LF") << mixed << "CRLF"
                                  << "utf8" << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n");
        // NONE is written as CR LF.
        QTest::newRow("NONE writes CR LF") << QByteArray("a\nb") << "NONE"
                                           << "utf8" << QByteArray("a\r\nb");
        // The line-ending name is matched without regard to case.
        QTest::newRow("lower case name") << QByteArray("a\r\nb") << "lf"
                                         << "utf8" << QByteArray("a\nb");
        // The mark comes before the converted text.
        QTest::newRow("with mark, LF") << QByteArray("a\r\n") << "LF"
                                       << "utf8bom"
                                       << QByteArray("\xEF\xBB\xBF"
                                                     "a\n");
        // UCS-2 output starts with its mark and writes each break as a two-byte unit in the named
        // byte order.
        QTest::newRow("UCS-2 LE, LF") << QByteArray("a\r\nb") << "LF"
                                      << "ucs2le"
                                      << QByteArray("\xFF\xFE"
                                                    "a\0\n\0b\0",
                                                    8);
        QTest::newRow("UCS-2 BE, LF to CR LF") << QByteArray("a\n") << "CRLF"
                                               << "ucs2be" << QByteArray("\xFE\xFF\0a\0\r\0\n", 8);
        // The UTF-8 text is converted into cp932 bytes, and both of its breaks become CR.
        QTest::newRow("cp932, CR") << QByteArray("\xE3\x81\x82\r\n\xE3\x81\x84\n") << "CR"
                                   << "cp932" << QByteArray("\x82\xA0\r\x82\xA2\r");
        // The CR is the last byte of the first 64 KiB block and its LF the first byte of the next,
        // yet the pair must still become one LF.
        QTest::newRow("CR LF split by the 64 KiB chunk edge")
            << QByteArray(65535, 'x') + "\r\ny"
            << "LF"
            << "cp1252" << QByteArray(65535, 'x') + "\ny";
    }
    void written()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, lineEnding);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, expected);
        const Zun::EncodeResult e = Zun::encodeText(text, lineEnding, encoding);
        // On failure the result's message is printed.
        QVERIFY2(e.ok, qPrintable(e.message));
        QCOMPARE(e.bytes, expected);
    }

    // A large UTF-8 document that already has the wanted breaks is not copied.
    void unchangedTextIsShared()
    {
        const QByteArray text = QByteArray("line\r\n").repeated(1000);
        const Zun::EncodeResult e = Zun::encodeText(text, u"CRLF", u"utf8");
        QVERIFY(e.ok);
        // Equal data pointers show that encodeText handed back the input's shared buffer rather
        // than a new copy.
        QCOMPARE(e.bytes.constData(), text.constData());
    }
};

ZUN_TEST(TestLineEnding)
#include "tst_lineending.moc"
