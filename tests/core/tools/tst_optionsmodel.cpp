// The editor-option dialog's working copy: shortcut checks, language-group edits against
// the files on disk, cleaned fields, reading another settings file, and what commit writes.
#include "config/core/cfgstore.h"
#include "config/core/extgroups.h"
#include "config/core/shortcut.h"
#include "tools/core/optionsmodel.h"
#include "zunfiles.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Zun;

namespace {

// Key edits of a table row: "set:category:index:key", "clear:category:index",
// "reserve:key" (a key the editor holds).
void applyKeySteps(OptionsModel& m, const QStringList& steps)
{
    // Fields are split at ':', so a key holding a colon cannot be given. A set that is not Ok
    // fails inside this helper, which only returns from here, so callers check
    // QTest::currentTestFailed afterwards. Any verb other than set or clear is taken as reserve.
    for (const QString& step : steps) {
        const QStringList p = step.split(':');
        if (p[0] == "set")
            QCOMPARE(m.registerKey(MenuCategory(p[1].toInt()), p[2].toInt(), p[3]).status,
                     KeyCheck::Ok);
        else if (p[0] == "clear")
            m.clearKey(MenuCategory(p[1].toInt()), p[2].toInt());
        else
            m.reservedKeys << shortcutFromText(p[1]);
    }
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty list.
    return f.open(QIODevice::ReadOnly) ? cfgLinesFromBytes(f.readAll()) : QStringList();
}

// An installation with the stock group files: bin/ beside ext/.
struct Fixture {
    // The installation lives in a temporary folder removed with the fixture, so each test that
    // builds one starts from the stock files.
    QTemporaryDir dir;
    // The main settings lines the model starts from; tests compare the committed lines against
    // this untouched copy.
    QStringList cfg = defaultMainConfigLines();
    Fixture() { ZunTest::makeStockInstallation(dir.path()); }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    QStringList extFiles() const
    {
        // Only .zkw files, sorted by name, so the listings before and after a commit can be
        // diffed.
        return QDir(path("ext")).entryList({"*.zkw"}, QDir::Files, QDir::Name);
    }
    OptionsModel model()
    {
        // Each call reads the group files afresh, so a model made after writing files into ext/
        // sees them.
        OptionsInput in;
        in.settings = loadSettings(cfg);
        in.cfgLines = cfg;
        in.shortcutLines = defaultShortcutLines();
        in.userTextLines = defaultUserTextLines();
        in.programDir = path("bin");
        in.cfgDir = path("cfg");
        in.extDir = path("ext");
        // Paths in the settings are resolved against bin/, as in ..\ext\java.zkw; groups and
        // groupLines get one entry per listed file, in the same order.
        for (const QString& file : loadExtFileList(in.cfgLines, in.programDir)) {
            const QStringList lines = readLines(file);
            in.groups << loadExtGroup(file, lines);
            in.groupLines << lines;
        }
        return OptionsModel(in);
    }
};

// The name match is exact and case-sensitive; -1 when no group has the name.
int groupIndex(const OptionsModel& m, const QString& name)
{
    for (int i = 0; i < m.groups.size(); ++i)
        if (m.groups[i].name == name)
            return i;
    return -1;
}

QStringList extensionFileLines(const QStringList& cfg)
{
    QStringList out;
    // Collects the lines after the [extensionfile] header up to the first empty line, which ends
    // the section.
    for (int i = CfgStore::findSection(cfg, "extensionfile") + 1;
         i < cfg.size() && !cfg[i].isEmpty(); ++i)
        out << cfg[i];
    return out;
}

} // namespace

