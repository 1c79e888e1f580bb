#include <QtTest/QtTest>

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "explorer/ui/zunCodeExplorer.h"
#include "navigation/core/cursortrace.h"
#include "zuninstall.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// A class with a section of two members, a class whose own caption matches "proc" but
// none of whose members do, and a free function.
const QByteArray kWidgets = "class Widget\n"          // 1
                            "{\n"                     // 2
                            "public:\n"               // 3
                            "    void procPaint();\n" // 4
                            "    void resize();\n"    // 5
                            "};\n"                    // 6
                            "class ProcessorGroup\n"  // 7
                            "{\n"                     // 8
                            "public:\n"               // 9
                            "    int size() const;\n" // 10
                            "};\n"                    // 11
                            "void helperProc()\n"     // 12
                            "{\n"                     // 13
                            "}\n";                    // 14

const QByteArray kOther = "int first;\n"
                          "int second;\n"
                          "void run()\n"
                          "{\n"
                          "}\n";

// Only indented lines: the generic outline makes no node of them.
const QByteArray kIndented = "  one\n  two\n  three\n";

// The visible part of a tree, one node per line, two blanks per level; an expanded node
// with children is marked "-", a collapsed one "+".
void dumpItem(const QTreeWidgetItem* item, int level, QStringList& out)
{
    if (item->isHidden())
        return;
    const char* mark = item->childCount() == 0 ? "" : item->isExpanded() ? "- " : "+ ";
    out << QString(level * 2, u' ') + QLatin1String(mark) + item->text(0);
    if (item->childCount() > 0 && item->isExpanded())
        for (int i = 0; i < item->childCount(); ++i)
            dumpItem(item->child(i), level + 1, out);
}

QStringList shownNodes(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        dumpItem(tree->topLevelItem(i), 0, out);
    return out;
}

QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A shown main window with files open, and the explorer it makes.
struct Explorer {
    ZunTest::Installation inst;
    std::unique_ptr<TForm1Zunfor> form;

    bool open(const QList<std::pair<QString, QByteArray>>& files)
    {
        form = inst.start();
        form->move(200, 40);
        ZunTest::showActive(form.get());
        for (const auto& [name, bytes] : files) {
            inst.write(name, bytes);
            if (!form->procOpenFile(inst.path(name)))
                return false;
        }
        return true;
    }
    int pageOf(const QString& caption) const
    {
        for (int i = 0; i < form->editPages()->count(); ++i)
            if (form->editPages()->tabText(i) == caption)
                return i;
        return -1;
    }
    TZunEdit* editOf(const QString& caption) const
    {
        const int i = pageOf(caption);
        return i < 0 ? nullptr : ZunTest::pageAt(form, i)->mainEdit();
    }
    void activate(const QString& caption)
    {
        form->editPages()->setCurrentIndex(pageOf(caption));
        form->procRefresh();
    }
    QString activeCaption() const
    {
        return form->editPages()->tabText(form->editPages()->currentIndex());
    }
    // The Tool menu's command, as the user gives it.
    void command() { form->menuAction(QStringLiteral("menuToolCodeExploler"))->trigger(); }
    // The explorer showing `caption`'s outline, with the main window on that document.
    TForm8ZunCodeExplorer* explore(const QString& caption)
    {
        activate(caption);
        command();
        return window();
    }
    TForm8ZunCodeExplorer* window() const
    {
        return form->findChild<TForm8ZunCodeExplorer*>(QStringLiteral("Form8ZunCodeExplorer"));
    }
    QStringList tabs() const
    {
        QStringList out;
        for (int i = 0; window() && i < window()->PageControlZunCodeExTree->count(); ++i)
            out << window()->PageControlZunCodeExTree->tabText(i);
        return out;
    }
    TZunCodeExTree* tree(const QString& caption) const
    {
        const int i = tabs().indexOf(caption);
        return i < 0 ? nullptr : window()->treeAt(i);
    }
    void update() { window()->ButtonUpdateCodeExtree->click(); }
};

} // namespace

