// Jumps between block partners over small source snippets. "¦" marks the caret; the
// expected result is "line:column:selected text" (0-based, columns in characters), or
// "none" when the jump does nothing.
#include "navigation/core/blockjump.h"
#include "navigation/core/words.h"
#include "zuntest.h"

using namespace Zun;

namespace {

// Holds the snippet's lines with the caret marker removed, plus the caret's row and column; both
// stay -1 when no line holds a marker.
struct Snippet {
    QStringList lines;
    int row = -1;
    int column = -1;
};

// Splits on LF and strips the "¦" marker. The scan runs through every line, so with markers on
// several lines the last one sets the caret, and each line loses only its first marker. The column
// counts QString units of the line after removal.
Snippet parse(const QString& text)
{
    Snippet s;
    s.lines = text.split(u'\n');
    for (int r = 0; r < s.lines.size(); ++r) {
        const qsizetype at = s.lines[r].indexOf(u'¦');
        if (at >= 0) {
            s.lines[r].remove(at, 1);
            s.row = r;
            s.column = int(at);
        }
    }
    return s;
}

// Stands in for the highlighter: "//" and "'" (VB) comments to the end of the line, "{ }"
// comments and double-quoted strings within a line; like the real one, it draws the "#"
// of a VB directive as a string.
CommentOrStringAt fakeHighlighter(const QStringList& lines, bool vb)
{
    // The callback captures lines by reference, so the list passed in must outlive every
    // BlockLines that holds the callback; the tests keep it in a local or in the Snippet.
    return [&lines, vb](int row, int column) {
        const QString& line = lines.at(row);
        bool inString = false;
        bool inBrace = false;
        // Only characters before column are scanned, tracking whether a string or brace comment is
        // open. A line comment that starts before the column answers true at once.
        for (int i = 0; i < column && i < line.size(); ++i) {
            const QChar ch = line.at(i);
            if (inString) {
                inString = ch != u'"';
            } else if (inBrace) {
                inBrace = ch != u'}';
            } else if (ch == u'"') {
                inString = true;
            } else if (!vb && ch == u'{') {
                inBrace = true;
            } else if (vb && ch == u'\'') {
                return true;
            } else if (!vb && ch == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
                return true;
            }
        }
        // The character at column itself is then checked, so a caret on an opening quote, brace or
        // comment sign counts as inside. For example, in "{ end } end" column 2 is inside the
        // brace and column 8 is not.
        if (column < line.size() && !inString && !inBrace) {
            const QChar ch = line.at(column);
            if (vb && ch == u'#')
                return true;
            if (ch == u'"' || (!vb && ch == u'{') || (vb && ch == u'\''))
                return true;
            if (!vb && line.mid(column, 2) == u"//")
                return true;
        }
        // Reaching here with a string or brace still open means the column lies inside it.
        return inString || inBrace;
    };
}

// Formats a result as "line:column:text", where the text is the selected span of that line. A
// zero-length selection gives an empty text, as in "2:0:".
QString describe(const QStringList& lines, const std::optional<BlockJumpResult>& r)
{
    if (!r)
        return QStringLiteral("none");
    const BlockSelection& s = r->selection;
    return QStringLiteral("%1:%2:%3")
        .arg(s.line)
        .arg(s.column)
        .arg(lines.at(s.line).mid(s.column, s.length));
}

} // namespace

