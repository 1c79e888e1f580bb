/*
 * Checks the mapping between caret positions in the editor's UTF-8 text and byte offsets in the
 * file that text is written to, across several encodings and line endings. bothWays maps a caret
 * to a file offset and that offset back to the same caret. It first encodes the text with
 * encodeText to confirm the offset lies within the file. byteInsideACharacter maps file bytes that
 * fall inside a character, a mark or a line break, or past the end, onto a caret.
 */
#include "hex/core/textbytemap.h"

#include "documents/core/encoding.h"
#include "zuntest.h"

class TestTextByteMap : public QObject {
    Q_OBJECT

private slots:
    // The caret before a character maps to that character's first byte in the file, and
    // that byte maps back to the caret.
    void bothWays_data()
    {
        QTest::addColumn<QByteArray>("text"); // the editor's UTF-8 text
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<qint64>("fileOffset");
        // Carets are byte offsets in the UTF-8 text. When the file's line ending differs from the
        // editor's, each break gains or loses a byte: caret 3 in "ab\ncd" is offset 4 in a CRLF
        // file, and caret 4 in "ab\r\ncd" is offset 3 in an LF file.
        QTest::newRow("utf8 LF second line") << QByteArray("ab\ncd") << "utf8"
                                             << "LF" << 3LL << 3LL;
        QTest::newRow("utf8 CRLF kept in the editor") << QByteArray("ab\r\ncd") << "utf8"
                                                      << "CRLF" << 4LL << 4LL;
        QTest::newRow("utf8 CRLF file, LF in the editor") << QByteArray("ab\ncd") << "utf8"
                                                          << "CRLF" << 3LL << 4LL;
        QTest::newRow("utf8 LF file, CRLF in the editor") << QByteArray("ab\r\ncd") << "utf8"
                                                          << "LF" << 4LL << 3LL;
        QTest::newRow("utf8 multibyte") << QByteArray("x\nあい") << "utf8"
                                        << "LF" << 5LL << 5LL;
        // With the mark, every offset shifts by three bytes, so caret 3 at the start of the second
        // line becomes 6.
        QTest::newRow("utf8 with mark, start") << QByteArray("ab") << "utf8bom"
                                               << "LF" << 0LL << 3LL;
        QTest::newRow("utf8 with mark, second line") << QByteArray("ab\ncd") << "utf8bom"
                                                     << "LF" << 3LL << 6LL;
        // "あい\n" is 7 UTF-8 bytes but 2+2+1 = 5 file bytes, or 6 with CRLF. The half-width kana
        // row is likewise 3 UTF-8 bytes but only 1 file byte.
        QTest::newRow("shift_jis") << QByteArray("あい\nう") << "cp932"
                                   << "LF" << 7LL << 5LL;
        QTest::newRow("shift_jis CRLF") << QByteArray("あい\nう") << "cp932"
                                        << "CRLF" << 7LL << 6LL;
        QTest::newRow("shift_jis half-width kana") << QByteArray("ｱあ") << "cp932"
                                                   << "LF" << 3LL << 1LL;
        QTest::newRow("utf-16 le start") << QByteArray("ab") << "ucs2le"
                                         << "CRLF" << 0LL << 2LL;
        // Two bytes come before the first character and each character takes two, so a, b, CR and
        // LF end at 2 + 8 = 10.
        QTest::newRow("utf-16 le CRLF") << QByteArray("ab\r\nc") << "ucs2le"
                                        << "CRLF" << 4LL << 10LL;
        QTest::newRow("utf-16 le Japanese") << QByteArray("あい") << "ucs2le"
                                            << "LF" << 3LL << 4LL;
        QTest::newRow("end of text") << QByteArray("ab") << "utf8"
                                     << "LF" << 2LL << 2LL;
    }

    void bothWays()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnding);
        QFETCH(qint64, caret);
        QFETCH(qint64, fileOffset);
        // The file bytes themselves confirm the expectation where there is a character.
        const QByteArray file = Zun::encodeText(text, lineEnding, encoding).bytes;
        // An offset equal to the file size passes, so the end-of-text row can be checked.
        QVERIFY(fileOffset <= file.size());
        QCOMPARE(Zun::fileOffsetOfText(text, caret, encoding, lineEnding), fileOffset);
        QCOMPARE(Zun::textOffsetOfFileByte(text, fileOffset, encoding, lineEnding), caret);
    }

    void byteInsideACharacter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<qint64>("fileOffset");
        QTest::addColumn<qint64>("caret");
        // A byte inside a character maps to the caret before that character. In "あい" the file
        // holds い at bytes 2 and 3, so byte 3 gives caret 3, where い starts in UTF-8.
        QTest::newRow("second byte of a shift_jis pair") << QByteArray("あい") << "cp932"
                                                         << "LF" << 3LL << 3LL;
        QTest::newRow("last byte of a utf8 sequence") << QByteArray("aあb") << "utf8"
                                                      << "LF" << 3LL << 1LL;
        QTest::newRow("a byte of the mark") << QByteArray("ab") << "utf8bom"
                                            << "LF" << 1LL << 0LL;
        // The file holds two bytes before a, then a at 2-3 and b at 4-5, so byte 5 lands before b
        // at caret 1.
        QTest::newRow("second byte of a utf-16 unit") << QByteArray("ab") << "ucs2le"
                                                      << "LF" << 5LL << 1LL;
        // In the CRLF file a, b, CR and LF sit at 0 to 3, so the LF at 3 maps to caret 2, before
        // the editor's single LF.
        QTest::newRow("LF of a CRLF break") << QByteArray("ab\ncd") << "utf8"
                                            << "CRLF" << 3LL << 2LL;
        // An offset past the file clamps to the end of the text.
        QTest::newRow("beyond the end") << QByteArray("ab") << "utf8"
                                        << "LF" << 99LL << 2LL;
    }

    void byteInsideACharacter()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnding);
        QFETCH(qint64, fileOffset);
        QFETCH(qint64, caret);
        QCOMPARE(Zun::textOffsetOfFileByte(text, fileOffset, encoding, lineEnding), caret);
    }
};

ZUN_TEST(TestTextByteMap)
#include "tst_textbytemap.moc"