class TestCodeExplorer : public QObject {
    Q_OBJECT
private slots:
    void showsOutlineOfActiveDocument();
    void emptyDocumentOpensNothing();
    void placement_data();
    void placement();
    void filter_data();
    void filter();
    void caretNodeShowsWithoutFocus();
    void hoverSelectsWithoutMovingCaret();
    void jump_data();
    void jump();
    void tabChangeActivatesDocument();
    void emptyTreeGoesOnUpdate_data();
    void emptyTreeGoesOnUpdate();
    void closedDocumentGoesOnUpdate();
    void unchangedDocumentIsNotParsedAgain();
    void declarationAcrossDisplayRowsIsOne();
};

void TestCodeExplorer::showsOutlineOfActiveDocument()
{
    Explorer e;
    QVERIFY(e.open({{"src/a.cpp", kWidgets}, {"src/b.cpp", kOther}}));
    e.activate("a.cpp");
    e.editOf("a.cpp")->setCursorPosition(4, 0); // line 5
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("コードエクスプローラ"));
    QCOMPARE(e.tabs(), QStringList{"a.cpp"});
    QCOMPARE(shownNodes(e.tree("a.cpp")),
             (QStringList{"- Widget", "  - public", "    void procPaint();", "    void resize();",
                          "- ProcessorGroup", "  - public", "    int size() const;",
                          "void helperProc()"}));
    // The node of the caret's declaration is the selected one.
    QCOMPARE(e.tree("a.cpp")->currentItem()->text(0), QStringLiteral("void resize();"));
    QCOMPARE(TZunCodeExplorerCore::declData(e.tree("a.cpp")->currentItem()).StartLine, 5);

    // The command again, on another document while the window is shown: a tab of its own.
    e.explore("b.cpp");
    QCOMPARE(e.tabs(), (QStringList{"a.cpp", "b.cpp"}));
    QCOMPARE(w->ActiveTabCaption, QStringLiteral("b.cpp"));
    QCOMPARE(w->CurrentTree.data(), e.tree("b.cpp"));
    QCOMPARE(shownNodes(e.tree("b.cpp")), (QStringList{"int first;", "int second;", "void run()"}));
}

void TestCodeExplorer::emptyDocumentOpensNothing()
{
    Explorer e;
    QVERIFY(e.open({{"empty.cpp", QByteArray()}}));
    e.explore("empty.cpp");
    QVERIFY(!e.window() || !e.window()->isVisible());
}

void TestCodeExplorer::placement_data()
{
    QTest::addColumn<int>("mainLeft");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::newRow("main window near the left edge: at the edge, designed width") << 200 << 0 << 320;
    QTest::newRow("exactly 300 from the edge is still near it") << 300 << 0 << 320;
    QTest::newRow("room on the left: beside the main window, narrower") << 800 << 500 << 285;
}

void TestCodeExplorer::placement()
{
    QFETCH(int, mainLeft);
    QFETCH(int, left);
    QFETCH(int, width);
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}}));
    e.form->resize(700, 500);
    e.form->move(mainLeft, 60);
    QTRY_COMPARE(e.form->x(), mainLeft);
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->x(), left);
    QCOMPARE(w->width(), width);
    QCOMPARE(w->y(), e.form->y());
    QCOMPARE(w->height(), e.form->height());
}

