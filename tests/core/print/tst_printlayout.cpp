// Page geometry, width classes, line splitting and the assignment of lines to pages.
#include "print/core/printlayout.h"
#include "zuntest.h"

using namespace Zun;

namespace {
// One page as "p<number>:<slot>=<line>,..." so that a whole layout reads as one string.
QString summary(const QList<PrintedPage>& pages)
{
    QStringList out;
    for (const PrintedPage& p : pages) {
        QStringList places;
        for (const PrintedPiece& piece : p.pieces)
            places << QStringLiteral("%1=%2").arg(piece.slot).arg(piece.lineNumber);
        out << QStringLiteral("p%1:").arg(p.number) + places.join(',');
    }
    return out.join(' ');
}

// Line i repeats letter 'a' + i % 26, so neighbouring lines differ. numberedLines(3) gives "aaa",
// "bbb", "ccc". With the number prefix, each one fits a 20-unit printed line.
QStringList numberedLines(int n, int length = 3)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QString(length, QChar(u'a' + i % 26));
    return lines;
}
} // namespace

class TestPrintLayout : public QObject {
    Q_OBJECT
private slots:
    // maxUnits is width minus 20 minus textX, divided by the unit. At size 10: (4951 − 20 − 333) /
    // 43 = 4598 / 43 = 106.
    void geometry_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("textX");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("lastSlot");
        QTest::addColumn<int>("maxUnits");
        // A4 at 600 dpi without margins: pitch 118, unit for 10 points 43.
        QTest::newRow("A4 600 dpi size 10")
            << QSize(4961, 7016) << 600 << 10 << 333 << true << 54 << (4951 - 20 - 333) / 43;
        QTest::newRow("A4 600 dpi size 6")
            << QSize(4961, 7016) << 600 << 6 << 300 << true << 54 << (4951 - 20 - 300) / 26;
        // A page height of 8 pitches plus 500 ends at slot 7. One pitch less gives last slot 6,
        // which leaves no text slot and is refused; its -1 skips the maxUnits check.
        QTest::newRow("slot 7 is the only text slot") << QSize(4961, 118 * 8 + 500) << 600 << 10
                                                      << 333 << true << 7 << (4951 - 20 - 333) / 43;
        QTest::newRow("no slot below the header")
            << QSize(4961, 118 * 7 + 500) << 600 << 10 << 333 << false << 6 << -1;
        // 9 units is the least accepted. A continued piece needs the 7-space continuation indent
        // plus one 2-unit wide character, so 8 units is refused.
        QTest::newRow("room for the indent and one wide character")
            << QSize(10 + 20 + 333 + 9 * 43, 7016) << 600 << 10 << 333 << true << 54 << 9;
        QTest::newRow("one unit short of a continued wide character")
            << QSize(10 + 20 + 333 + 9 * 43 - 1, 7016) << 600 << 10 << 333 << false << 54 << 8;
        // 300 − 10 − 20 − 333 is negative, so the row expects maxUnits clamped to 0 and a refusal.
        QTest::newRow("indent wider than the page")
            << QSize(300, 7016) << 600 << 10 << 333 << false << 54 << 0;
        // Sizes 5 and 15 lie outside the tables (6 to 14). For them, as for 0 dpi, only the
        // refusal and its error text are checked.
        QTest::newRow("size below the tables")
            << QSize(4961, 7016) << 600 << 5 << 300 << false << 0 << 0;
        QTest::newRow("size above the tables")
            << QSize(4961, 7016) << 600 << 15 << 300 << false << 0 << 0;
        QTest::newRow("zero resolution") << QSize(4961, 7016) << 0 << 10 << 300 << false << 0 << 0;
    }
    void geometry()
    {
        QFETCH(QSize, page);
        QFETCH(int, dpi);
        QFETCH(int, fontSize);
        QFETCH(int, textX);
        QFETCH(bool, ok);
        const PrintGeometryResult r = printGeometry(page, dpi, dpi, fontSize, textX);
        QCOMPARE(r.ok(), ok);
        if (ok) {
            // All accepted rows use 600 dpi, so the pitch is 118 in each. Width and body limit are
            // checked as fixed offsets from the page size.
            QCOMPARE(r.geometry.pitch, 118);
            QCOMPARE(r.geometry.width, page.width() - 10);
            QCOMPARE(r.geometry.bodyLimit, page.height() - 500);
        }
        // Outside the table range or at zero resolution there is no geometry to compare. The
        // placeholder zeros in those rows are then never read.
        if (fontSize >= 6 && fontSize <= 14 && dpi > 0) {
            QTEST(r.geometry.lastSlot, "lastSlot");
            if (ZUN_DATA(int, maxUnits) >= 0)
                QTEST(r.geometry.maxUnits, "maxUnits");
        }
        if (!ok)
            QVERIFY(!r.error.isEmpty());
    }

    // Size 13 has a table row even though the size box does not offer it, so a typed 13 still
    // finds its units.
    void tableUnits_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("unitAt600");
        // cm × 10 × 600 / 25.4, rounded half away from zero.
        QTest::newRow("6") << 6 << 13 << 26;
        QTest::newRow("10") << 10 << 8 << 43;
        QTest::newRow("13, not offered in the box") << 13 << 7 << 55;
        QTest::newRow("14") << 14 << 6 << 60;
    }
    void tableUnits()
    {
        QFETCH(int, fontSize);
        // printTableRow is tested for presence first, because each size here must have a row
        // before its fields are read.
        const auto row = printTableRow(fontSize);
        QVERIFY(row);
        QTEST(row->indentSpaces, "indent");
        QTEST(cmToDevicePixels(row->unitCm, 600), "unitAt600");
    }

    // Only whole numbers within the table's 6 to 14 range are accepted, with surrounding spaces
    // ignored. A value of 0 marks a refusal.
    void fontSizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // 0: refused
        QTest::newRow("item") << "10" << 10;
        QTest::newRow("typed 13") << "13" << 13;
        QTest::newRow("spaces around") << " 8 " << 8;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("fraction") << "10.5" << 0;
        QTest::newRow("too small") << "5" << 0;
        QTest::newRow("too large") << "72" << 0;
    }
    void fontSizeText()
    {
        QFETCH(QString, text);
        const PrintFontSize r = parsePrintFontSize(text);
        QTEST(r.value, "value");
        // The error text must be empty exactly when a size is accepted, so a caller can test
        // either one.
        QCOMPARE(r.error.isEmpty(), ZUN_DATA(int, value) != 0);
    }

    // Only ASCII and half-width katakana count one unit each; the voiced mark ﾞ is a character of
    // its own. Latin-1, Cyrillic, kana, kanji and full-width letters count two. A character above
    // U+FFFF is two QChars but counts as one two-unit character, and a lone surrogate counts two.
    void charUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("units");
        QTest::newRow("ASCII") << "ab 1" << 4;
        QTest::newRow("half-width katakana and mark") << "ｶﾞ" << 2;
        QTest::newRow("half-width punctuation") << "｡｢" << 2;
        QTest::newRow("Latin-1 letter") << "é" << 2;
        QTest::newRow("Cyrillic") << "жЖ" << 4;
        QTest::newRow("hiragana and kanji") << "あ漢" << 4;
        QTest::newRow("full-width Latin") << "Ａ" << 2;
        QTest::newRow("above U+FFFF: one character, two units") << "𠮷" << 2;
        QTest::newRow("emoji") << "😀a" << 3;
        QTest::newRow("lone high surrogate") << QString(QChar(0xD842)) << 2;
    }
    void charUnits()
    {
        QFETCH(QString, text);
        QTEST(printTextUnits(text), "units");
    }

    // The number is zero-padded to five digits and followed by two spaces; six digits are kept
    // whole. Each tab becomes tabWidth spaces wherever it stands: "a\tb" at 8 leaves eight spaces
    // after a, not seven to a tab stop.
    void lineText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("tabWidth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first line") << 1 << "abc" << 4 << "00001  abc";
        QTest::newRow("empty line") << 42 << "" << 4 << "00042  ";
        QTest::newRow("tab as 2") << 1 << "\tx" << 2 << "00001    x";
        QTest::newRow("tab as 8") << 1 << "a\tb" << 8 << "00001  a        b";
        QTest::newRow("six digits") << 123456 << "z" << 4 << "123456  z";
    }
    void lineText()
    {
        QFETCH(int, number);
        QFETCH(QString, line);
        QFETCH(int, tabWidth);
        QTEST(printLineText(number, line, tabWidth), "expected");
    }

    // in is the continuation indent, and it counts toward maxUnits. Continued pieces therefore
    // hold 10 − 7 = 3 units, as the "many continuations" row shows. "012345678あ" needs 9 + 2 = 11
    // units, so the wide character moves whole.
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxUnits");
        QTest::addColumn<QStringList>("pieces");
        const QString in(7, ' ');
        QTest::newRow("fits exactly") << "0123456789" << 10 << QStringList{"0123456789"};
        QTest::newRow("one over") << "0123456789A" << 10 << QStringList{"0123456789", in + "A"};
        QTest::newRow("empty") << "" << 10 << QStringList{""};
        QTest::newRow("wide character moves whole")
            << "012345678あ" << 10 << QStringList{"012345678", in + "あ"};
        QTest::newRow("surrogate pair never cut")
            << "012345678𠮷b" << 10 << QStringList{"012345678", in + "𠮷b"};
        QTest::newRow("pair fills the last two units")
            << "01234567𠮷b" << 10 << QStringList{"01234567𠮷", in + "b"};
        QTest::newRow("many continuations")
            << "0123456789abcdefghi" << 10
            << QStringList{"0123456789", in + "abc", in + "def", in + "ghi"};
        QTest::newRow("half-width kana count one")
            << "0123456ｱｲｳｴ" << 10 << QStringList{"0123456ｱｲｳ", in + "ｴ"};
        // Narrower than a continued wide character: each piece still takes one.
        QTest::newRow("always advances")
            << "0123456ああ" << 8 << QStringList{"0123456", in + "あ", in + "あ"};
    }
    // Rejoining drops the indent from every piece after the first. This proves no text is lost or
    // doubled, and that no piece ends on a high surrogate.
    void split()
    {
        QFETCH(QString, text);
        QFETCH(int, maxUnits);
        const QStringList pieces = splitPrintLine(text, maxUnits);
        QTEST(pieces, "pieces");
        QString joined;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            joined += i == 0 ? pieces[i] : pieces[i].mid(kPrintContinuationIndent);
            QVERIFY(pieces[i].isEmpty() || !pieces[i].back().isHighSurrogate());
        }
        QCOMPARE(joined, text);
    }

    // The rows use tab width 4, 20 units and last slot 9. The number prefix counts toward the 20
    // units: "00003  " plus 30 x's is 37 units, split into 20, then 7 + 13, then 7 + 4. That is
    // three pieces across the page break.
    void pages_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // Last slot 9: three text slots (7, 8, 9) a page; 20 units a printed line.
        const int all = int(PrintRange::Kind::All), sel = int(PrintRange::Kind::Selection),
                  pages = int(PrintRange::Kind::Pages);
        QTest::newRow("three lines, one page")
            << numberedLines(3) << all << 0 << 0 << "p1:7=1,8=2,9=3";
        QTest::newRow("ends on the last slot: no empty page")
            << numberedLines(6) << all << 0 << 0 << "p1:7=1,8=2,9=3 p2:7=4,8=5,9=6";
        QTest::newRow("one line more begins a page")
            << numberedLines(4) << all << 0 << 0 << "p1:7=1,8=2,9=3 p2:7=4";
        QTest::newRow("wrapped line crosses the page")
            << (QStringList{"a", "b", QString(30, 'x')}) << all << 0 << 0
            << "p1:7=1,8=2,9=3 p2:7=3,8=3";
        QTest::newRow("wrapped line ends on the last slot")
            << (QStringList{"a", QString(20, 'x')}) << all << 0 << 0 << "p1:7=1,8=2,9=2";
        QTest::newRow("empty document line") << QStringList{""} << all << 0 << 0 << "p1:7=1";
        QTest::newRow("pages 2 to 3 of 4")
            << numberedLines(11) << pages << 2 << 3 << "p2:7=4,8=5,9=6 p3:7=7,8=8,9=9";
        QTest::newRow("range past the end") << numberedLines(4) << pages << 3 << 5 << "";
        QTest::newRow("range end past the last page")
            << numberedLines(4) << pages << 2 << 9 << "p2:7=4";
        QTest::newRow("range ending on the page the text ends")
            << numberedLines(6) << pages << 1 << 2 << "p1:7=1,8=2,9=3 p2:7=4,8=5,9=6";
        QTest::newRow("selection starts page one")
            << numberedLines(10) << sel << 4 << 5 << "p1:7=5,8=6";
        QTest::newRow("selection over a page end")
            << numberedLines(10) << sel << 1 << 4 << "p1:7=2,8=3,9=4 p2:7=5";
        QTest::newRow("selection past the document")
            << numberedLines(3) << sel << 2 << 8 << "p1:7=3";
    }
    void pages()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        PrintRange r;
        r.kind = PrintRange::Kind(kind);
        // from and to mean pages or line indices depending on the kind. An All range leaves them
        // unset.
        if (r.kind == PrintRange::Kind::Pages) {
            r.fromPage = from;
            r.toPage = to;
        } else if (r.kind == PrintRange::Kind::Selection) {
            r.firstLine = from;
            r.lastLine = to;
        }
        const QList<PrintedPage> out = layoutPrintPages(lines, 4, r, 20, 9);
        QTEST(summary(out), "expected");
        // No page may be emitted without a piece, such as an empty page after text ending on the
        // last slot.
        for (const PrintedPage& p : out)
            QVERIFY(!p.pieces.isEmpty());
    }

    void firstPieceText()
    {
        // With 80 units and last slot 54, the three short lines fit one page.
        const auto out = layoutPrintPages({"int main()", "{", "}"}, 4, {}, 80, 54);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].pieces[0].slot, kPrintFirstTextSlot);
        QCOMPARE(out[0].pieces[0].text, QStringLiteral("00001  int main()"));
        QCOMPARE(out[0].pieces[2].text, QStringLiteral("00003  }"));
    }

    void headerDateLine()
    {
        // 17 characters of date text, 52 spaces and "Page.3" make a 75-character line.
        QCOMPARE(printHeaderDateLine("2026/12/13", 3),
                 QStringLiteral("Date : 2026/12/13") + QString(52, ' ') + QStringLiteral("Page.3"));
    }

    // Body space widths and header line heights of a CJK monospace font at 600 dpi (half
    // an em wide, 1.45 em high): the texts' own places (4 and 8 spaces in) lie left of
    // the band for the small sizes.
    void headerTextsInsideTheBand_data()
    {
        QTest::addColumn<int>("spaceWidth");
        QTest::addColumn<int>("nameHeight");
        QTest::addColumn<int>("dateHeight");
        QTest::addColumn<QPoint>("name"); // top-left
        QTest::addColumn<QPoint>("date");
        // The band is (300, 300)-(4851, 800), the margin half a pitch: 59.
        QTest::newRow("size 6: both moved in")
            << 25 << 290 << 145 << QPoint(359, 359) << QPoint(359, 590);
        QTest::newRow("size 10: both moved in")
            << 42 << 290 << 145 << QPoint(359, 359) << QPoint(359, 590);
        QTest::newRow("size 14: the date keeps its place")
            << 58 << 290 << 145 << QPoint(359, 359) << QPoint(464, 590);
        QTest::newRow("a tall date goes up to end above the margin")
            << 42 << 290 << 250 << QPoint(359, 359) << QPoint(359, 492);
        QTest::newRow("a name taller than the band keeps to its top")
            << 42 << 600 << 145 << QPoint(359, 359) << QPoint(359, 590);
    }
    // The band's corners are inclusive, so its inside after the 59 margin runs from 359 to 741
    // vertically. A 250-high date is placed at 492 so that its bottom lands on 741. At size 14 the
    // date's own place, 8 × 58 = 464, already lies right of 359 and is kept; at size 10, 8 × 42 =
    // 336 is moved in.
    void headerTextsInsideTheBand()
    {
        QFETCH(int, spaceWidth);
        QFETCH(int, nameHeight);
        QFETCH(int, dateHeight);
        const PrintGeometryResult geo = printGeometry(QSize(4961, 7016), 600, 600, 10, 333);
        QVERIFY(geo.ok());
        const PrintFurniture f = printFurniture(geo.geometry, spaceWidth, nameHeight, dateHeight);
        QCOMPARE(f.headerBand, QRect(QPoint(300, 300), QPoint(4851, 800)));
        QCOMPARE(f.bodyFrame, QRect(QPoint(300, 800), QPoint(4851, 7016 - 500 + 50)));
        QCOMPARE(f.ruleX, 7 * spaceWidth + 300);
        QTEST(f.nameRect.topLeft(), "name");
        QTEST(f.dateRect.topLeft(), "date");
        QCOMPARE(f.nameRect.height(), nameHeight);
        QCOMPARE(f.dateRect.height(), dateHeight);
        const int margin = geo.geometry.pitch / 2;
        const QRect inside = f.headerBand.adjusted(margin, margin, -margin, -margin);
        // Containment is checked only for texts that fit the inside: its height is 383, so the
        // 600-high name is exempt and is only expected at the inside's top.
        for (const QRect& text : {f.nameRect, f.dateRect})
            if (text.height() <= inside.height())
                QVERIFY2(inside.contains(text), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(text.x())
                                                               .arg(text.y())
                                                               .arg(text.width())
                                                               .arg(text.height())));
    }
};

ZUN_TEST(TestPrintLayout)
#include "tst_printlayout.moc"
