/*
 * Checks the settings layer against the default main-config and user-text lines. The default
 * lines, joined for storage, must match the fixture files byte for byte. loadSettings must turn
 * those lines, or edited copies of them, into a Settings value; it reports bad integers through an
 * optional CfgDamage list and leaves its input lines unchanged. Other slots cover multi-line user
 * texts, the extension file list resolved against a bin folder, writeRunState storing window and
 * page state back into the lines, and the parsers for file specs, the duplicate flag and shortcut
 * text. Each slot starts from its own copy of defaultMainConfigLines(), so no state carries
 * between slots.
 */
#include "config/core/cfgstore.h"
#include "config/core/shortcut.h"
#include "config/core/settings.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Zun;

namespace {
// A fixture that cannot be opened gives an empty array, so the QCOMPARE that uses it fails instead
// of this helper.
QByteArray fixture(const QString& name)
{
    QFile f(ZunTest::dataDir() + QStringLiteral("/config/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// On a miss, QVERIFY2 marks the test failed with the missing line as its message and returns from
// this helper, leaving cfg as it was.
void setLine(QStringList& cfg, const QString& from, const QString& to)
{
    // indexOf matches whole lines, so from must be the entire line, trailing semicolon included.
    const int i = cfg.indexOf(from);
    QVERIFY2(i >= 0, qPrintable(from));
    cfg[i] = to;
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultFilesAreExact()
    {
        QCOMPARE(cfgBytesFromLines(defaultMainConfigLines()), fixture("zunforo.zcf"));
        QCOMPARE(cfgBytesFromLines(defaultUserTextLines()), fixture("zunforo.zus"));
    }

    void defaultsLoad()
    {
        QList<CfgDamage> damage;
        // Passing a damage list turns on reporting; the unedited default lines must produce no
        // entries.
        const Settings s = loadSettings(defaultMainConfigLines(), &damage);
        QVERIFY(damage.isEmpty());
        QCOMPARE(s.formWidth, 800);
        QCOMPARE(s.formHeight, 600);
        QCOMPARE(s.tabWidth, 2);
        QCOMPARE(s.searchFontSize, 11);
        QCOMPARE(s.editFontName, QStringLiteral("ＭＳ ゴシック"));
        QVERIFY(s.useTab && s.showTab && !s.showLineEnd && s.autoIndent && s.smartHome);
        QVERIFY(!s.rulerVisible);
        QVERIFY(!s.outputPaneShown);
        // The column is derived from rightMarginIndex, so it is checked through the method and not
        // as a field.
        QCOMPARE(s.rightMarginColumn(), 80);
        QCOMPARE(s.outputLayout, 1);
        QCOMPARE(s.projectLayout, 1);
        QVERIFY(s.fileHistory.isEmpty());
    }

    void valueRules()
    {
        QStringList cfg = defaultMainConfigLines();
        // An out-of-range page index reads back as 0.
        setLine(cfg, "index=0;", "index=-3;");
        // 7 is not taken: the index stays 1 and the column 80, the same values the defaults give.
        setLine(cfg, "num=1;", "num=7;"); // "[rightmergine]"
        setLine(cfg, "show=0;", "show=1;"); // "[project dim]"
        const int fh = cfg.indexOf("[file history]");
        // fh + 1 is file0 and fh + 3 is file2; file1 at fh + 2 keeps its empty default, so the
        // history stops there and holds one entry.
        cfg[fh + 1] = "file0=/home/u/a.c;";
        cfg[fh + 3] = "file2=/home/u/never.c;"; // after an empty file1: not loaded
        const int ph = cfg.indexOf("[project history]");
        // A project history value of "ab" yields no entry at all.
        cfg[ph + 1] = "file0=ab;";
        const Settings s = loadSettings(cfg);
        QCOMPARE(s.lastPageIndex, 0);
        QCOMPARE(s.rightMarginIndex, 1);
        QCOMPARE(s.rightMarginColumn(), 80);
        QVERIFY(s.projectPaneShown);
        QCOMPARE(s.fileHistory, QStringList{"/home/u/a.c"});
        QVERIFY(s.projectHistory.isEmpty());
    }

    void missingKeyTakesStoreDefault()
    {
        QStringList cfg = defaultMainConfigLines();
        cfg.removeAt(cfg.indexOf("[rightmergine]") + 1);
        // "num=" is then found in the next later section that has it: "[cursol trace]"
        // lies before, so the search runs on and finds none after "[rightmergine]".
        const Settings s = loadSettings(cfg);
        // With the key gone, the index still comes out as 1 and the column as 80.
        QCOMPARE(s.rightMarginIndex, 1);
        QCOMPARE(s.rightMarginColumn(), 80);
    }

    // A file cut short (or edited down) still gives a usable window and editor: every key
    // it lacks takes its default, not the store's false, 10 or 0.
    void missingKeysTakeTheirDefaults()
    {
        // The first four lines only; every later section is absent.
        const QStringList cut = defaultMainConfigLines().mid(0, 4); // "[boot]" and "[lastpage]"
        const Settings s = loadSettings(cut);
        // A full default load, used where the expected default is not written out here.
        const Settings d = loadSettings(defaultMainConfigLines());
        QCOMPARE(s.formWidth, 800);
        QCOMPARE(s.formHeight, 600);
        QCOMPARE(s.formTop, 0);
        QCOMPARE(s.editPaneWidth, d.editPaneWidth);
        QCOMPARE(s.tabWidth, 2);
        QCOMPARE(s.searchFontSize, 11);
        QCOMPARE(s.prjTextColor, 16777215);
        QCOMPARE(s.outputTabPos, 1);
        QVERIFY(s.useTab && s.showTab && s.autoIndent && s.caretPastEol && s.smartHome &&
                s.smartEnd && s.prjColorsOwn && s.outColorsOwn);
        QVERIFY(!s.showLineEnd && !s.rulerVisible && !s.duplicateAllowed);
    }

    void damagedIntegerUsesDefaultAndIsReported()
    {
        QStringList cfg = defaultMainConfigLines();
        // One value that is not a number and one that is empty; both fall back to their defaults.
        setLine(cfg, "width=2;", "width=abc;");
        setLine(cfg, "height=600;", "height=;");
        const QStringList before = cfg;
        QList<CfgDamage> damage;
        const Settings s = loadSettings(cfg, &damage);
        QCOMPARE(s.tabWidth, 2);
        QCOMPARE(s.formHeight, 600);
        // The tab-width entry comes first and keeps the key with its "=" and the raw text after
        // it.
        QCOMPARE(damage.size(), 2);
        QCOMPARE(damage[0].section, QStringLiteral("tab width"));
        QCOMPARE(damage[0].key, QStringLiteral("width="));
        QCOMPARE(damage[0].value, QStringLiteral("abc"));
        QCOMPARE(damage[1].section, QStringLiteral("form dim"));
        // Loading reports damage but never rewrites the lines it was given.
        QCOMPARE(cfg, before);
    }

    void userTextsSpanLines()
    {
        // Entry 0 has no ";" on its first line, so it continues onto the next line and keeps the
        // CR LF between them; "1=;" is an empty text.
        const QStringList l = cfgLinesFromBytes("[sentence]\r\n0=first\r\nsecond;\r\n1=;\r\n2=x;\r\n");
        const QStringList texts = loadUserTexts(l);
        // There are always ten slots; those the file lacks are empty.
        QCOMPARE(texts.size(), 10);
        QCOMPARE(texts[0], QStringLiteral("first\r\nsecond"));
        QCOMPARE(texts[1], QString());
        QCOMPARE(texts[2], QStringLiteral("x"));
    }

    void extFilesDropMissing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("ext");
        // Empty files are enough, since the list checks only that a file exists.
        for (const char* n : {"c", "pascal", "java", "html", "sql", "php"}) {
            QFile f(dir.path() + "/ext/" + n + ".zkw");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList cfg = defaultMainConfigLines();
        // A forward-slash entry: resolved from dir/bin, "../ext/java.zkw" cleans to
        // dir/ext/java.zkw and stays third in the list.
        setLine(cfg, "..\\ext\\java.zkw;", "../ext/java.zkw;"); // either separator
        const QStringList files = loadExtFileList(cfg, dir.path() + "/bin");
        QCOMPARE(files.size(), 6);
        QCOMPARE(files[2], QDir::cleanPath(dir.path() + "/ext/java.zkw"));
        QVERIFY(!cfg.contains("..\\ext\\vb.zkw;"));
        QVERIFY(cfg.contains("..\\ext\\html.zkw;"));
    }

    void runState()
    {
        QStringList cfg = defaultMainConfigLines();
        const int lf = cfg.indexOf("[lastfile]");
        // The file entries start two lines after "[lastfile]", so lf + 2 + i is fileI; file4 gets
        // a stale value that the write must clear.
        cfg[lf + 2 + 4] = "file4=/old/entry.c[1,1,1];";
        cfg[lf + 2 + 1] = "file1=/kept/untitled[1,2,3];";
        RunState st;
        st.width = 1024;
        st.height = 700;
        st.lastPageIndex = 2;
        st.fileHistory = {"/a", "/b"};
        PageEntry text{true, "/home/u/a.c", 4, 25, 3};
        // An untitled page writes nothing to its slot, so file1 keeps "/kept/untitled[1,2,3]".
        PageEntry untitled{true, QString(), 1, 1, 1};
        PageEntry binary{true, "/home/u/b.bin", 0, 4096, 12};
        st.pages = {text, untitled, binary};
        writeRunState(cfg, st);
        QCOMPARE(CfgStore::getS(cfg, "lastfile", "file0="), QStringLiteral("/home/u/a.c[4,25,3]"));
        QCOMPARE(CfgStore::getS(cfg, "lastfile", "file1="), QStringLiteral("/kept/untitled[1,2,3]"));
        QCOMPARE(CfgStore::getS(cfg, "lastfile", "file2="),
                 QStringLiteral("/home/u/b.bin[0,4096,12]"));
        // Slots past the three pages are cleared, the stale file4 included.
        for (int i = 3; i < 10; ++i)
            QCOMPARE(CfgStore::getS(cfg, "lastfile", QStringLiteral("file%1=").arg(i)), QString());
        QCOMPARE(CfgStore::getI(cfg, "form dim", "width=").value, 1024);
        QCOMPARE(CfgStore::getI(cfg, "lastpage", "index=").value, 2);
        QCOMPARE(CfgStore::getS(cfg, "file history", "file1="), QStringLiteral("/b"));
        QCOMPARE(CfgStore::getB(cfg, "lastfile", "open="), false);
        // writeRunState edits lines in place and never adds or removes any.
        QCOMPARE(cfg.size(), defaultMainConfigLines().size());
    }

    void projectsOnlyWhileShown()
    {
        QStringList cfg = defaultMainConfigLines();
        RunState st;
        st.projectFiles = {"/p/one.zpr"};
        writeRunState(cfg, st);
        // With the project pane hidden, the project list is not stored.
        QCOMPARE(CfgStore::getS(cfg, "lastproject", "file0="), QString());
        st.projectPaneShown = true;
        writeRunState(cfg, st);
        QCOMPARE(CfgStore::getS(cfg, "lastproject", "file0="), QStringLiteral("/p/one.zpr"));
    }

    void fileSpec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("has");
        QTest::newRow("none") << "/a/b.c" << "/a/b.c" << 1 << 1 << 1 << false;
        QTest::newRow("triple") << "/a/b.c[4,25,3]" << "/a/b.c" << 4 << 25 << 3 << true;
        QTest::newRow("binary") << "/a/b.bin[0,4096,2]" << "/a/b.bin" << 0 << 4096 << 2 << true;
        // A bracket that does not hold three comma-separated numbers is still cut from the name,
        // but hasPosition stays false and the position is 1,1,1.
        QTest::newRow("no commas") << "/a/b.c[12]" << "/a/b.c" << 1 << 1 << 1 << false;
        QTest::newRow("not a number") << "/a/b.c[1,x,3]" << "/a/b.c" << 1 << 1 << 1 << false;
        // A "[" as the last character is not taken as a position, so the name keeps it.
        QTest::newRow("bracket last char not seen") << "/a/b.c[" << "/a/b.c[" << 1 << 1 << 1
                                                    << false;
        QTest::newRow("bracket in folder name")
            << "/a/[old]/b.c[1,7,2]" << "/a/[old]/b.c" << 1 << 7 << 2 << true;
    }
    void fileSpec()
    {
        QFETCH(QString, text);
        const FileSpec s = parseFileSpec(text);
        QCOMPARE(s.fileName, ZUN_DATA(QString, name));
        QCOMPARE(s.first, ZUN_DATA(int, first));
        QCOMPARE(s.line, ZUN_DATA(int, line));
        QCOMPARE(s.top, ZUN_DATA(int, top));
        // The column is never taken from the text and is always 1.
        QCOMPARE(s.column, 1);
        QCOMPARE(s.hasPosition, ZUN_DATA(bool, has));
    }

    void duplicateFlag_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("default") << QStringList{"[boot]", "duplicate=0;"} << false;
        QTest::newRow("on") << QStringList{"[boot]", "duplicate=1;"} << true;
        // The line must start with "duplicate=" exactly; a leading blank stops the match.
        QTest::newRow("leading blank") << QStringList{"[boot]", " duplicate=1;"} << false;
        QTest::newRow("last line decides")
            << QStringList{"duplicate=1;", "[x]", "duplicate=0;"} << false;
        QTest::newRow("missing") << QStringList{"[boot]"} << false;
    }
    void duplicateFlag()
    {
        QFETCH(QStringList, lines);
        QCOMPARE(duplicateAllowedFromLines(lines), ZUN_DATA(bool, allowed));
    }

    void shortcutTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("written");
        QTest::newRow("ctrl letter") << "Ctrl+N" << int(Qt::CTRL | Qt::Key_N) << "Ctrl+N";
        // Modifiers are written Shift before Ctrl, whatever order they were read in.
        QTest::newRow("modifier order") << "Ctrl+Shift+A" << int(Qt::SHIFT | Qt::CTRL | Qt::Key_A)
                                        << "Shift+Ctrl+A";
        QTest::newRow("ctrl alt") << "Ctrl+Alt+U" << int(Qt::CTRL | Qt::ALT | Qt::Key_U)
                                  << "Ctrl+Alt+U";
        // Qt::Key_Return is read and written as "Enter".
        QTest::newRow("enter") << "Ctrl+Enter" << int(Qt::CTRL | Qt::Key_Return) << "Ctrl+Enter";
        QTest::newRow("arrow") << "Alt+Up" << int(Qt::ALT | Qt::Key_Up) << "Alt+Up";
        QTest::newRow("function") << "Shift+F12" << int(Qt::SHIFT | Qt::Key_F12) << "Shift+F12";
        QTest::newRow("digit") << "Ctrl+0" << int(Qt::CTRL | Qt::Key_0) << "Ctrl+0";
        QTest::newRow("unknown") << "Unknown" << 0 << "Unknown";
        // Text that cannot be parsed gives 0, and 0 is written as "Unknown".
        QTest::newRow("garbage") << "Ctrl+Wibble" << 0 << "Unknown";
        QTest::newRow("empty") << "" << 0 << "Unknown";
    }
    void shortcutTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QCOMPARE(shortcutFromText(text), key);
        QCOMPARE(shortcutToText(key), ZUN_DATA(QString, written));
    }
};

ZUN_TEST(TestSettings)
#include "tst_settings.moc"