void TestCodeExplorer::filter_data()
{
    QTest::addColumn<QStringList>("typed"); // filter texts, one after the other
    QTest::addColumn<QStringList>("shown");
    const QStringList all{
        "- Widget",         "  - public", "    void procPaint();", "    void resize();",
        "- ProcessorGroup", "  - public", "    int size() const;", "void helperProc()"};
    // ProcessorGroup's own caption matches, but none of its members: it goes.
    QTest::newRow("a group shows only for members that match, in any case")
        << QStringList{"proc"}
        << QStringList{"- Widget", "  - public", "    void procPaint();", "void helperProc()"};
    QTest::newRow("upper-case filter")
        << QStringList{"PROC"}
        << QStringList{"- Widget", "  - public", "    void procPaint();", "void helperProc()"};
    // Below the top level a node with children stays for its own caption, collapsed.
    QTest::newRow("a section that matches itself but none of its members")
        << QStringList{"public"}
        << QStringList{"- Widget", "  + public", "- ProcessorGroup", "  + public"};
    QTest::newRow("nothing matches") << QStringList{"zzz"} << QStringList{};
    QTest::newRow("clearing the filter shows and expands everything")
        << QStringList{"zzz", ""} << all;
    QTest::newRow("narrowing step by step")
        << QStringList{"re", "res"} << QStringList{"- Widget", "  - public", "    void resize();"};
}

void TestCodeExplorer::filter()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}}));
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w);
    // Collapsed by hand first: clearing the filter expands again.
    e.tree("a.cpp")->collapseAll();
    for (const QString& text : typed) {
        w->EditCodeExFilter->clear();
        QTest::keyClicks(w->EditCodeExFilter, text);
    }
    QCOMPARE(shownNodes(e.tree("a.cpp")), shown);
    QCOMPARE(e.tree("a.cpp")->FilterText, typed.last());

    // An update rebuilds the tree under the filter still typed.
    e.update();
    QCOMPARE(shownNodes(e.tree("a.cpp")), shown);
}

// Right after the command the focus stays in the editor; the node of the caret's
// declaration must still stand out from the tree's background.
void TestCodeExplorer::caretNodeShowsWithoutFocus()
{
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}}));
    TZunEdit* edit = e.editOf("a.cpp");
    edit->setCursorPosition(4, 0); // line 5
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TZunCodeExTree* tree = e.tree("a.cpp");
    QTreeWidgetItem* selected = tree->currentItem();
    QVERIFY(selected && selected->isSelected());
    QCOMPARE(selected->text(0), QStringLiteral("void resize();"));
    edit->setFocus();
    QTRY_VERIFY(!tree->hasFocus());

    const QImage shot = tree->viewport()->grab().toImage();
    const QColor base = tree->palette().color(QPalette::Base);
    const auto background = [&](QTreeWidgetItem* item) {
        const QRect row = tree->visualItemRect(item);
        return shot.pixelColor(tree->viewport()->width() - 4, row.center().y());
    };
    QCOMPARE(background(findNode(tree, "void procPaint();")), base);
    QVERIFY2(background(selected) != base, "the selected node is drawn like the others");
}

void TestCodeExplorer::hoverSelectsWithoutMovingCaret()
{
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}}));
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TZunCodeExTree* tree = e.tree("a.cpp");
    TZunEdit* edit = e.editOf("a.cpp");
    QCOMPARE(edit->caretLine(), 1);
    QTreeWidgetItem* item = findNode(tree, "void resize();");
    QVERIFY(item);
    QTest::mouseMove(tree->viewport(), tree->visualItemRect(item).center());
    QTRY_COMPARE(tree->currentItem(), item);
    QCOMPARE(edit->caretLine(), 1);
    QVERIFY(!edit->hasSelectedText());
}

void TestCodeExplorer::jump_data()
{
    QTest::addColumn<bool>("byKey");     // Enter on the selected node, else a click on it
    QTest::addColumn<QString>("before"); // what happens to a.cpp after its tree was made
    QTest::addColumn<QString>("active"); // the document active afterwards
    QTest::addColumn<int>("line");       // a.cpp's caret line afterwards
    QTest::newRow("click with another document active: the tree's own document moves")
        << false << ""
        << "a.cpp" << 5;
    QTest::newRow("Enter with another document active") << true << ""
                                                        << "a.cpp" << 5;
    QTest::newRow("declaration past the end of a shortened text: last line") << false << "shorten"
                                                                             << "a.cpp" << 3;
    QTest::newRow("tree's document closed: nothing moves") << false << "close"
                                                           << "b.cpp" << 0;
}

