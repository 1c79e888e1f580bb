// Line-oriented editing commands on text.
#include "editor/core/edittransforms.h"
#include "navigation/core/words.h"
#include "zuntest.h"

using namespace Zun;

// The data slots pair with the slots of the same name without the suffix, which run once per row.
class TestEditTransforms : public QObject {
    Q_OBJECT
private slots:
    void languageCodesAndComments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("lineSet");
        QTest::addColumn<QString>("lineRemove");
        QTest::addColumn<QString>("blockOpen");
        QTest::addColumn<QString>("blockCloseRemove");
        // The extension is matched without regard to case, so ".PAS" gives code 0, and the folders
        // before the name play no part.
        QTest::newRow("pascal") << "/p/unit.PAS" << 0 << "//" << "//" << "{ " << "}";
        QTest::newRow("c header") << "a.h" << 1 << "//" << "//" << "/* " << "*/";
        // Visual Basic has a line comment token but no block comment tokens.
        QTest::newRow("visual basic") << "m.bas" << 2 << "'" << "'" << "" << "";
        QTest::newRow("java") << "A.java" << 3 << "//" << "//" << "/* " << "*/";
        // HTML has only block comment tokens, so line commenting has nothing to insert.
        QTest::newRow("html") << "i.htm" << 6 << "" << "" << "<!-- " << "-->";
        QTest::newRow("xml") << "a.xml" << 7 << "//" << "//" << "" << "";
        // The token inserted when commenting a line may differ from the one looked for when
        // removing a comment.
        QTest::newRow("sql sets # and removes //") << "q.sql" << 9 << "#" << "//" << "" << "";
        QTest::newRow("css") << "s.css" << 10 << "//" << "//" << "/* " << "*/";
        QTest::newRow("text") << "notes.txt" << -1 << "" << "" << "" << "";
        // The dot lives in the folder "dir.c", and the name "Makefile" has no extension, so no
        // language is found.
        QTest::newRow("no extension") << "dir.c/Makefile" << -1 << "" << "" << "" << "";
        QTest::newRow("untitled") << "" << -1 << "" << "" << "" << "";
    }
    void languageCodesAndComments()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QCOMPARE(editLanguageCode(file), code);
        const CommentTokens t = commentTokens(code);
        QCOMPARE(t.lineSet, ZUN_DATA(QString, lineSet));
        QCOMPARE(t.lineRemove, ZUN_DATA(QString, lineRemove));
        QCOMPARE(t.blockOpen, ZUN_DATA(QString, blockOpen));
        QCOMPARE(t.blockCloseRemove, ZUN_DATA(QString, blockCloseRemove));
    }

    // Columns: the row, the line-comment token, where the token to remove starts (-1: none).
    void leadingLineComments_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("at");
        // The expected value is the index where the token starts: in " \t// b" a space and a tab
        // come first, so it is 2.
        QTest::newRow("column 1") << "//int a;" << "//" << 0;
        QTest::newRow("after blanks") << " \t// b" << "//" << 2;
        // Only a token preceded by nothing but blanks counts; one that follows code gives -1.
        QTest::newRow("after code") << "int c; // keep" << "//" << -1;
        QTest::newRow("Visual Basic after code") << "Dim c ' keep" << "'" << -1;
        QTest::newRow("Visual Basic indented") << "    ' note" << "'" << 4;
        // A single "/" is only part of "//", so it does not match.
        QTest::newRow("a half token") << "/ x" << "//" << -1;
        QTest::newRow("blanks only") << "   " << "//" << -1;
        // An empty token, as for a language without line comments, never matches.
        QTest::newRow("no token for the language") << "// x" << "" << -1;
    }
    void leadingLineComments()
    {
        QFETCH(QString, row);
        QFETCH(QString, token);
        // leadingLineComment returns a qsizetype, so the int column is widened before comparing.
        QCOMPARE(leadingLineComment(row, token), qsizetype(ZUN_DATA(int, at)));
    }

    void rowCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each tab becomes four spaces wherever it sits: after the "a" at column 4 the two tabs
        // give eight spaces, not an alignment to column 8.
        QTest::newRow("tabs to 4 spaces") << "tab4" << "\ta\t\tb" << "    a        b";
        // Five spaces give a tab and one space, the pair of spaces stays, and eight spaces give
        // two tabs.
        QTest::newRow("exactly 4 spaces to a tab, left to right")
            << "space4" << "     a  b        c" << "\t a  b\t\tc";
        // With width 2, three spaces give one tab and the one space left over.
        QTest::newRow("2 spaces to a tab") << "space2" << "   x" << "\t x";
        // Sorting moves rows between the line breaks, which stay as they are.
        QTest::newRow("sort: ends at a row's end, no break added")
            << "asc" << "banana\nApple\ncherry" << "Apple\nbanana\ncherry";
        // The final "\n" ends the last row and starts no empty one, which would otherwise sort
        // first.
        QTest::newRow("sort: ends at column 1 of the next row")
            << "asc" << "banana\nApple\ncherry\n" << "Apple\nbanana\ncherry\n";
        // The leading empty row stays first even in descending order, so a sort starting at a
        // row's end leaves that row where it is.
        QTest::newRow("sort: starts at a row's end, that row stays")
            << "desc" << "\nbanana\nApple\ncherry" << "\ncherry\nbanana\nApple";
        QTest::newRow("sort: CR LF") << "asc" << "b\r\na\r\nc\r\n" << "a\r\nb\r\nc\r\n";
        QTest::newRow("sort: CR") << "asc" << "b\ra\rc" << "a\rb\rc";
        // Rows pear, empty, Apple, banana, zoo sort to empty, Apple, banana, pear, zoo, while the
        // breaks "\r\n", "\r\n", "\n", "\r\n" keep their places, so the "\n" now follows banana.
        QTest::newRow("sort: case ignored, empty rows kept, mixed breaks in their places")
            << "asc" << "pear\r\n\r\nApple\nbanana\r\nzoo" << "\r\nApple\r\nbanana\npear\r\nzoo";
        // An empty row inside the text is sorted like any other: b, a, empty, c become c, b, a,
        // empty, so the text now ends with that row's break.
        QTest::newRow("sort descending") << "desc" << "b\na\n\nc" << "c\nb\na\n";
        // "b" and "B" compare equal without regard to case, so they keep their input order.
        QTest::newRow("sort keeps equal lines in order") << "asc" << "b\nB\na" << "a\nb\nB";
        QTest::newRow("line starts") << "start" << "one\r\ntwo\r\nthree" << "> one\r\n> two\r\n> three";
        // The final break gets no prefix after it because it starts no line.
        QTest::newRow("line starts, final break starts no line") << "start" << "a\nb\n" << "> a\n> b\n";
        // The trailing space and tab of the last row are dropped before ";" is added, and the
        // expected text also lacks the input's final "\n".
        QTest::newRow("line ends, trailing blanks of the last row go")
            << "end" << "one\ntwo \t\n" << "one;\ntwo;";
        QTest::newRow("column: after every break") << "column" << "ab\r\ncd\nef" << "> ab\r\n> cd\n> ef";
        // An empty row still receives the prefix, giving "> " before its "\r\n".
        QTest::newRow("column: a short row") << "column" << "x\r\n\r\ny" << "> x\r\n> \r\n> y";
        // The prefix goes in front of the tab, and the tab is not widened into spaces.
        QTest::newRow("column: tabs stay") << "column" << "\ta\n\tb" << "> \ta\n> \tb";
    }
    void rowCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QString out;
        // Dispatch by the command column; every other command, here the "column" rows, goes to
        // insertAtColumn.
        if (command == "tab4")
            out = tabsToSpaces(text, 4);
        else if (command == "space4")
            out = spacesToTabs(text, 4);
        else if (command == "space2")
            out = spacesToTabs(text, 2);
        else if (command == "asc" || command == "desc")
            out = sortedLines(text, command == "desc");
        else if (command == "start")
            out = insertAtLineStarts(text, u"> ");
        else if (command == "end")
            out = insertAtLineEnds(text, u";");
        else
            out = insertAtColumn(text, u"> ");
        QCOMPARE(out, ZUN_DATA(QString, expected));
    }

    // Enough lines for the sort to split its work: the order and its stability are those
    // of a plain stable sort without regard to case.
    void manyLinesSortLikeAStableSort()
    {
        // 150000 lines are built from a fixed seed, so every run checks the same input.
        QStringList lines;
        quint32 seed = 3;
        for (int i = 0; i < 150000; ++i) {
            // The quint32 arithmetic wraps modulo 2^32; the bits above the lowest 8, taken modulo
            // 5000, give numbers 0 to 4999, so many words repeat.
            seed = seed * 1103515245u + 12345u;
            const QString word = QString::number((seed >> 8) % 5000);
            // Odd lines end in "x" and even lines in "X" before the digit i % 7; digits have no
            // case, so lines differing only in that letter compare equal and test stability.
            lines << ((i % 2) ? word.toUpper() + "x" + QString::number(i % 7)
                              : word + "X" + QString::number(i % 7));
        }
        for (const bool descending : {false, true}) {
            QStringList expected = lines;
            // The reference order is a std::stable_sort with a case-insensitive comparison, so
            // equal lines keep their input order in both directions.
            std::stable_sort(expected.begin(), expected.end(),
                             [descending](const QString& a, const QString& b) {
                                 const int c = a.compare(b, Qt::CaseInsensitive);
                                 return descending ? c > 0 : c < 0;
                             });
            // The lines are joined with "\r\n" for sortedLines and for the expected text, so the
            // breaks are checked too.
            QCOMPARE(sortedLines(lines.join("\r\n"), descending), expected.join("\r\n"));
        }
    }

    void dateAndTime()
    {
        const QDate sunday(2026, 12, 13);
        // The second argument adds the weekday in parentheses and the third chooses the Japanese
        // weekday name over the English abbreviation.
        QCOMPARE(dateText(sunday, true, true), QStringLiteral("2026/12/13 (日)"));
        QCOMPARE(dateText(sunday, true, false), QStringLiteral("2026/12/13 (Sun)"));
        QCOMPARE(dateText(sunday.addDays(6), true, true), QStringLiteral("2026/12/19 (土)"));
        // Without the weekday only the date remains, with month and day padded to two digits.
        QCOMPARE(dateText(QDate(2027, 1, 4), false, true), QStringLiteral("2027/01/04"));
        // Hours and minutes are padded to two digits and seconds are not shown.
        QCOMPARE(timeText(QTime(7, 5)), QStringLiteral("07:05"));
    }

    // Columns: the line, the caret index, the word selected, the extended word.
    void words_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("extended");
        QTest::newRow("ASCII letters") << "int value=42;" << 6 << "value" << "value";
        // Digits form their own class, so the caret at index 4 selects "123", while the extended
        // range joins the letters around it.
        QTest::newRow("digits are their own class") << "abc123def" << 4 << "123" << "abc123def";
        // The plain word is the hiragana run; the extended one also takes the kanji before it but
        // stops at the ideographic comma.
        QTest::newRow("hiragana between kanji") << "漢字ですね、本" << 3 << "ですね" << "漢字ですね";
        QTest::newRow("katakana") << "これはテストです" << 4 << "テスト" << "これはテストです";
        QTest::newRow("kanji and full-width letters") << "全角ＡＢＣ" << 0 << "全角ＡＢＣ" << "全角ＡＢＣ";
        QTest::newRow("Cyrillic") << "да нет" << 4 << "нет" << "нет";
        // A caret at the line's end, or just before a blank, selects the word ending there.
        QTest::newRow("end of the line: the word before") << "foo bar" << 7 << "bar" << "bar";
        QTest::newRow("before a blank: the word before") << "foo bar" << 3 << "foo" << "foo";
        // A caret between two blanks touches no word and gives an empty range.
        QTest::newRow("on a blank between blanks") << "a  b" << 2 << "" << "";
        QTest::newRow("empty line") << "" << 0 << "" << "";
        // The extended range takes "." inside "ab.c" but stops at the full-width colon and
        // parenthesis.
        QTest::newRow("extended stops at full-width delimiters") << "値：ab.c（x）" << 3 << "ab"
                                                                 << "ab.c";
    }
    void words()
    {
        QFETCH(QString, line);
        QFETCH(int, index);
        // Each range is a start and an exclusive end, hence line.mid(s, e - s).
        const auto [s, e] = wordRange(line, index);
        QCOMPARE(line.mid(s, e - s), ZUN_DATA(QString, word));
        const auto [xs, xe] = wordRangeExtended(line, index);
        QCOMPARE(line.mid(xs, xe - xs), ZUN_DATA(QString, extended));
    }

    void jumpNumbers()
    {
        QCOMPARE(jumpNumber(u"42"), std::optional<qint64>(42));
        // Blanks around the digits are ignored.
        QCOMPARE(jumpNumber(u" 7 "), std::optional<qint64>(7));
        QCOMPARE(jumpNumber(u"0"), std::optional<qint64>(0));
        // Signs, exponents, full-width digits, trailing letters and hex are refused, as is a
        // twenty-digit value, which exceeds the qint64 range.
        for (const char16_t* bad : {u"", u" ", u"-1", u"+3", u"1e3", u"１２", u"12a",
                                    u"99999999999999999999", u"0x10"})
            QVERIFY2(!jumpNumber(bad), qPrintable(QString::fromUtf16(bad)));
    }

    // Only a web address is ever handed to the system.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://example.org/a?b=1#c" << "https://example.org/a?b=1#c";
        // The address is found inside surrounding text and ends before the closing ">".
        QTest::newRow("inside text") << "see <http://example.org/x> now" << "http://example.org/x";
        // The address ends where non-ASCII text begins.
        QTest::newRow("followed by Japanese") << "https://example.jp/ですよ" << "https://example.jp/";
        // The expected result has the scheme and host in lower case.
        QTest::newRow("upper-case scheme") << "HTTP://EXAMPLE.ORG" << "http://example.org";
        QTest::newRow("a local program") << "/usr/bin/xterm" << "";
        QTest::newRow("another scheme") << "file:///etc/passwd http" << "";
        QTest::newRow("javascript") << "javascript:alert(1)//http://" << "";
        // An http scheme without a host yields no address.
        QTest::newRow("no host") << "http:///path" << "";
        QTest::newRow("empty") << "" << "";
    }
    void webAddresses()
    {
        QFETCH(QString, selection);
        // When no address is found, toString gives an empty string.
        QCOMPARE(webAddressIn(selection).toString(), ZUN_DATA(QString, url));
    }
};

ZUN_TEST(TestEditTransforms)
#include "tst_edittransforms.moc"
