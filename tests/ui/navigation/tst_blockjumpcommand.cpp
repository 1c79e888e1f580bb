// The block jump (command 2209) in a real editor: the highlighter's comments and strings,
// character columns with Japanese text, and the dispatch by file extension.
#include "config/core/cfgstore.h"
#include "config/core/extgroups.h"
#include "editor/core/highlightgroup.h"
#include "editor/ui/zunEditPage.h"
#include "zuntest.h"

#include <memory>

using namespace Zun;

namespace {

// Builds the highlight groups once per process from the c, pascal, vb and html extension files
// under the source tree. A file that fails to open is skipped, so the groups then lack its rules
// instead of the test failing at load.
const QList<HighlightGroup>& stockGroups()
{
    static const QList<HighlightGroup> groups = [] {
        QList<ExtGroup> loaded;
        for (const char* name : {"c", "pascal", "vb", "html"}) {
            const QString path = QStringLiteral(ZUN_SOURCE_DIR "/resources/ext/%1.zkw").arg(name);
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                loaded << loadExtGroup(path, cfgLinesFromBytes(f.readAll()));
        }
        return highlightGroupsFrom(loaded);
    }();
    return groups;
}

// "¦" marks the caret.
std::unique_ptr<TZunEdit> editorFor(const QString& fileName, QString text)
{
    // Finds the caret marker row by row. If several lines held one, the last would win. The column
    // is the marker's index before it is removed, so it equals the number of characters in front
    // of it. In "日本語; ¦begin x; end;" that is 5.
    const QStringList lines = text.split(u'\n');
    int row = 0;
    int column = 0;
    for (int r = 0; r < lines.size(); ++r) {
        if (const qsizetype at = lines[r].indexOf(u'¦'); at >= 0) {
            row = r;
            column = int(at);
        }
    }
    // The marker is removed only after the scan, so the editor never sees it and the recorded
    // column still points at the character that followed it.
    text.remove(u'¦');
    auto e = std::make_unique<TZunEdit>();
    // The file name is set before procPrepareForFile because the rows rely on the extension
    // (a.pas, m.vb, i.html, i.htm, a.c, a.txt) to pick which block rules apply.
    e->doc().renameTo(fileName);
    e->procPrepareForFile(stockGroups());
    e->setText(text);
    e->setCursorPosition(row, column);
    return e;
}

// "line:column:selected text" of the selection, or of the caret when nothing is selected.
QString describe(TZunEdit& e)
{
    // Both branches report 0-based lines. A selection gives its start and text. With no selection
    // the text part is empty, so "0:0:" means an unmoved caret.
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    if (e.hasSelectedText()) {
        e.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        return QStringLiteral("%1:%2:%3").arg(lineFrom).arg(indexFrom).arg(e.selectedText());
    }
    e.getCursorPosition(&lineFrom, &indexFrom);
    return QStringLiteral("%1:%2:").arg(lineFrom).arg(indexFrom);
}

} // namespace

class TestBlockJumpCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void jumps_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("expected");
        // After the jump "end" is selected at column 14. 日本語 counts as three columns: 日本語(0-2),
        // ';'(3), space(4), begin(5-9), space(10), x(11), ';'(12), space(13), end(14).
        QTest::newRow("pascal, Japanese text before begin")
            << "a.pas"
            << "日本語; ¦begin x; end;" << true << "0:14:end";
        QTest::newRow("pascal, end in a comment and a string")
            << "a.pas"
            << "¦begin\n  x; { end }\n  s := ' end';\nend;" << true << "3:0:end";
        // A begin inside a comment finds no partner. The command still reports handled and selects
        // that same begin at column 2.
        QTest::newRow("pascal, caret in a comment") << "a.pas"
                                                    << "{ ¦begin }\nend;" << true << "0:2:begin";
        QTest::newRow("visual basic, end if in a comment")
            << "m.vb"
            << "¦If a Then\n  ' End If\nEnd If" << true << "2:0:End If";
        QTest::newRow("visual basic, #End Region")
            << "m.vb"
            << "#Region \"x\"\n¦#End Region" << true << "0:0:#Region";
        // With the caret in the opening tag name, the closing name is selected. Counting
        // <p>日本語<b>テキスト</ as 15 characters puts "b" at column 15.
        QTest::newRow("html, Japanese text before the tag")
            << "i.html"
            << "<p>日本語<¦b>テキスト</b></p>" << true << "0:15:b";
        QTest::newRow("html, closing tag back") << "i.htm"
                                                << "<div>\n日本語</¦div>" << true << "0:1:div";
        // With no block words for C, the editor's brace match runs. The caret on '{' at column 8
        // ends just past '}' at column 20, which gives column 21 with nothing selected.
        QTest::newRow("c, the editor's bracket match")
            << "a.c"
            << "int f() ¦{ return 0; }" << true << "0:21:";
        // An extension with no block rules makes the dispatcher return false, and the caret stays
        // where it was.
        QTest::newRow("plain text has no blocks") << "a.txt"
                                                  << "¦begin end" << false << "0:0:";
    }
    void jumps()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        auto e = editorFor(file, text);
        QCOMPARE(e->CommandDispatcher(TZunEdit::cmJumpBracket), ZUN_DATA(bool, handled));
        QCOMPARE(describe(*e), ZUN_DATA(QString, expected));
    }
};

ZUN_TEST(TestBlockJumpCommand)
#include "tst_blockjumpcommand.moc"