void TestCodeExplorer::jump()
{
    QFETCH(bool, byKey);
    QFETCH(QString, before);
    QFETCH(QString, active);
    QFETCH(int, line);
    Explorer e;
    e.inst.writeConfig({{"cursol trace", "num=100;"}}); // the trace is off by default
    QVERIFY(e.open({{"a.cpp", kWidgets}, {"b.cpp", kOther}}));
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (before == "shorten") {
        e.editOf("a.cpp")->setText("first\nsecond\n    third");
    } else if (before == "close") {
        e.activate("a.cpp");
        QVERIFY(e.form->procClosePage());
        QCOMPARE(e.pageOf("a.cpp"), -1);
    }
    e.activate("b.cpp");
    TZunEdit* other = e.editOf("b.cpp");
    other->setCursorPosition(1, 2);

    TZunCodeExTree* tree = e.tree("a.cpp");
    QVERIFY(tree);
    QTreeWidgetItem* item = findNode(tree, "void resize();");
    QVERIFY(item);
    if (byKey) {
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Return);
    } else {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }

    QCOMPARE(e.activeCaption(), active);
    // A jump is remembered in the cursor trace as an event (kind 2) at the new place.
    const QStringList trace = e.form->probe().traceList;
    if (line != 0) {
        QVERIFY(!trace.isEmpty());
        const std::optional<Zun::TraceEntry> entry = Zun::parseTraceEntry(trace.last());
        QVERIFY(entry);
        QVERIFY(entry->path.endsWith("a.cpp"));
        QCOMPARE(entry->line, line);
        QCOMPARE(entry->kind, int(Zun::TraceKind::Event));
    }
    // The other document's caret stays where it was.
    QCOMPARE(other->caretLine(), 2);
    QCOMPARE(other->caretColumn(), 3);
    if (line == 0)
        return;
    TZunEdit* edit = e.editOf("a.cpp");
    QCOMPARE(edit->caretLine(), line);
    // The whole line is selected, leading blanks included.
    QCOMPARE(edit->selectedText(), edit->text(line - 1).remove('\n'));
    QVERIFY(edit->selectedText().startsWith("    "));
}

void TestCodeExplorer::tabChangeActivatesDocument()
{
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}, {"b.cpp", kOther}}));
    e.explore("a.cpp");
    TForm8ZunCodeExplorer* w = e.explore("b.cpp");
    QVERIFY(w);
    QCOMPARE(e.activeCaption(), QStringLiteral("b.cpp"));
    TZunCodeExTree* tree = e.tree("a.cpp");
    tree->setCurrentItem(findNode(tree, "void resize();"));

    w->PageControlZunCodeExTree->setCurrentIndex(e.tabs().indexOf("a.cpp"));
    QCOMPARE(e.activeCaption(), QStringLiteral("a.cpp"));
    QCOMPARE(w->CurrentTree.data(), tree);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(tree->DocumentIndex, e.pageOf("a.cpp"));
}

void TestCodeExplorer::emptyTreeGoesOnUpdate_data()
{
    QTest::addColumn<bool>("otherTab");
    QTest::newRow("the only tab: the window closes") << false;
    QTest::newRow("beside another tab: that one becomes current") << true;
}

void TestCodeExplorer::emptyTreeGoesOnUpdate()
{
    QFETCH(bool, otherTab);
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}, {"plain.txt", kIndented}}));
    if (otherTab)
        QVERIFY(e.explore("a.cpp")->isVisible());
    e.explore("plain.txt");
    TForm8ZunCodeExplorer* w = e.window();
    QVERIFY(w);
    QCOMPARE(w->isVisible(), otherTab);
    QCOMPARE(e.tabs(), otherTab ? QStringList{"a.cpp"} : QStringList{});
    QCOMPARE(w->TabCount, int(e.tabs().size()));
    // The tree left is the current one, never the freed one.
    QCOMPARE(w->CurrentTree.data(), otherTab ? e.tree("a.cpp") : nullptr);
    if (otherTab)
        QVERIFY(w->CurrentTree->currentItem());

    // Without a tree (or with one), filtering, revealing and updating stay harmless.
    w->EditCodeExFilter->setText("proc");
    w->procReveal();
    w->procFilter();
    e.update();
    QCOMPARE(e.tabs(), otherTab ? QStringList{"a.cpp"} : QStringList{});
}

