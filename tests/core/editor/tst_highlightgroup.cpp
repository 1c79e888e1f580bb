/*
 * Checks how chooseHighlight maps a file name to a highlight group from an ordered list and which
 * scanner settings it keeps from the previous configuration. The group list is a static fixture
 * whose order matters, because an extension found as a substring of an earlier group's patterns is
 * taken by that group. Each choose row sets the previous comment styles and string delimiter, then
 * checks the group index, colour set, language, resulting comment styles, delimiter and the
 * filter. wordListsFollowTheGroup checks that keyword and object lists are rebuilt from the chosen
 * group while constants carry over.
 */
#include "editor/core/highlightgroup.h"

#include "zuntest.h"

using namespace Zun;

namespace {

// Each entry's last number is the colour set reported for it: the C entry's 1 is the colorSet
// expected for main.c. The list is static, so groups()[group] in choose refers to the same
// entries.
const QList<HighlightGroup>& groups()
{
    // HTML comes first so that ".h" and ".htm" fall into it through the substring test.
    static const QList<HighlightGroup> list{
        {"HTML", "body div", "", "*.html *.xhtml", 2},
        {"C", "int return int", "size_t", "*.c *.cpp *.h", 1},
        {"Pascal", "begin end", "TObject", "*.pas *.pp *.inc", 3},
        {"Visual Basic", "dim", "", "*.vb *.bas", 4},
        {"Python", "def", "", "*.py", 5},
        {"Mixed case", "", "", "*.css5 *.CSS", 6},
        {"Upper", "", "", "*.TXT", 7},
    };
    return list;
}

// The flag combinations are stored in the int columns of the data rows and rebuilt with fromInt.
const CommentStyles kPython = CommentStyle::Ansi | CommentStyle::C | CommentStyle::Sql;
const CommentStyles kVb = CommentStyle::Bas | CommentStyle::VB;

} // namespace

class TestHighlightGroup : public QObject {
    Q_OBJECT
private slots:
    void choose_data();
    void choose();
    void wordListsFollowTheGroup();
};

void TestHighlightGroup::choose_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("previousComments");
    QTest::addColumn<int>("previousDelim");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("colorSet");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("comments");
    QTest::addColumn<int>("delim");
    const int sq = int(StringDelim::SingleQuote);
    const int dq = int(StringDelim::DoubleQuote);
    const int py = int(kPython);
    const int vb = int(kVb);
    const int c = int(CommentStyle::C);
    const int html = int(CommentStyle::Html);
    const int pas = int(CommentStyle::Ansi | CommentStyle::Pas);

    // The C group sets the double-quote delimiter even though the previous one was a single quote.
    QTest::newRow("C file") << "/src/main.c" << 0 << sq << 1 << 1 << 1 << c << dq;
    QTest::newRow("extension compared in lower case")
        << "MAIN.CPP" << 0 << sq << 1 << 1 << 1 << c << dq;
    // Backslashes separate the folders, so the extension comes from "unit1.pas", and the delimiter
    // changes from double to single quote.
    QTest::newRow("Windows path") << "C:\\src\\unit1.pas" << 0 << dq << 2 << 3 << 0 << pas << sq;
    QTest::newRow("html file") << "index.html" << 0 << sq << 0 << 2 << 6 << html << dq;
    // The Python previous styles are cut down to the Sql flag alone and the single-quote delimiter
    // is kept.
    QTest::newRow(".h taken by a group listing *.html, without settings")
        << "a.h" << py << sq << 0 << 2 << -1 << int(CommentStyle::Sql) << sq;
    QTest::newRow(".htm taken by a group listing *.html, without settings")
        << "a.htm" << 0 << dq << 0 << 2 << -1 << 0 << dq;
    // ".p" lies inside "*.pas" of the Pascal entry, which comes before Python's "*.py"; the
    // previous Visual Basic styles stay.
    QTest::newRow(".p falls into the first group containing .p")
        << "a.p" << vb << dq << 2 << 3 << -1 << vb << dq;
    QTest::newRow("VB file replaces previous Python settings")
        << "form.bas" << py << sq << 3 << 4 << 2 << vb << dq;
    QTest::newRow("Python file") << "x.py" << 0 << dq << 4 << 5 << 5 << py << sq;
    QTest::newRow("exact comparison ignores the pattern's case")
        << "x.css" << 0 << sq << 5 << 6 << 10 << c << dq;
    QTest::newRow("substring test is case-sensitive on the patterns")
        << "notes.txt" << py << dq << -1 << -1 << -1 << int(CommentStyle::Sql) << dq;
    // Previous Ansi, C, Sql and Pas styles are cut down to Sql.
    QTest::newRow("no group: block comments removed, delimiter kept")
        << "readme.md" << int(kPython | CommentStyle::Pas) << sq << -1 << -1 << -1
        << int(CommentStyle::Sql) << sq;
    // With no group the previous Visual Basic styles are kept whole.
    QTest::newRow("new document matches nothing") << "" << vb << dq << -1 << -1 << -1 << vb << dq;
    QTest::newRow("name without extension") << "Makefile" << c << dq << -1 << -1 << -1 << 0 << dq;
    QTest::newRow("dot in a folder name only")
        << "/home/a.c/Makefile" << 0 << sq << -1 << -1 << -1 << 0 << sq;
    // A name that is only a dot and letters is read as the extension ".py".
    QTest::newRow("hidden file's name is its extension")
        << "/home/.py" << 0 << dq << 4 << 5 << 5 << py << sq;
}