class TestOptionsModel : public QObject {
    Q_OBJECT
private slots:
    void keyField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
        // Modifiers are written in the order Ctrl, Shift, Alt; special keys take upper-case names
        // such as UP, ENTER and PGDN.
        QTest::newRow("Ctrl+Shift+F5") << int(Qt::Key_F5) << (ctrl | shift) << ""
                                       << "Ctrl+Shift+F5";
        QTest::newRow("all three modifiers") << int(Qt::Key_K) << (ctrl | shift | alt) << ""
                                             << "Ctrl+Shift+Alt+K";
        QTest::newRow("Shift+Alt+arrow") << int(Qt::Key_Up) << (shift | alt) << ""
                                         << "Shift+Alt+UP";
        // A plain key without a modifier leaves the field as it was, except Enter and Backspace,
        // which clear it.
        QTest::newRow("F5 alone keeps the field") << int(Qt::Key_F5) << 0 << "Ctrl+A"
                                                  << "Ctrl+A";
        QTest::newRow("letter alone keeps the field") << int(Qt::Key_Q) << 0 << "Alt+X"
                                                      << "Alt+X";
        QTest::newRow("Enter alone clears") << int(Qt::Key_Return) << 0 << "Ctrl+A"
                                            << "";
        QTest::newRow("Backspace alone clears") << int(Qt::Key_Backspace) << 0 << "Ctrl+A"
                                                << "";
        // A modifier key itself, even one reported without its flag, shows the bare prefix; so
        // does a key without a name, here the comma.
        QTest::newRow("the modifier key itself") << int(Qt::Key_Control) << ctrl << ""
                                                 << "Ctrl+";
        QTest::newRow("the modifier key reported without its flag")
            << int(Qt::Key_Shift) << 0 << "Ctrl+A"
            << "Shift+";
        QTest::newRow("a key without a name") << int(Qt::Key_Comma) << ctrl << ""
                                              << "Ctrl+";
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << ""
                                    << "Ctrl+ENTER";
        QTest::newRow("Alt+Page Down") << int(Qt::Key_PageDown) << alt << ""
                                       << "Alt+PGDN";
    }
    void keyField()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        const QString text = keyFieldText(key, Qt::KeyboardModifiers(ZUN_DATA(int, modifiers)),
                                          ZUN_DATA(QString, current));
        QCOMPARE(text, expected);
        // Whatever the field shows with a key, register can parse; a bare prefix it cannot.
        if (!text.isEmpty())
            QCOMPARE(shortcutFromText(text) != 0, !text.endsWith('+'));
    }

    void checkKey_data()
    {
        QTest::addColumn<QStringList>("steps"); // "set:c:i:key", "clear:c:i", "reserve:key"
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("holderCategory");
        QTest::addColumn<int>("holderIndex");
        // holderCategory and holderIndex name the command already holding the key; index -1 means
        // no command holds it.
        const int file = int(MenuCategory::File), tool = int(MenuCategory::Tool),
                  window = int(MenuCategory::Window), edit = int(MenuCategory::Edit);
        const int ok = int(KeyCheck::Ok), dup = int(KeyCheck::Duplicate),
                  nokey = int(KeyCheck::NoKey), empty = int(KeyCheck::Empty);
        // The stock file writes file 5 as Shift+Ctrl+A, yet Ctrl+Shift+A still collides: keys are
        // compared, not their text, and the next row shows the same for letter case.
        QTest::newRow("other modifier order than the file")
            << QStringList{} << tool << 0 << "Ctrl+Shift+A" << dup << file << 5;
        QTest::newRow("letter case") << QStringList{} << tool << 0 << "ctrl+n" << dup << file << 0;
        QTest::newRow("window category")
            << QStringList{} << tool << 0 << "F6" << dup << window << 2;
        // Keys set or cleared earlier in the same model count, not only those read from the file.
        QTest::newRow("set earlier in the same showing")
            << QStringList{"set:0:6:Ctrl+J"} << tool << 0 << "Ctrl+J" << dup << file << 6;
        QTest::newRow("freed earlier in the same showing")
            << QStringList{"clear:0:0"} << tool << 0 << "Ctrl+N" << ok << 0 << -1;
        QTest::newRow("the command's own key")
            << QStringList{} << file << 0 << "Ctrl+N" << ok << 0 << -1;
        // A prefix without a key and Unknown give NoKey; an empty field gives Empty.
        QTest::newRow("modifier without a key")
            << QStringList{} << tool << 0 << "Ctrl+" << nokey << 0 << -1;
        QTest::newRow("Unknown") << QStringList{} << tool << 0 << "Unknown" << nokey << 0 << -1;
        QTest::newRow("empty field") << QStringList{} << tool << 0 << "" << empty << 0 << -1;
        // A key the editor holds is a duplicate with no holding command, index -1.
        QTest::newRow("held by the editor")
            << QStringList{"reserve:Ctrl+L"} << edit << 7 << "Ctrl+L" << dup << 0 << -1;
        QTest::newRow("free key") << QStringList{} << tool << 0 << "Ctrl+Alt+K" << ok << 0 << -1;
    }
    void checkKey()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        applyKeySteps(m, ZUN_DATA(QStringList, steps));
        // A failed step inside applyKeySteps leaves the model half set, so the row stops here.
        if (QTest::currentTestFailed())
            return;
        QFETCH(int, status);
        const KeyCheckResult r = m.checkKey(MenuCategory(ZUN_DATA(int, category)),
                                            ZUN_DATA(int, index), ZUN_DATA(QString, text));
        QCOMPARE(int(r.status), status);
        // The holder's category is compared only when a command holds the key.
        if (r.status == KeyCheck::Duplicate) {
            QCOMPARE(r.index, ZUN_DATA(int, holderIndex));
            if (r.index >= 0)
                QCOMPARE(int(r.category), ZUN_DATA(int, holderCategory));
        }
    }

    void shortcutFileLines_data()
    {
        QTest::addColumn<QStringList>("steps"); // "set:c:i:key", "clear:c:i"
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("nothing changed") << QStringList{} << QStringList{};
        // Tool 0 takes the key file 5 held, written Shift+Ctrl+A as in the stock file, and the
        // freed file 5 is written Unknown.
        QTest::newRow("written in the file's modifier order")
            << QStringList{"clear:0:5", "set:4:0:Ctrl+Shift+A"}
            << QStringList{"-5=Shift+Ctrl+A;", "-0=Unknown;", "+0=Shift+Ctrl+A;", "+5=Unknown;"};
        // Only the 10= line changes, not 0=, whose key is a prefix of it.
        QTest::newRow("index 10 is not index 0")
            << QStringList{"set:0:10:Ctrl+Alt+Q"} << QStringList{"-10=Ctrl+Q;", "+10=Ctrl+Alt+Q;"};
        // Category 3, index 29 has no line in the stock file; setting its key adds one.
        QTest::newRow("the command without a line gets one")
            << QStringList{"set:3:29:Ctrl+Alt+J"} << QStringList{"+29=Ctrl+Alt+J;"};
    }
    void shortcutFileLines()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        applyKeySteps(m, ZUN_DATA(QStringList, steps));
        if (QTest::currentTestFailed())
            return;
        const CommitResult r = m.commit();
        // An untouched model must write exactly the stock lines.
        QCOMPARE(ZunTest::changedLines(defaultShortcutLines(), r.shortcutLines),
                 ZUN_DATA(QStringList, changes));
        // What is written reads back as the keys that were set.
        for (int c = 0; c < kMenuCategoryCount; ++c)
            for (size_t i = 0; i < m.keys[c].size(); ++i)
                QCOMPARE(CfgStore::getSC(r.shortcutLines, categorySection(MenuCategory(c)),
                                         QString::number(i)),
                         m.keys[c][i]);
    }

    void groupEdits_data()
    {
        QTest::addColumn<QStringList>("files");      // made in ext/ before the model
        QTest::addColumn<QStringList>("ops");        // "add:name", "rename:old:new", "delete:name"
        QTest::addColumn<QList<int>>("results");     // GroupNameCheck per op
        QTest::addColumn<QStringList>("extChanges"); // ext/ listing after commit vs before
        QTest::addColumn<QStringList>("cfgChanges"); // "[extensionfile]" lines
        const int ok = int(GroupNameCheck::Ok);
        QTest::newRow("no edit moves nothing")
            << QStringList{} << QStringList{} << QList<int>{} << QStringList{} << QStringList{};
        // Adding writes ext/Rust.zkw and appends its path, relative to bin/, to the settings.
        QTest::newRow("add writes the new group's file")
            << QStringList{} << QStringList{"add:Rust"} << QList<int>{ok}
            << QStringList{"+Rust.zkw"} << QStringList{"+..\\ext\\Rust.zkw;"};
        // HTML is part of HTML/XML and java differs from Java only in letter case; both are
        // duplicates and change nothing.
        QTest::newRow("add: part of an existing name")
            << QStringList{} << QStringList{"add:HTML"}
            << QList<int>{int(GroupNameCheck::Duplicate)} << QStringList{} << QStringList{};
        QTest::newRow("add: other letter case")
            << QStringList{} << QStringList{"add:java"}
            << QList<int>{int(GroupNameCheck::Duplicate)} << QStringList{} << QStringList{};
        QTest::newRow("add: empty")
            << QStringList{} << QStringList{"add:"} << QList<int>{int(GroupNameCheck::Empty)}
            << QStringList{} << QStringList{};
        // Names with path separators, a parent step or a semicolon are refused as Invalid.
        for (const char* bad : {"../x", "a/b", "a\\b", "..", "x;y"})
            QTest::newRow(qPrintable(QStringLiteral("add: refused name %1").arg(bad)))
                << QStringList{} << QStringList{QStringLiteral("add:") + bad}
                << QList<int>{int(GroupNameCheck::Invalid)} << QStringList{} << QStringList{};
        // A file already named like the new group blocks the add, although no group lists it.
        QTest::newRow("add: a file of that name is there")
            << QStringList{"Stray.zkw"} << QStringList{"add:Stray"}
            << QList<int>{int(GroupNameCheck::FileExists)} << QStringList{} << QStringList{};
        // Renaming SQL moves sql.zkw to MySQL.zkw and rewrites its settings line.
        QTest::newRow("rename moves the file")
            << QStringList{} << QStringList{"rename:SQL:MySQL"} << QList<int>{ok}
            << QStringList{"-sql.zkw", "+MySQL.zkw"}
            << QStringList{"-..\\ext\\sql.zkw;", "+..\\ext\\MySQL.zkw;"};
        QTest::newRow("rename never overwrites")
            << QStringList{"MySQL.zkw"} << QStringList{"rename:SQL:MySQL"}
            << QList<int>{int(GroupNameCheck::FileExists)} << QStringList{} << QStringList{};
        // A two-character new name is TooShort.
        QTest::newRow("rename: two characters")
            << QStringList{} << QStringList{"rename:SQL:My"}
            << QList<int>{int(GroupNameCheck::TooShort)} << QStringList{} << QStringList{};
        // The C/C++/C# group's file is c.zkw, so a rename keeps both the file name and the
        // settings line; only the name inside the file changes.
        QTest::newRow("rename: file named otherwise stays")
            << QStringList{} << QStringList{"rename:C/C++/C#:CFamily"} << QList<int>{ok}
            << QStringList{} << QStringList{};
        // Deleting drops only the settings line; the file stays on disk.
        QTest::newRow("delete keeps the file")
            << QStringList{} << QStringList{"delete:Java"} << QList<int>{ok} << QStringList{}
            << QStringList{"-..\\ext\\java.zkw;"};
        // After one group edit a second is refused as AlreadyEdited, and only the add is
        // committed.
        QTest::newRow("one edit per showing")
            << QStringList{} << QStringList{"add:Rust", "delete:SQL"}
            << QList<int>{ok, int(GroupNameCheck::AlreadyEdited)} << QStringList{"+Rust.zkw"}
            << QStringList{"+..\\ext\\Rust.zkw;"};
    }
    void groupEdits()
    {
        Fixture fx;
        QFETCH(QStringList, files);
        for (const QString& f : files) {
            QFile out(fx.path("ext/" + f));
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Each extra file gets a minimal group definition.
            out.write("[extensionname]\r\nname=mine;\r\n");
        }
        // Listing and bytes of ext/ are taken before the model exists, to compare after the
        // commit.
        const QStringList before = fx.extFiles();
        QHash<QString, QByteArray> contents;
        for (const QString& f : before) {
            QFile in(fx.path("ext/" + f));
            QVERIFY(in.open(QIODevice::ReadOnly));
            contents.insert(f, in.readAll());
        }
        OptionsModel m = fx.model();
        QFETCH(QStringList, ops);
        QList<int> results;
        for (const QString& op : ops) {
            const QStringList p = op.split(':');
            // p.value(1) gives an empty name for "add:", the empty-name row.
            if (p[0] == "add")
                results << int(m.addGroup(p.value(1)));
            else if (p[0] == "rename")
                results << int(m.renameGroup(groupIndex(m, p[1]), p[2]));
            else
                results << int(m.deleteGroup(groupIndex(m, p[1])));
        }
        QCOMPARE(results, ZUN_DATA(QList<int>, results));
        const CommitResult r = m.commit();
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
        QCOMPARE(ZunTest::changedLines(before, fx.extFiles()), ZUN_DATA(QStringList, extChanges));
        QCOMPARE(ZunTest::changedLines(extensionFileLines(fx.cfg), extensionFileLines(r.cfgLines)),
                 ZUN_DATA(QStringList, cfgChanges));
        // Files that were there before are untouched unless their group was edited, and
        // every listed group's file names the group.
        for (const QString& f : before)
            if (QFileInfo::exists(fx.path("ext/" + f)) && f != "sql.zkw" && f != "c.zkw") {
                QFile in(fx.path("ext/" + f));
                QVERIFY(in.open(QIODevice::ReadOnly));
                QCOMPARE(in.readAll(), contents.value(f));
            }
        QStringList cfg = r.cfgLines;
        // The committed settings must list one file per remaining group, in the model's order, and
        // each file's name= must be that group's current name.
        const QStringList listed = loadExtFileList(cfg, fx.path("bin"));
        QCOMPARE(listed.size(), m.groups.size());
        for (int i = 0; i < listed.size(); ++i)
            QCOMPARE(CfgStore::getS(readLines(listed[i]), "extensionname", "name="),
                     m.groups[i].name);
    }

    // A group folder that cannot be written: the group keeps its old state, is said
    // once, and the settings list only what is on disk.
    void unwritableGroupFolder_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("groups");
        // The seven stock group names in listing order; every row expects them back unchanged
        // after the failed commit.
        const QStringList stock{"C/C++/C#", "Pascal/Delphi", "Java", "Visual Basic",
                                "HTML/XML", "SQL",           "PHP"};
        QTest::newRow("added group") << "add:Rust" << stock;
        QTest::newRow("renamed group") << "rename:SQL:MySQL" << stock;
        // This row changes only Java's keywords, so its existing file must be rewritten and cannot
        // be.
        QTest::newRow("keywords of a group") << "keywords:Java" << stock;
    }
    void unwritableGroupFolder()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        const QStringList p = ZUN_DATA(QString, op).split(':');
        if (p[0] == "add")
            QCOMPARE(m.addGroup(p[1]), GroupNameCheck::Ok);
        else if (p[0] == "rename")
            QCOMPARE(m.renameGroup(groupIndex(m, p[1]), p[2]), GroupNameCheck::Ok);
        else
            m.groups[groupIndex(m, p[1])].userKeywords = "changed";
        const QStringList before = fx.extFiles();
        // Owner and others may read and enter ext/, but nobody may write to it.
        QVERIFY(QFile::setPermissions(fx.path("ext"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QStringList expected = ZUN_DATA(QStringList, groups);
        // Root writes anywhere: the commit runs as a user without privileges.
        const bool asExpected = ZunTest::asUnprivileged([&] {
            const CommitResult r = m.commit();
            QStringList names;
            for (const OptionGroup& g : std::as_const(m.groups))
                names << g.name;
            // Exactly one problem, the stock names and the [extensionfile] lines as before: the
            // added group is dropped and the rename undone.
            return r.problems.size() == 1 && names == expected &&
                   extensionFileLines(r.cfgLines) == extensionFileLines(fx.cfg);
        });
        // Write permission comes back before any check, so a failing row cannot leave ext/
        // unwritable and the temporary folder stays removable.
        QFile::setPermissions(fx.path("ext"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        QVERIFY(asExpected);
        // No file was created, renamed or removed in ext/.
        QCOMPARE(fx.extFiles(), before);
    }

    void newGroupFile()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        QCOMPARE(m.addGroup("Rust"), GroupNameCheck::Ok);
        // The added group is the last one.
        const int rust = int(m.groups.size()) - 1;
        // The break and the semicolon are cleaned on writing, so the file holds key=fn let;.
        m.groups[rust].sysKeywords = "fn\r\nlet;";
        m.groups[rust].fileExts = "*.rs";
        QVERIFY(m.commit().problems.isEmpty());
        QStringList expected = newGroupDefinitionLines();
        const ColourRecord defaults = builtinColourSet(kDefaultColourSet);
        // Lines from 7 onward of the template are the colour keys, filled with the default colour
        // set's values.
        for (int k = 0; k < kColourCount; ++k)
            expected[7 + k] = QLatin1String(kColourKeys[k]) + QString::number(defaults[k]) + ';';
        expected[1] = "name=Rust;";
        expected[4] = "default=14;"; // its own set: the eighth group after the seven built-in
        expected[expected.indexOf("[syskeywd]") + 1] = "key=fn let;";
        expected[expected.indexOf("[fileext]") + 1] = "ext=*.rs;";
        QCOMPARE(readLines(fx.path("ext/Rust.zkw")), expected);
    }

    void newGroupDefinition()
    {
        QCOMPARE(newGroupDefinitionLines().join('\n'),
                 QStringLiteral("[extensionname]\nname=;\n\n[colorsel]\ndefault=;\n\n[color]\n"
                                "edit_text_gen=;\nedit_backgrnd=;\nedit_val_str=;\nedit_val_int=;\n"
                                "edit_symbol=;\nedit_keyword=;\nedit_usrkeywd=;\nedit_comment=;\n"
                                "edit_preproc=;\nedit_inlineas=;\nout_text_gen=;\nout_backgrnd=;\n"
                                "clp_text_gen=;\nclp_backgrnd=;\nprj_text_gen=;\nprj_backgrnd=;\n"
                                "prj_tree_line=;\nruler_bg=;\nruler_fg=;\nmarker=;\n\n"
                                "[syskeywd]\nkey=;\n\n[usrkeywd]\nkey=;\n\n[fileext]\next=;"));
    }

    // "Default" stands for the group's own entry in the colour-set list: after a rename or
    // a delete the entry is found under the name and position the group has now.
    void ownColourSet_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stored");
        // The stored number follows the group's place: PHP, seventh of the stock groups, stores 13
        // and SQL, sixth, stores 12; with Java before it deleted, PHP moves to sixth and stores
        // 12.
        QTest::newRow("unchanged") << "PHP"
                                   << ""
                                   << "php.zkw"
                                   << "default=13;";
        QTest::newRow("renamed") << "SQL"
                                 << "rename:SQL:MySQL"
                                 << "MySQL.zkw"
                                 << "default=12;";
        QTest::newRow("an earlier group deleted") << "PHP"
                                                  << "delete:Java"
                                                  << "php.zkw"
                                                  << "default=12;";
    }
    void ownColourSet()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        QFETCH(QString, op);
        // Set before the edit, so the commit must find the group's entry by where the group stands
        // after the edit.
        m.groups[groupIndex(m, ZUN_DATA(QString, group))].colourChoice = 0;
        const QStringList p = op.split(':');
        if (p[0] == "rename")
            QCOMPARE(m.renameGroup(groupIndex(m, p[1]), p[2]), GroupNameCheck::Ok);
        else if (p[0] == "delete")
            QCOMPARE(m.deleteGroup(groupIndex(m, p[1])), GroupNameCheck::Ok);
        QVERIFY(m.commit().problems.isEmpty());
        QVERIFY(readLines(fx.path("ext/" + ZUN_DATA(QString, file)))
                    .contains(ZUN_DATA(QString, stored)));
    }

    void cleanField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each break, CR LF included, becomes one blank, so two breaks give two blanks; semicolons
        // are removed.
        QTest::newRow("CR LF") << "if\r\nthen"
                               << "if then";
        QTest::newRow("LF") << "if\nthen"
                            << "if then";
        QTest::newRow("CR") << "if\rthen"
                            << "if then";
        QTest::newRow("two breaks") << "a\n\nb"
                                    << "a  b";
        QTest::newRow("semicolon") << "*.c;*.h"
                                   << "*.c*.h";
        QTest::newRow("plain") << "*.c *.h"
                               << "*.c *.h";
    }
    void cleanField()
    {
        QFETCH(QString, text);
        QCOMPARE(cleanOptionField(text), ZUN_DATA(QString, expected));
    }

    // A pasted keyword list reads back whole from the group file.
    void pastedKeywordsReadBack()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        const int java = groupIndex(m, "Java");
        // Values pasted with breaks and semicolons must read back from java.zkw as one
        // blank-separated line.
        m.groups[java].userKeywords = "List\r\nMap;\nSet";
        m.groups[java].fileExts = "*.java;\n*.jav";
        QVERIFY(m.commit().problems.isEmpty());
        const ExtGroup g =
            loadExtGroup(fx.path("ext/java.zkw"), readLines(fx.path("ext/java.zkw")));
        QCOMPARE(g.userKeywords, QStringLiteral("List Map Set"));
        QCOMPARE(g.fileExts, QStringLiteral("*.java *.jav"));
    }

    void settingsLines_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("nothing") << "" << QStringList{};
        // Each row changes one field; the expected lines show its stored form, such as the right
        // margin stored as index 2 and a font change touching both name and size.
        QTest::newRow("smart End") << "smartEnd" << QStringList{"-end=1;", "+end=0;"};
        QTest::newRow("Tab key inserts spaces") << "useTab" << QStringList{"-use=1;", "+use=0;"};
        QTest::newRow("ruler shown") << "ruler" << QStringList{"-use=0;", "+use=1;"};
        QTest::newRow("output tabs on the left")
            << "outputTabPos" << QStringList{"-output=1;", "+output=2;"};
        QTest::newRow("project area left")
            << "projectLayout" << QStringList{"-project=1;", "+project=0;"};
        QTest::newRow("output colours of the set")
            << "outColorsOwn" << QStringList{"-output=1;", "+output=0;"};
        QTest::newRow("right margin 120 stored as its index")
            << "rightMargin" << QStringList{"-num=1;", "+num=2;"};
        QTest::newRow("reopen files") << "reopenFiles" << QStringList{"-open=0;", "+open=1;"};
        QTest::newRow("edit font") << "editFont"
                                   << QStringList{"-name=ＭＳ ゴシック;", "-size=9;",
                                                  "+name=Noto Sans Mono;", "+size=12;"};
    }
    void settingsLines()
    {
        const QStringList before = defaultMainConfigLines();
        Settings s = loadSettings(before);
        QFETCH(QString, field);
        if (field == "smartEnd")
            s.smartEnd = false;
        else if (field == "useTab")
            s.useTab = false;
        else if (field == "ruler")
            s.rulerVisible = true;
        else if (field == "outputTabPos")
            s.outputTabPos = 2;
        else if (field == "projectLayout")
            s.projectLayout = 0;
        else if (field == "outColorsOwn")
            s.outColorsOwn = false;
        else if (field == "rightMargin")
            s.rightMarginIndex = 2;
        else if (field == "reopenFiles")
            s.reopenFiles = true;
        else if (field == "editFont") {
            s.editFontName = "Noto Sans Mono";
            s.editFontSize = 12;
        }
        // writeDialogSettings changes the copy in place; only the lines of the changed field may
        // differ.
        QStringList after = before;
        writeDialogSettings(after, s);
        QCOMPARE(ZunTest::changedLines(before, after), ZUN_DATA(QStringList, changes));
    }

    void readOtherFile_data()
    {
        QTest::addColumn<QStringList>("lines"); // "section|line" replacing the default line
        QTest::addColumn<int>("editFontSize");
        QTest::addColumn<int>("tabWidth");
        QTest::addColumn<QStringList>("damage");
        // A refused value keeps 9 or 2, the values these rows expect for a field left alone, and
        // is reported as section, key and value; later fields are still read, such as width=4.
        QTest::newRow("valid values")
            << QStringList{"edit font|size=12;", "tab width|width=8;"} << 12 << 8 << QStringList{};
        QTest::newRow("not a number: default, reading goes on")
            << QStringList{"edit font|size=abc;", "tab width|width=4;"} << 9 << 4
            << QStringList{"edit font size=abc"};
        QTest::newRow("size outside the spin box")
            << QStringList{"edit font|size=99;"} << 9 << 2 << QStringList{"edit font size=99"};
        QTest::newRow("tab width not offered")
            << QStringList{"tab width|width=3;"} << 9 << 2 << QStringList{"tab width width=3"};
        QTest::newRow("right margin not offered")
            << QStringList{"rightmergine|num=7;"} << 9 << 2 << QStringList{"rightmergine num=7"};
        // The expected damage order is not the order in which the row lists its changes.
        QTest::newRow("two damaged values")
            << QStringList{"tab layout|edit=7;", "wincolor|bookmark=x;"} << 9 << 2
            << QStringList{"wincolor bookmark=x", "tab layout edit=7"};
    }
    void readOtherFile()
    {
        Fixture fx;
        QStringList other = defaultMainConfigLines();
        QFETCH(QStringList, lines);
        for (const QString& change : lines) {
            const QString section = change.section('|', 0, 0);
            const QString line = change.section('|', 1);
            // key is the text up to and including =, such as size=; the first line after the
            // section header that starts with it is replaced.
            const QString key = line.left(line.indexOf('=') + 1);
            const int h = CfgStore::findSection(other, section);
            int i = h + 1;
            while (!other[i].startsWith(key))
                ++i;
            other[i] = line;
        }
        QFile f(fx.path("other.zcf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with cfgBytesFromLines, so the file has the settings store's own byte form.
        f.write(cfgBytesFromLines(other));
        f.close();

        OptionsModel m = fx.model();
        // A marker width that reading must leave alone.
        m.settings.formWidth = 1234;
        QString error;
        QList<CfgDamage> damage;
        // Damaged values do not make the read fail.
        QVERIFY(m.readConfigFile(fx.path("other.zcf"), &error, &damage));
        QCOMPARE(m.settings.editFontSize, ZUN_DATA(int, editFontSize));
        QCOMPARE(m.settings.tabWidth, ZUN_DATA(int, tabWidth));
        QCOMPARE(m.settings.formWidth, 1234); // window geometry is not the dialog's
        QStringList said;
        for (const CfgDamage& d : damage)
            said << d.section + ' ' + d.key + d.value;
        QCOMPARE(said, ZUN_DATA(QStringList, damage));
    }

    void readMissingFile()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        const Settings before = m.settings;
        QString error;
        QList<CfgDamage> damage;
        // A file that does not exist fails the read, sets an error message and leaves the settings
        // as they were.
        QVERIFY(!m.readConfigFile(fx.path("missing.zcf"), &error, &damage));
        QVERIFY(!error.isEmpty());
        QCOMPARE(m.settings.tabWidth, before.tabWidth);
    }

    void userTextLines()
    {
        Fixture fx;
        OptionsModel m = fx.model();
        // A value with a break spans two lines, with the ; only after the last; an = inside a
        // value stays as it is.
        m.userTexts[1] = "first\r\nsecond";
        m.userTexts[9] = "x0=y";
        const CommitResult r = m.commit();
        QCOMPARE(ZunTest::changedLines(defaultUserTextLines(), r.userTextLines),
                 (QStringList{"-1=;", "-9=;", "+1=first", "+second;", "+9=x0=y;"}));
        // The written lines load back as the same texts.
        QCOMPARE(loadUserTexts(r.userTextLines), m.userTexts);
    }
};

ZUN_TEST(TestOptionsModel)
#include "tst_optionsmodel.moc"