void TestCodeExplorer::closedDocumentGoesOnUpdate()
{
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}, {"b.cpp", kOther}, {"c.cpp", kOther}}));
    e.explore("a.cpp");
    e.explore("b.cpp");
    TForm8ZunCodeExplorer* w = e.explore("c.cpp");
    QCOMPARE(e.tabs(), (QStringList{"a.cpp", "b.cpp", "c.cpp"}));
    // The closed documents' tabs go, whether shown or not.
    w->PageControlZunCodeExTree->setCurrentIndex(0);
    for (const char* name : {"a.cpp", "b.cpp"}) {
        e.activate(name);
        QVERIFY(e.form->procClosePage());
    }
    e.activate("c.cpp");
    e.update();
    QCOMPARE(e.tabs(), QStringList{"c.cpp"});
    QCOMPARE(w->CurrentTree.data(), e.tree("c.cpp"));
    QVERIFY(w->isVisible());
}

void TestCodeExplorer::unchangedDocumentIsNotParsedAgain()
{
    Explorer e;
    QVERIFY(e.open({{"a.cpp", kWidgets}}));
    TForm8ZunCodeExplorer* w = e.explore("a.cpp");
    QVERIFY(w);
    TZunCodeExTree* tree = e.tree("a.cpp");
    QCOMPARE(tree->parseCount(), 1);

    // Only the caret moved: the same outline, the caret's node selected anew.
    TZunEdit* edit = e.editOf("a.cpp");
    edit->setCursorPosition(9, 0); // line 10
    e.update();
    QCOMPARE(tree->parseCount(), 1);
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("int size() const;"));
    e.command();
    QCOMPARE(tree->parseCount(), 1);

    // An edit is parsed: the declarations move down a line.
    edit->insertAt("// header\n", 0, 0);
    e.update();
    QCOMPARE(tree->parseCount(), 2);
    QCOMPARE(TZunCodeExplorerCore::declData(findNode(tree, "void resize();")).StartLine, 6);
}

// A line long enough to be shown in rows is read whole: a display break inside a
// declaration's name does not cut it in two, and the nodes point at their line's first row.
void TestCodeExplorer::declarationAcrossDisplayRowsIsOne()
{
    const QByteArray name = QByteArray(2040, 'n') + "ame";
    const QByteArray text = "int first;\n"
                            "void " +
                            name + "(); /*" + QByteArray(8000, 'x') +
                            "*/\n"
                            "void last();\n";
    Explorer e;
    QVERIFY(e.open({{"long.cpp", text}}));
    TZunEdit* edit = e.editOf("long.cpp");
    QVERIFY(edit->doc().softBreakRows() > 0);
    QVERIFY(e.explore("long.cpp"));
    const QStringList nodes = shownNodes(e.tree("long.cpp"));
    QCOMPARE(nodes.size(), 3);
    QCOMPARE(nodes[0], QStringLiteral("int first;"));
    QVERIFY(nodes[1].startsWith(QString::fromLatin1("void " + name + "();")));
    QCOMPARE(nodes[2], QStringLiteral("void last();"));
    QTreeWidgetItem* last = findNode(e.tree("long.cpp"), "void last();");
    QVERIFY(last);
    QCOMPARE(TZunCodeExplorerCore::declData(last).StartLine, edit->firstRowOfFileLine(2) + 1);
}

ZUN_TEST(TestCodeExplorer)
#include "tst_codeexplorer.moc"
