/*
 * Tests the soft-break helpers. They cut long lines into rows no longer than a byte limit by
 * putting a CR, a display break, into the editor's copy of the text, and they take those breaks
 * out again. insertSoftBreaks and shownInRows build the editor's text; withoutSoftBreaks and
 * stripSoftBreaks restore the file's. viewPositionOf, documentPositionOf and viewPositionOfPlace
 * map positions between the two texts. Every row uses kSmall, so short literals already exceed the
 * limit.
 */
#include "documents/core/softbreaks.h"

#include "zuntest.h"

namespace {
// 16 is the longest line left whole (a 17-byte line wants breaks), and 8 is the longest row once
// cut: 20 bytes become rows of 8, 8 and 4.
const Zun::SoftBreakLimits kSmall{16, 8};

// Joins the given number of copies of a C string, for characters of several bytes.
QByteArray repeated(const char* piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}
} // namespace

class TestSoftBreaks : public QObject {
    Q_OBJECT

private slots:
    // Texts whose line breaks are all CRs get rows too, with LFs for their breaks; texts
    // that mix CRs with LFs, and those without a long line, are shown as they are.
    void shownInRows_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown"); // "-": as it is; "|" a display break
        QTest::newRow("short CR lines") << QByteArray("ab\rcd\r") << QByteArray("-");
        // A CR-only text with a long line is cut: its CRs become LFs so they stay line breaks, and
        // the new CRs are display breaks.
        QTest::newRow("long CR line")
            << QByteArray(20, 'x') + "\ry\r"
            << QByteArray(8, 'x') + "|" + QByteArray(8, 'x') + "|" + QByteArray(4, 'x') + "\ny\n";
        QTest::newRow("long LF line")
            << QByteArray(20, 'x') + "\n"
            << QByteArray(8, 'x') + "|" + QByteArray(8, 'x') + "|" + QByteArray(4, 'x') + "\n";
        // When CRs and LFs are mixed, or a CR LF sits beside a lone CR, nothing is returned.
        QTest::newRow("CR and LF mixed") << QByteArray(20, 'x') + "\ry\n" << QByteArray("-");
        QTest::newRow("CR LF and a lone CR") << QByteArray(20, 'x') + "\r\ny\r" << QByteArray("-");
        QTest::newRow("no breaks, short") << QByteArray("x") << QByteArray("-");
    }
    void shownInRows()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        // Starting at -1 makes an unwritten count fail the comparison.
        qsizetype rows = -1;
        const std::optional<QByteArray> got = Zun::shownInRows(text, kSmall, &rows);
        QCOMPARE(got.has_value(), shown != "-");
        if (!got)
            return;
        QCOMPARE(*got, QByteArray(shown).replace('|', '\r'));
        // The count written is the number of display breaks added, not the number of rows.
        QCOMPARE(rows, qsizetype(shown.count('|')));
        // Without its breaks the shown text is the file's with LFs for its breaks.
        QCOMPARE(Zun::withoutSoftBreaks(*got), QByteArray(text).replace('\r', '\n'));
    }

    void wanted_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("wanted");
        // A null array: its view has no data pointer at all.
        QTest::newRow("empty text") << QByteArray() << false;
        QTest::newRow("short lines") << QByteArray("abc\ndef\n") << false;
        // Exactly 16 bytes before the LF is not over the limit; 17 is.
        QTest::newRow("line at the limit") << QByteArray(16, 'x') + "\n" << false;
        QTest::newRow("line one over the limit") << QByteArray(17, 'x') + "\n" << true;
        // The CR of a CR LF is not counted in the line's length.
        QTest::newRow("CR LF not counted") << QByteArray(16, 'x') + "\r\n" << false;
        QTest::newRow("long last line without break") << QByteArray(40, 'x') << true;
        QTest::newRow("long line, CR LF breaks") << "a\r\n" + QByteArray(40, 'x') + "\r\n"
                                                 << true;
        // A lone CR anywhere, even as the last byte, gives false, though the line is far over the
        // limit.
        QTest::newRow("a bare CR keeps the line whole")
            << QByteArray(40, 'x') + "\r" + QByteArray(40, 'y') << false;
        QTest::newRow("a CR at the very end") << QByteArray(40, 'x') + "\r" << false;
        // Between short lines, where a look at a limit's reach skips whole lines.
        const QByteArray shortLines = QByteArray("abc\n").repeated(20);
        // Twenty 4-byte lines come first, so the measured line starts at offset 80; 16 bytes is
        // still within the limit, and 17 is over.
        QTest::newRow("line at the limit among short lines")
            << shortLines + QByteArray(16, 'x') + "\n" + shortLines << false;
        QTest::newRow("line one over the limit among short lines")
            << shortLines + QByteArray(17, 'x') + "\n" + shortLines << true;
        QTest::newRow("CR LF line at the limit among short lines")
            << shortLines + QByteArray(16, 'x') + "\r\n" + shortLines << false;
        QTest::newRow("CR LF line one over the limit among short lines")
            << shortLines + QByteArray(17, 'x') + "\r\n" + shortLines << true;
        QTest::newRow("long last line after short lines")
            << shortLines + QByteArray(17, 'x') << true;
        QTest::newRow("last line at the limit after short lines")
            << shortLines + QByteArray(16, 'x') << false;
        // Ten lines each exactly at the limit, one after another: none is over.
        QTest::newRow("lines of the limit, one after another")
            << (QByteArray(16, 'x') + "\n").repeated(10) << false;
    }
    void wanted()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, wanted);
        QCOMPARE(Zun::wantsSoftBreaks(text, kSmall), wanted);
    }

    // Breaks come out again byte for byte, never inside a character, and leave no row
    // longer than the limit.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("breaks");
        // 40 bytes with no punctuation are cut every 8 bytes into 5 rows, which takes 4 breaks.
        QTest::newRow("ASCII without punctuation") << QByteArray(40, 'x') + "\n" << 4;
        // 24 bytes make rows of 8, 8 and 8, and the CR LF after the last row needs no break, so 2.
        QTest::newRow("CR LF line, last row ends before the CR")
            << QByteArray(24, 'x') + "\r\nshort\r\n" << 2;
        // Twelve 3-byte characters make 36 bytes. A break never splits a character, so each row
        // holds two characters (6 bytes), and 6 rows need 5 breaks.
        QTest::newRow("kana across every cut") << repeated("あ", 12) + "\n" << 5;
        // Eight 4-byte characters, two per row, give 4 rows and 3 breaks.
        QTest::newRow("four-byte characters") << repeated("😀", 8) + "\n" << 3;
        // Cutting after each second comma gives rows of 6 bytes, "ab,ab,", so 30 bytes make 5 rows
        // and 4 breaks, one more than plain 8-byte cuts would need.
        QTest::newRow("cut after punctuation") << repeated("ab,", 10) << 4;
        // Each 20-byte line takes 2 breaks (8, 8, 4); the short line between takes none.
        QTest::newRow("several long lines and short ones")
            << QByteArray(20, 'a') + "\nb\n" + QByteArray(20, 'c') << 4;
        QTest::newRow("nothing to cut") << QByteArray("abc\ndef") << 0;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, breaks);
        qsizetype rows = -1;
        const QByteArray view = Zun::insertSoftBreaks(text, kSmall, &rows);
        QCOMPARE(rows, qsizetype(breaks));
        QCOMPARE(Zun::withoutSoftBreaks(view), text);
        qsizetype rowStart = 0;
        // Walks the editor's text, tracking where each row starts; an LF or a soft break begins a
        // new row.
        for (qsizetype i = 0; i < view.size(); ++i) {
            if (view[i] == '\n')
                rowStart = i + 1;
            if (!Zun::isSoftBreakAt(view, i))
                continue;
            // A row may be exactly the limit long.
            QVERIFY2(i - rowStart <= kSmall.rowBytes, qPrintable(QString::number(i)));
            QVERIFY(i + 1 < view.size());
            // The byte after a break is never a UTF-8 continuation byte (10xxxxxx), so no
            // character is split.
            QVERIFY((static_cast<unsigned char>(view[i + 1]) & 0xC0) != 0x80);
            // Nor is it a CR or LF, which would join the break into a line break.
            QVERIFY(view[i + 1] != '\n' && view[i + 1] != '\r');
            rowStart = i + 1;
        }
        // Every position of the file's text maps to the same byte in the editor's.
        for (qsizetype d = 0; d < text.size(); ++d) {
            // Where the mapped byte is a soft break, the file's byte is the one right after it.
            const qsizetype v = Zun::viewPositionOf(view, d);
            QCOMPARE(view[v] == '\r' && Zun::isSoftBreakAt(view, v) ? view[v + 1] : view[v],
                     text[d]);
            // documentPositionOf is the inverse for every file position.
            QCOMPARE(Zun::documentPositionOf(view, v), d);
        }
    }

    // What edits leave behind: a line break typed at the start of a row makes the break
    // character part of a CR LF, which is a line break of the file.
    void stripAfterEdits_data()
    {
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<QByteArray>("file");
        // A CR inside a line is a display break and is removed.
        QTest::newRow("break taken out") << QByteArray("abc\rdef\n") << QByteArray("abcdef\n");
        // A CR followed by LF is the file's CR LF and stays.
        QTest::newRow("LF typed after a break") << QByteArray("abc\r\ndef") << QByteArray("abc\r\ndef");
        // In CR then CR LF, the first CR is a display break and goes, while the pair stays.
        QTest::newRow("CR LF typed after a break")
            << QByteArray("abc\r\r\ndef") << QByteArray("abc\r\ndef");
        // A CR as the last byte is removed.
        QTest::newRow("break at the very end") << QByteArray("abc\r") << QByteArray("abc");
        // Two CRs together are both removed.
        QTest::newRow("two breaks together") << QByteArray("a\r\rb") << QByteArray("ab");
    }
    void stripAfterEdits()
    {
        QFETCH(QByteArray, view);
        QFETCH(QByteArray, file);
        QByteArray text = view;
        Zun::stripSoftBreaks(text);
        QCOMPARE(text, file);
    }

    // A place of the file (line, column in characters) in the editor's text.
    void placeInView_data()
    {
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        // Two file lines, shown as rows abc|def and xy|z; a column counts the file line's
        // characters and passes over display breaks.
        const QByteArray rows("abc\rdef\nxy\rz\n");
        QTest::newRow("start") << rows << 0 << 0 << 0;
        // Column 3 is d, at offset 4, because the break at offset 3 is passed.
        QTest::newRow("first character of the second row") << rows << 0 << 3 << 4;
        QTest::newRow("inside the second row") << rows << 0 << 5 << 6;
        // A column past the line's end stops at the line's LF, offset 7.
        QTest::newRow("column past the line's end") << rows << 0 << 99 << 7;
        QTest::newRow("second line, after its break") << rows << 1 << 2 << 11;
        // A line past the end gives the text's size.
        QTest::newRow("line past the end") << rows << 5 << 0 << int(rows.size());
        // あ is 3 bytes, so column 1, after it and the break, is at offset 4.
        QTest::newRow("characters, not bytes") << QByteArray("あ\rい\n") << 0 << 1 << 4;
        QTest::newRow("CR LF lines") << QByteArray("ab\r\ncd") << 1 << 1 << 5;
        // A CR LF stops the column walk at its CR, offset 2.
        QTest::newRow("CR LF ends the column walk") << QByteArray("ab\r\ncd") << 0 << 9 << 2;
    }
    void placeInView()
    {
        QFETCH(QByteArray, view);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, expected);
        QCOMPARE(Zun::viewPositionOfPlace(view, line, column), qsizetype(expected));
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::addColumn<QByteArray>("expected");
        // Every CR LF, lone CR and LF becomes the given break.
        QTest::newRow("mixed to LF") << QByteArray("a\r\nb\rc\nd") << QByteArray("\n")
                                     << QByteArray("a\nb\nc\nd");
        QTest::newRow("LF to CR LF") << QByteArray("a\n\nb") << QByteArray("\r\n")
                                     << QByteArray("a\r\n\r\nb");
        // A CR as the last byte becomes the given break too.
        QTest::newRow("CR at the end") << QByteArray("a\r") << QByteArray("\n") << QByteArray("a\n");
    }
    void lineBreaks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lineBreak);
        QFETCH(QByteArray, expected);
        QCOMPARE(Zun::withLineBreaks(text, lineBreak), expected);
    }
};

ZUN_TEST(TestSoftBreaks)
#include "tst_softbreaks.moc"