void TestHighlightGroup::choose()
{
    QFETCH(QString, fileName);
    QFETCH(int, previousComments);
    QFETCH(int, previousDelim);
    QFETCH(int, group);
    QFETCH(int, colorSet);
    QFETCH(int, language);
    QFETCH(int, comments);
    QFETCH(int, delim);

    ScannerConfig previous;
    previous.comments = CommentStyles::fromInt(previousComments);
    previous.stringDelim = StringDelim(previousDelim);
    const HighlightChoice choice = chooseHighlight(groups(), fileName, previous);
    QCOMPARE(choice.group, group);
    QCOMPARE(choice.colorSet, colorSet);
    QCOMPARE(choice.language, language);
    QCOMPARE(choice.config.comments.toInt(), comments);
    QCOMPARE(int(choice.config.stringDelim), delim);
    // The filter is the matched group's extension list, and an empty string when no group matched.
    QCOMPARE(choice.filter, group >= 0 ? groups()[group].fileExts : QString());
}

void TestHighlightGroup::wordListsFollowTheGroup()
{
    ScannerConfig previous;
    previous.keyWords = QStringList{"OLD"};
    previous.objects = QStringList{"OLDUSER"};
    previous.constants = QStringList{"CARET"};

    // ".h" falls into the HTML entry, so the keywords come from "body div" in upper case, the
    // objects are empty because that entry lists none, and the previous constants stay.
    HighlightChoice choice = chooseHighlight(groups(), u"a.h", previous);
    QCOMPARE(choice.config.keyWords, QStringList({"BODY", "DIV"}));
    QCOMPARE(choice.config.objects, QStringList());
    QCOMPARE(choice.config.constants, QStringList{"CARET"});

    // Upper case, duplicates dropped.
    choice = chooseHighlight(groups(), u"a.c", previous);
    // "int return int" gives INT and RETURN once each, in their first order.
    QCOMPARE(choice.config.keyWords, QStringList({"INT", "RETURN"}));
    QCOMPARE(choice.config.objects, QStringList{"SIZE_T"});

    // Without a group both lists are emptied; the word at the caret stays.
    choice = chooseHighlight(groups(), u"a.md", previous);
    QCOMPARE(choice.config.keyWords, QStringList());
    QCOMPARE(choice.config.objects, QStringList());
    QCOMPARE(choice.config.constants, QStringList{"CARET"});
}

ZUN_TEST(TestHighlightGroup)
#include "tst_highlightgroup.moc"