class TestBlockJump : public QObject {
    Q_OBJECT
private slots:
    // keywordColumn returns where the keyword starts or -1, comparing without case ("End;" finds
    // "end"). The Word test refuses a letter, dot or "=" before and a bracket after. The Construct
    // test accepts "=" or "}" before and "=" or ";" after, but still refuses a following letter.
    void keywordTests_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("construct");
        QTest::addColumn<int>("column");
        QTest::newRow("word at column 1") << "End;"
                                          << "end" << false << 0;
        QTest::newRow("word ending the line") << "  x; end"
                                              << "end" << false << 5;
        QTest::newRow("word followed by a dot") << "end."
                                                << "end" << false << 0;
        QTest::newRow("word inside a longer name") << "  ending := 1;"
                                                   << "end" << false << -1;
        QTest::newRow("word after a letter") << "  x.end;"
                                             << "end" << false << -1;
        QTest::newRow("word followed by a bracket") << "end("
                                                    << "end" << false << -1;
        // A rejected match earlier in the line does not stop the search: "endx" at 2 is skipped
        // and the end at 13 is found.
        QTest::newRow("later occurrence counts") << "  endx := 1; end;"
                                                 << "end" << false << 13;
        QTest::newRow("word after a tab") << "\tbegin"
                                          << "begin" << false << 1;
        QTest::newRow("construct after =") << "TFoo =class(TObject)"
                                           << "class" << true << 6;
        QTest::newRow("construct after }") << "{x}class"
                                           << "class" << true << 3;
        QTest::newRow("construct before =") << "  Set x=1"
                                            << "x" << true << 6;
        QTest::newRow("construct followed by a semicolon") << "end;"
                                                           << "end" << true << 0;
        QTest::newRow("construct followed by a letter") << "classes"
                                                        << "class" << true << -1;
        QTest::newRow("word test refuses =") << "x=begin"
                                             << "begin" << false << -1;
        QTest::newRow("in a comment") << "x; // end"
                                      << "end" << false << -1;
        QTest::newRow("in a brace comment, then outside") << "{ end } end"
                                                          << "end" << false << 8;
        QTest::newRow("in a string") << "s := \" end\";"
                                     << "end" << false << -1;
        // Columns are QString indexes, so three kanji and a blank put end at 4.
        QTest::newRow("Japanese text before") << "日本語 end;"
                                              << "end" << false << 4;
    }
    void keywordTests()
    {
        QFETCH(QString, line);
        QFETCH(QString, keyword);
        QFETCH(bool, construct);
        const QStringList lines{line};
        // The highlighter is built with non-VB rules, so "//" and "{ }" hide keywords in these
        // rows.
        const BlockLines src{lines, fakeHighlighter(lines, false)};
        QCOMPARE(
            keywordColumn(src, 0, keyword, construct ? KeywordTest::Construct : KeywordTest::Word),
            ZUN_DATA(int, column));
    }

    // The selection lands on the partner keyword. For the end of a class or record, it lands
    // instead on the type name of the declaring line.
    void pascal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A begin and end on one line jump within that line, to the end at column 14.
        QTest::newRow("begin and end on one line stays there") << "¦begin x := 1; end;"
                                                               << "0:14:end";
        // "end." closes a block just as "end;" does, and the inner begin/end pair is skipped.
        QTest::newRow("nested begin to its end, end. counts")
            << "¦begin\n  if a then begin\n    x;\n  end;\nend."
            << "4:0:end";
        QTest::newRow("inner begin to inner end")
            << "begin\n  if a then ¦begin\n    x;\n  end;\nend."
            << "3:2:end";
        QTest::newRow("end. back to its begin") << "begin\n  if a then begin\n    x;\n  end;\n¦end."
                                                << "0:0:begin";
        QTest::newRow("end of a class back to the class name")
            << "type\n  TFoo = class(TObject)\n    procedure A;\n  ¦end;"
            << "1:2:TFoo";
        QTest::newRow("end of a record back to the record name")
            << "type\n\tTRec = record\n    a: Integer;\n  ¦end;"
            << "1:1:TRec";
        QTest::newRow("record line to its end")
            << "type\n  TRec = ¦record\n    a: Integer;\n  end;\nvar"
            << "3:2:end";
        QTest::newRow("class line skips the ends of its methods' begins")
            << "  TFoo = ¦class\n    x: Integer;\n  end;\nbegin\nend;"
            << "2:2:end";
        QTest::newRow("case with a begin inside to its own end")
            << "¦case x of\n  1: begin y; end;\n  2: z;\nend;"
            << "3:0:end";
        QTest::newRow("end of case back to case") << "case x of\n  1: begin y; end;\n  2: z;\n¦end;"
                                                  << "0:0:case";
        QTest::newRow("try to the end after finally") << "¦try\n  x;\nfinally\n  y;\nend;"
                                                      << "4:0:end";
        QTest::newRow("end back to try") << "try\n  x;\nfinally\n  y;\n¦end;"
                                         << "0:0:try";
        QTest::newRow("repeat to until") << "¦repeat\n  x;\nuntil done;"
                                         << "2:0:until";
        QTest::newRow("until back to repeat") << "repeat\n  repeat\n  until a;\n¦until b;"
                                              << "0:0:repeat";
        QTest::newRow("end in a comment does not close") << "¦begin\n  x; // end\nend;"
                                                         << "2:0:end";
        QTest::newRow("end in a string does not close") << "¦begin\n  s := \" end\";\nend;"
                                                        << "2:0:end";
        QTest::newRow("a name holding end does not close") << "¦begin\n  ending := 1;\nend;"
                                                           << "2:0:end";
        QTest::newRow("caret in a comment does nothing") << "// ¦begin\nend;"
                                                         << "none";
        QTest::newRow("other word does nothing") << "¦foo := 1;\nend;"
                                                 << "none";
        // With no partner the jump still happens, to column 0 of the last line with nothing
        // selected.
        QTest::newRow("no balance ends on the last line") << "¦begin\n  x;\n  y;"
                                                          << "2:0:";
        QTest::newRow("Japanese text before the keywords") << "日本語; ¦begin x; end;"
                                                           << "0:14:end";
    }
    void pascal()
    {
        QFETCH(QString, text);
        const Snippet s = parse(text);
        // The word under the caret comes from wordRange, and its start column, not the caret
        // column, is passed on.
        const auto [start, end] = wordRange(s.lines.at(s.row), s.column);
        const QString word = s.lines.at(s.row).mid(start, end - start);
        const BlockLines src{s.lines, fakeHighlighter(s.lines, false)};
        QCOMPARE(describe(s.lines, keywordBlockJump(src, 0, s.row, int(start), word)),
                 ZUN_DATA(QString, expected));
    }

    // A closer written as two words is selected whole. "Exit For", "Exit Do" and the like neither
    // open nor close a block. A one-line If still counts as an opener.
    void visualBasic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("if to its end if past a nested one")
            << "¦If a Then\n  If b Then\n    c\n  End If\nEnd If"
            << "4:0:End If";
        QTest::newRow("end if back to its if") << "If a Then\n  If b Then\n    c\n  End If\n¦End If"
                                               << "0:0:If";
        QTest::newRow("one-line if counts as an opener")
            << "¦If a Then\n  If b Then c = 1\nEnd If\nEnd If"
            << "3:0:End If";
        // fakeHighlighter reports a "#" at the column as a string, yet directive pairs still jump,
        // and the selection includes the "#".
        QTest::newRow("region to end region") << "¦#Region \"x\"\n  Sub A()\n  End Sub\n#End Region"
                                              << "3:0:#End Region";
        QTest::newRow("end region back to region")
            << "#Region \"x\"\n  Sub A()\n  End Sub\n¦#End Region"
            << "0:0:#Region";
        QTest::newRow("exit for opens nothing")
            << "¦For i = 1 To 9\n  If x Then Exit For\n  y\nNext i"
            << "3:0:Next";
        QTest::newRow("next back over exit for") << "For i = 1 To 9\n  Exit For\n¦Next"
                                                 << "0:0:For";
        QTest::newRow("exit do opens nothing") << "¦Do\n  Exit Do\nLoop"
                                               << "2:0:Loop";
        QTest::newRow("exit while opens nothing") << "¦While a\n  Exit While\nEnd While"
                                                  << "2:0:End While";
        QTest::newRow("while to wend") << "¦While a\n  b\nWend"
                                       << "2:0:Wend";
        QTest::newRow("exit property opens nothing")
            << "¦Property Get X()\n  Exit Property\nEnd Property"
            << "2:0:End Property";
        QTest::newRow("sub to the first end sub")
            << "¦Public Sub A()\n  If a Then Exit Sub\n  With o\n  End With\nEnd Sub"
            << "4:0:End Sub";
        // From End Sub the jump skips the modifier and lands on Sub at column 7 of "Public Sub
        // A()".
        QTest::newRow("end sub back to sub") << "Public Sub A()\n  x\n¦End Sub"
                                             << "0:7:Sub";
        QTest::newRow("function to end function")
            << "¦Function F() As Integer\n  F = 1\nEnd Function"
            << "2:0:End Function";
        QTest::newRow("with to end with, as written") << "¦With obj\n  .x = 1\n  End  With"
                                                      << "2:2:End  With";
        QTest::newRow("select case to end select") << "¦Select Case x\n  Case 1\nEnd Select"
                                                   << "2:0:End Select";
        QTest::newRow("#if to #end if") << "¦#If DEBUG Then\n  x\n#End If"
                                        << "2:0:#End If";
        QTest::newRow("#end if back to #if") << "#If DEBUG Then\n  If a Then\n  End If\n¦#End If"
                                             << "0:0:#If";
        QTest::newRow("caret in a comment does nothing") << "' ¦If a Then\nEnd If"
                                                         << "none";
        QTest::newRow("plain line does nothing") << "¦x = 1\nEnd If"
                                                 << "none";
        // Two blanks, two kanji and " = 1 : " put End If at column 11.
        QTest::newRow("Japanese text before the closer") << "¦If a Then\n  日本 = 1 : End If"
                                                         << "1:11:End If";
    }
    void visualBasic()
    {
        QFETCH(QString, text);
        const Snippet s = parse(text);
        const BlockLines src{s.lines, fakeHighlighter(s.lines, true)};
        // Unlike pascal, this passes the caret column and an empty word, so the keyword must be
        // found from the caret alone.
        QCOMPARE(describe(s.lines, keywordBlockJump(src, 2, s.row, s.column, QString())),
                 ZUN_DATA(QString, expected));
    }

    void otherLanguagesDoNothing()
    {
        const QStringList lines{QStringLiteral("begin end")};
        // With second argument 1 or -1 no result comes back, even though the line holds both begin
        // and end.
        QVERIFY(!keywordBlockJump(BlockLines{lines, {}}, 1, 0, 0, u"begin"));
        QVERIFY(!keywordBlockJump(BlockLines{lines, {}}, -1, 0, 0, u"begin"));
    }

    // The selection is the partner's tag name, matched without case and counting nested tags of
    // the same name. In "日本語<b>テキスト</b>" three kanji, "<b>", four katakana and "</" put the
    // closing b at 12.
    void tags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opening tag to its closing tag") << "<¦div>\n  <p>x</p>\n</div>"
                                                        << "2:2:div";
        QTest::newRow("closed on the same line") << "<¦b>x</b> y"
                                                 << "0:6:b";
        QTest::newRow("nested tags of one name") << "<¦div>\n<div>\n</div>\n</div>"
                                                 << "3:2:div";
        QTest::newRow("closing tag back to its opening tag") << "<div>\n<div>\n</div>\n</¦div>"
                                                             << "0:1:div";
        // The partner is the b inside "<b>" at 6, not the b that starts "bold".
        QTest::newRow("closing tag lands on the tag, not an earlier word") << "bold <b>x\n</¦b>"
                                                                           << "0:6:b";
        QTest::newRow("name compared without case") << "<¦DIV>\n</div>"
                                                    << "1:2:div";
        QTest::newRow("Japanese text before the tags") << "日本語<¦b>テキスト</b>"
                                                       << "0:12:b";
        QTest::newRow("word without a bracket does nothing") << "¦div\n</div>"
                                                             << "none";
        QTest::newRow("no partner") << "<¦div>\n<p>"
                                    << "notfound";
    }
    void tags()
    {
        QFETCH(QString, text);
        const Snippet s = parse(text);
        // The tag name is taken with wordRangeExtended rather than wordRange.
        const auto [start, end] = wordRangeExtended(s.lines.at(s.row), s.column);
        const QString name = s.lines.at(s.row).mid(start, end - start);
        const auto r = tagBlockJump(s.lines, s.row, int(start), name);
        // "none" means no result, as for a word outside brackets; "notfound" means a result whose
        // found is false, meaning a tag with no partner. A found selection is wrapped in a
        // BlockJumpResult only so describe can format it.
        QString got = QStringLiteral("none");
        if (r && !r->found)
            got = QStringLiteral("notfound");
        else if (r)
            got = describe(s.lines, BlockJumpResult{r->selection});
        QCOMPARE(got, ZUN_DATA(QString, expected));
    }
};

ZUN_TEST(TestBlockJump)
#include "tst_blockjump.moc"
