/*
 * Checks the command tables against the shipped data: how many commands each menu category has,
 * that the default shortcut lines equal the stock shortcut file byte for byte, in which of the
 * states 0 to 9 some sample commands are enabled, how captions are stripped for the key list, and
 * that the menu layout lists every command with the same caption. The layout check walks
 * menuLayout once, recording names as it goes, so a parent must appear before any of its children.
 */
#include "app/core/menulayout.h"
#include "config/core/cfgstore.h"
#include "tools/core/commandtable.h"
#include "zuntest.h"

#include <QFile>
#include <QSet>

using namespace Zun;

class TestCommandTable : public QObject {
    Q_OBJECT
private slots:
    void sizes()
    {
        // Expected counts by category value, in order; their total, 145, is asserted too, so a
        // changed count must be changed in both places.
        const int expected[] = {11, 49, 27, 30, 19, 6, 3};
        int total = 0;
        for (int c = 0; c < kMenuCategoryCount; ++c) {
            QCOMPARE(int(commands(MenuCategory(c)).size()), expected[c]);
            total += expected[c];
        }
        QCOMPARE(total, 145);
    }

    void defaultShortcutFileIsExact()
    {
        QFile f(ZunTest::dataDir() + QStringLiteral("/config/zunforo.zsc"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // cfgBytesFromLines must produce exactly the bytes of the stock file, line ends included.
        QCOMPARE(cfgBytesFromLines(defaultShortcutLines()), f.readAll());
        const QStringList l = defaultShortcutLines();
        const int edit = l.indexOf("[edit]");
        // Lines after a section header run from index 0, so edit + 1 is 0= and edit + 49 is 48=,
        // the last of the Edit category's 49 commands.
        QCOMPARE(l[edit + 1], QStringLiteral("0=Ctrl+Z;"));
        QCOMPARE(l[edit + 49], QStringLiteral("48=Alt+Down;"));
        // The project section stops at index 28: its last command has never had a line.
        const int project = l.indexOf("[project]");
        QCOMPARE(l[project + 29], QStringLiteral("28=Unknown;"));
        QCOMPARE(l[project + 30], QString());
    }

    void enablingStates_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("enabledIn");
        QTest::newRow("save") << int(MenuCategory::File) << 4 << QList<int>{0, 3};
        QTest::newRow("sort ascend never") << int(MenuCategory::Edit) << 45 << QList<int>{};
        QTest::newRow("sort descend never") << int(MenuCategory::Edit) << 46 << QList<int>{};
        QTest::newRow("in-files stop") << int(MenuCategory::Search) << 6 << QList<int>{0, 1, 5};
        QTest::newRow("project new")
            << int(MenuCategory::Project) << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("clear trash") << int(MenuCategory::Project) << 27 << QList<int>{5};
        QTest::newRow("output view") << int(MenuCategory::View) << 5 << QList<int>{0, 1, 2, 3};
        QTest::newRow("divide focus") << int(MenuCategory::Window) << 2 << QList<int>{2, 4};
    }
    void enablingStates()
    {
        QFETCH(int, category);
        QFETCH(int, index);
        QFETCH(QList<int>, enabledIn);
        const CommandDef& d = commands(MenuCategory(category))[index];
        // Every state from 0 to 9 is checked, so a command enabled in a state outside its list
        // fails; an empty list means never enabled.
        for (int s = 0; s < 10; ++s)
            QCOMPARE(commandEnabled(d, s), enabledIn.contains(s));
    }

    void listCaptions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("listed");
        // An accelerator in brackets is dropped with its brackets, an inline & alone is dropped,
        // and the caption ends at a line break.
        QTest::newRow("accelerator in brackets") << "新規作成(&N)"
                                                 << "新規作成";
        QTest::newRow("inline accelerator") << "タブ ⇒ 空白&2"
                                            << "タブ ⇒ 空白2";
        QTest::newRow("only brackets") << "(&0)"
                                       << "";
        QTest::newRow("line break") << "a&b\r\nc"
                                    << "ab";
    }
    void listCaptions()
    {
        QFETCH(QString, caption);
        QCOMPARE(listCaption(caption), ZUN_DATA(QString, listed));
    }

    // Every numbered command must exist in the menu layout with the same caption, and a
    // parent must always come before its children so that menus build in one pass.
    void layoutHoldsEveryCommand()
    {
        QHash<QString, QString> captions;
        QSet<QString> seen;
        for (const MenuItemDef& d : menuLayout()) {
            const QString name = QString::fromUtf8(d.name);
            // Entries named "-" are skipped before the duplicate check, so they may repeat.
            if (name == "-")
                continue;
            QVERIFY2(!seen.contains(name), qPrintable(name));
            // An empty parent string means a top-level item; any other parent must already have
            // been seen.
            if (*d.parent)
                QVERIFY2(seen.contains(QString::fromUtf8(d.parent)), qPrintable(name));
            seen.insert(name);
            captions.insert(name, QString::fromUtf8(d.caption));
        }
        for (int c = 0; c < kMenuCategoryCount; ++c)
            for (const CommandDef& d : commands(MenuCategory(c))) {
                QVERIFY2(captions.contains(d.name), d.name);
                QCOMPARE(captions.value(d.name), QString::fromUtf8(d.caption));
            }
    }
};

ZUN_TEST(TestCommandTable)
#include "tst_commandtable.moc"
