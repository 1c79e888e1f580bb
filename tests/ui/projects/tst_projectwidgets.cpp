// The project tree's keys and drops, the item property dialog and the file list.
#include "projects/ui/zunFileList.h"
#include "projects/ui/zunPrjProperty.h"
#include "projectwindow.h"
#include "zunpages.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace Zun;
using ProjectUi::Window;

namespace {

// root { g1 { f1 }, g2, f2 }, trash { old }
std::unique_ptr<ProjectModel> sampleProject()
{
    // Builds root { g1 { f1 }, g2, f2 } and then deletes old, which the drop expectations list
    // under the trash node. Marking the project saved last means any later edit shows up as
    // isProjectSaved() turning false.
    auto m = std::make_unique<ProjectModel>();
    ProjectNode* g1 = m->addGroup(m->root(), "g1");
    m->addItem(g1, "/x/f1", true);
    m->addGroup(m->root(), "g2");
    m->addItem(m->root(), "/x/f2", true);
    ProjectNode* old = m->addItem(m->root(), "/x/old", true);
    m->deleteItem(old);
    m->setProjectSaved(true);
    return m;
}

// Four drop spots relative to a target row; pointAt turns each one into a viewport point.
enum class Where { OnItem, Indent, RightOfItem, BelowAll };

QPoint pointAt(TZunTree& tree, ProjectNode* target, Where where)
{
    // Every point is taken from the target's visual rect, so the row must be expanded and laid
    // out. With r = QRect(40, 20, 100, 20), OnItem gives (64, 29), inside the label, and Indent
    // gives (36, 29), in the indentation to its left.
    const QRect r = tree.visualRect(tree.projectModel()->indexOf(target));
    switch (where) {
    case Where::OnItem:
        return QPoint(r.left() + 24, r.center().y());
    case Where::Indent:
        return QPoint(r.left() - 4, r.center().y());
    case Where::RightOfItem:
        // Near the viewport's right edge on the same row, past the end of the label.
        return QPoint(tree.viewport()->width() - 4, r.center().y());
    case Where::BelowAll:
        // Two pixels above the viewport's bottom; with a 400-pixel-high tree and seven rows this
        // lies below the last row.
        return QPoint(r.left() + 24, tree.viewport()->height() - 2);
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

} // namespace

// Lets QTest data columns hold Where values.
Q_DECLARE_METATYPE(Where)

class TestProjectWidgets : public QObject {
    Q_OBJECT
private slots:
    void drops_data()
    {
        // Each row drags one node, drops it at a spot near another node, and names the expected
        // listing with two spaces of indent per depth.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Where>("where");
        QTest::addColumn<QStringList>("shape"); // empty: refused, nothing moves
        // The root's caption serves both as the first shape line and as a dragged or target
        // caption below.
        const QString root = QStringLiteral("プロジェクト");
        // g2 becomes g1's last child, after f1.
        QTest::newRow("on a group: its last child")
            << "g2"
            << "g1" << Where::OnItem
            << QStringList{root, "  g1", "    f1", "    g2", "  f2", "ごみ箱", "  old"};
        // f2 moves into g1, ahead of f1.
        QTest::newRow("on a file: before it")
            << "f2"
            << "f1" << Where::OnItem
            << QStringList{root, "  g1", "    f2", "    f1", "  g2", "ごみ箱", "  old"};
        // f1 leaves g1 and goes after f2, as the last child of g2's parent, the root.
        QTest::newRow("right of an item: its last sibling")
            << "f1"
            << "g2" << Where::RightOfItem
            << QStringList{root, "  g1", "  g2", "  f2", "  f1", "ごみ箱", "  old"};
        // f2 goes just before g2, at g2's level.
        QTest::newRow("on the indent: before it")
            << "f2"
            << "g2" << Where::Indent
            << QStringList{root, "  g1", "    f1", "  f2", "  g2", "ごみ箱", "  old"};
        // A trashed item can be dragged out: old leaves the trash and becomes g2's child.
        QTest::newRow("out of the trash onto a group")
            << "old"
            << "g2" << Where::OnItem
            << QStringList{root, "  g1", "    f1", "  g2", "    old", "  f2", "ごみ箱"};
        QTest::newRow("on the trash: refused") << "f2"
                                               << "ごみ箱" << Where::OnItem << QStringList();
        // f1 lies under g1, so dropping g1 there would make g1 its own descendant.
        QTest::newRow("into its own subtree: refused") << "g1"
                                                       << "f1" << Where::OnItem << QStringList();
        QTest::newRow("on itself: refused") << "g1"
                                            << "g1" << Where::OnItem << QStringList();
        // The two fixed top-level nodes, the root and the trash, cannot be dragged at all.
        QTest::newRow("the root: refused") << root << "g2" << Where::OnItem << QStringList();
        QTest::newRow("the trash: refused") << "ごみ箱"
                                            << "g2" << Where::OnItem << QStringList();
        QTest::newRow("below all items: refused") << "f2"
                                                  << "g1" << Where::BelowAll << QStringList();
        // Dropping to the right of the root would make f2 a sibling of the root and the trash.
        QTest::newRow("beside the root: no third top-level node")
            << "f2" << root << Where::RightOfItem << QStringList();
    }
    void drops()
    {
        // 300 by 400 pixels leaves empty space below the last row for BelowAll.
        TZunTree tree(sampleProject());
        tree.resize(300, 400);
        tree.show();
        // Expanding every level gives nested rows such as f1 a non-empty visual rect.
        tree.expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        ProjectModel& m = *tree.projectModel();
        const QStringList before = ProjectUi::shape(m);
        // The dragged node is the selected one, because the mime data built below carries no node.
        tree.selectNode(ProjectUi::byCaption(m, ZUN_DATA(QString, dragged)));
        const QPoint at = pointAt(tree, ProjectUi::byCaption(m, ZUN_DATA(QString, target)),
                                  ZUN_DATA(Where, where));
        QMimeData mime;
        // Only the tree's own format is set, and its payload stays empty.
        mime.setData(TZunTree::DragMimeType, {});
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        // The move event carries the accept-or-refuse verdict, so its isAccepted() is what the
        // drop cursor would show.
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
        const QStringList expected = ZUN_DATA(QStringList, shape);
        QCOMPARE(move.isAccepted(), !expected.isEmpty());
        // The drop is sent for refused rows too, to prove that a refused position moves nothing.
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        QCOMPARE(ProjectUi::shape(m), expected.isEmpty() ? before : expected);
        // Only a real move marks the project unsaved.
        QCOMPARE(m.isProjectSaved(), expected.isEmpty());
        // After a move, the dragged node stays selected at its new place.
        if (!expected.isEmpty())
            QCOMPARE(tree.selectedNode()->caption(), ZUN_DATA(QString, dragged));
    }

    void dropOfForeignDataIsRefused()
    {
        TZunTree tree(sampleProject());
        tree.resize(300, 400);
        tree.show();
        tree.expandAll();
        ProjectModel& m = *tree.projectModel();
        tree.selectNode(ProjectUi::byCaption(m, "f2"));
        const QPoint at = pointAt(tree, ProjectUi::byCaption(m, "g2"), Where::OnItem);
        QMimeData mime;
        mime.setText("/x/f2");
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        QVERIFY(m.isProjectSaved());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("select"); // empty: nothing selected
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("signal"); // empty: none
        QTest::addColumn<QString>("selected");
        // Each row selects a node, sends one key, and lists at most one signal plus the node
        // selected afterwards.
        QTest::newRow("enter opens") << "f1" << int(Qt::Key_Return) << 0 << "openRequested"
                                     << "f1";
        QTest::newRow("enter without selection") << "" << int(Qt::Key_Return) << 0 << ""
                                                 << "";
        QTest::newRow("shift+enter does not open")
            << "f1" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << ""
            << "f1";
        QTest::newRow("delete") << "f1" << int(Qt::Key_Delete) << 0 << "deleteRequested"
                                << "f1";
        QTest::newRow("escape") << "f1" << int(Qt::Key_Escape) << 0 << "escapePressed"
                                << "f1";
        QTest::newRow("ctrl+tab") << "f1" << int(Qt::Key_Tab) << int(Qt::ControlModifier)
                                  << "nextProjectRequested"
                                  << "f1";
        QTest::newRow("context key") << "f1" << int(Qt::Key_Menu) << 0 << "popupRequested"
                                     << "f1";
        // F from g1 searches among g1's siblings. f1 lies inside g1, so the match is f2.
        QTest::newRow("type-ahead among siblings") << "g1" << int(Qt::Key_F) << 0 << ""
                                                   << "f2";
        // With no selection, the search runs over the root's children, and G finds g1.
        QTest::newRow("type-ahead with nothing selected starts at the root")
            << "" << int(Qt::Key_G) << 0 << ""
            << "g1";
        QTest::newRow("type-ahead ignores shifted letters")
            << "g1" << int(Qt::Key_F) << int(Qt::ShiftModifier) << ""
            << "g1";
        QTest::newRow("type-ahead without a match keeps the selection")
            << "g1" << int(Qt::Key_Z) << 0 << ""
            << "g1";
    }
    void keys()
    {
        TZunTree tree(sampleProject());
        tree.show();
        // Only the root is expanded, so its direct children are the rows the type-ahead searches.
        tree.expand(tree.projectModel()->indexOf(tree.zunTreeRoot()));
        ProjectModel& m = *tree.projectModel();
        const QString select = ZUN_DATA(QString, select);
        // A null node clears the selection for the rows that start with none.
        tree.selectNode(select.isEmpty() ? nullptr : ProjectUi::byCaption(m, select));
        // Signals are collected by name, so the comparison checks both which signals fired and how
        // many.
        QStringList signalled;
        connect(&tree, &TZunTree::openRequested, [&] { signalled << "openRequested"; });
        connect(&tree, &TZunTree::deleteRequested, [&] { signalled << "deleteRequested"; });
        connect(&tree, &TZunTree::escapePressed, [&] { signalled << "escapePressed"; });
        connect(&tree, &TZunTree::nextProjectRequested,
                [&] { signalled << "nextProjectRequested"; });
        connect(&tree, &TZunTree::popupRequested, [&] { signalled << "popupRequested"; });
        QTest::keyClick(&tree, Qt::Key(ZUN_DATA(int, key)),
                        Qt::KeyboardModifiers(ZUN_DATA(int, modifiers)));
        const QString signal = ZUN_DATA(QString, signal);
        QCOMPARE(signalled, signal.isEmpty() ? QStringList() : QStringList{signal});
        ProjectNode* selected = tree.selectedNode();
        QCOMPARE(selected ? selected->caption() : QString(), ZUN_DATA(QString, selected));
    }

    void propertiesOfFixedAndOrdinaryItems()
    {
        Window w;
        w.start();
        const QString a = w.file("a.txt", "12345");
        w.newProjectWithGroup("g", {a});
        // The property dialog is a named child of the form and serves both showings. Its widgets
        // therefore still hold the values of the last showing after the menu handler returns.
        auto* dialog = w.form->findChild<TForm5PrjProperty*>(QStringLiteral("Form5PrjProperty"));
        QString sizeText;
        // Runs in place of exec: it reads the size label while the dialog is up and returns 0,
        // QDialog::Rejected, without touching any control.
        w.dialog = [&](QDialog* d) {
            if (d == dialog)
                sizeText = dialog->LabelNodeSize->text();
            return 0;
        };
        // The trash node is fixed: it is a folder kind with a read-only name and path, no update,
        // zero size and index 1.
        w.select(QStringLiteral("ごみ箱"));
        w.form->popMenuProjectsNodePropertyClick();
        QVERIFY(dialog->RadioFolder->isChecked());
        QVERIFY(dialog->EditNodeName->isReadOnly() && dialog->EditNodePath->isReadOnly());
        QVERIFY(!dialog->ButtonUpdate->isEnabled());
        QCOMPARE(sizeText, QStringLiteral("FileSize: 0 Bytes"));
        QCOMPARE(dialog->EditNodeIndex->text(), QStringLiteral("1"));

        // a.txt holds the five bytes 12345, hence 5 Bytes.
        w.select("a.txt");
        w.form->popMenuProjectsNodePropertyClick();
        QVERIFY(dialog->RadioFile->isChecked());
        QVERIFY(!dialog->EditNodeName->isReadOnly() && dialog->ButtonUpdate->isEnabled());
        QCOMPARE(sizeText, QStringLiteral("FileSize: 5 Bytes"));
        // An ordinary item's kind cannot be switched either.
        QVERIFY(!dialog->RadioGroupNodeKind->isEnabled());
    }

    void changingAnItemsTarget_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("update stores and saves") << true;
        QTest::newRow("close leaves the item") << false;
    }
    void changingAnItemsTarget()
    {
        Window w;
        w.start();
        const QString a = w.file("a.txt"), b = w.file("sub/b.txt");
        w.newProjectWithGroup("g", {a});
        // Saved to disk first, so the last check can tell whether the project file was rewritten.
        w.model()->saveToFile(w.inst.path("prj/p.zpr"));
        w.select("a.txt");
        auto* dialog = w.form->findChild<TForm5PrjProperty*>(QStringLiteral("Form5PrjProperty"));
        const bool update = ZUN_DATA(bool, update);
        // Queues b as the answer to the next file chooser.
        w.files << Window::chosen({b});
        // Clicks the link-file button, which takes the queued b, then clicks Update or Close. The
        // dialog's result is handed back as exec's value.
        w.dialog = [&](QDialog*) {
            dialog->ButtonOpenLinkFile->click();
            (update ? dialog->ButtonUpdate : dialog->ButtonClose)->click();
            return dialog->result();
        };
        w.form->popMenuProjectsNodePropertyClick();
        // Exactly one chooser was requested, with this title, starting in the work folder.
        QCOMPARE(w.fileRequests.size(), 1);
        QCOMPARE(w.fileRequests[0].title, QStringLiteral("ファイル選択"));
        QCOMPARE(QFileInfo(w.fileRequests[0].directory), QFileInfo(w.inst.path("work")));
        ProjectNode* node = w.tree()->selectedNode();
        // Update renames the caption after the new file; Close keeps a.
        QCOMPARE(node->caption(), update ? QStringLiteral("b.txt") : QStringLiteral("a.txt"));
        QCOMPARE(QFileInfo(node->path()), QFileInfo(update ? b : a));
        // The project stays saved in both rows: Update writes it at once, and Close changes
        // nothing.
        QVERIFY(w.model()->isProjectSaved());
        QCOMPARE(w.inst.read("prj/p.zpr").contains("b.txt"), update);
    }

    void fileListDigits_data()
    {
        QTest::addColumn<int>("start"); // 0-based rows
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        // Captions run from 1 to 12. A digit moves to the next row after the current one whose
        // caption starts with it. From row 0 (caption 1) that is 10 at row 9; a second 1 gives 11,
        // and a third gives 12.
        QTest::newRow("1 from row 1 goes to row 10") << 0 << "1" << 9;
        QTest::newRow("1 again goes to row 11") << 0 << "11" << 10;
        QTest::newRow("1 three times goes to row 12") << 0 << "111" << 11;
        // From 12 the search wraps to the top and finds 1.
        QTest::newRow("1 from the last row wraps to row 1") << 11 << "1" << 0;
        // No caption starts with 0, so row 4 stays current.
        QTest::newRow("a digit no row starts with stays") << 4 << "0" << 4;
        QTest::newRow("9 goes to row 9") << 0 << "9" << 8;
    }
    void fileListDigits()
    {
        TForm3FileList list;
        QList<std::pair<QString, QString>> rows;
        for (int i = 1; i <= 12; ++i)
            rows.append({QString::number(i), QStringLiteral("file%1").arg(i)});
        // The second argument picks what Return does (see fileListChoices); the third picks the
        // starting row.
        list.procFill(rows, 0, ZUN_DATA(int, start));
        // Each character is typed as a separate key click.
        for (QChar c : ZUN_DATA(QString, keys))
            QTest::keyClick(list.ValueListFilePath, c.toLatin1());
        QCOMPARE(list.currentRow(), ZUN_DATA(int, row));
    }

    void fileListChoices()
    {
        TForm3FileList list;
        int activated = -1;
        // In mode 0, Return hands the current row index to activateTab instead of choosing a path.
        list.activateTab = [&](int i) { activated = i; };
        list.procFill({{"1", "a"}, {"2", "b"}}, 0, 1);
        QTest::keyClick(list.ValueListFilePath, Qt::Key_Return);
        QCOMPARE(activated, 1);
        QVERIFY(list.ChosenPath.isEmpty());

        list.ChosenPath = "stale";
        // Filling in mode 1 empties ChosenPath, so a value left from an earlier use cannot come
        // back out.
        list.procFill({{"0", "/p/a"}, {"1", "/p/b"}}, 1, 0);
        QVERIFY(list.ChosenPath.isEmpty()); // closing without a choice yields nothing
        // Down moves from row 0 to row 1. Return then stores that row's second column and accepts
        // the dialog.
        QTest::keyClick(list.ValueListFilePath, Qt::Key_Down);
        QTest::keyClick(list.ValueListFilePath, Qt::Key_Return);
        QCOMPARE(list.ChosenPath, QStringLiteral("/p/b"));
        QCOMPARE(list.result(), int(QDialog::Accepted));
    }

    void openSelectionAsProjectFile_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("listed");     // rows offered in the list; 0: not shown
        QTest::addColumn<QString>("opened"); // file name of the page opened; empty: none
        // alpha matches only alpha.txt, which opens without a list. .txt matches both files, and
        // the list ends on beta.txt. gamma matches nothing.
        QTest::newRow("one hit opens at once") << "alpha" << 0 << "alpha.txt";
        QTest::newRow("several hits: the chosen one") << ".txt" << 2 << "beta.txt";
        QTest::newRow("no hit: nothing") << "gamma" << 0 << "";
    }
    void openSelectionAsProjectFile()
    {
        Window w;
        w.start();
        const QString alpha = w.file("alpha.txt"), beta = w.file("beta.txt");
        w.newProjectWithGroup("g", {alpha});
        // Makes a project from the open page. beta is then added to the model directly, so the
        // project holds two files.
        w.run("menuProjectsMakePrj");
        w.model()->addItem(w.model()->root(), beta, true);
        const QString text = ZUN_DATA(QString, selection);
        // Refreshed so the focused editor is the current page.
        w.form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(w.form);
        edit->setText(text);
        edit->selectAll();
        int listed = 0;
        // Records how many rows the list offers, moves to the last row with Ctrl+End and confirms
        // it.
        w.dialog = [&](QDialog* d) {
            auto* list = qobject_cast<TForm3FileList*>(d);
            listed = list->rowCount();
            QTest::keyClick(list->ValueListFilePath, Qt::Key_End, Qt::ControlModifier);
            list->procChoose();
            return list->result();
        };
        // The page count before the call, so the check expects exactly one extra page when a file
        // was opened.
        const int pages = w.form->editPages()->count();
        w.form->popMenuEditOpenDocumentClick();
        QCOMPARE(listed, ZUN_DATA(int, listed));
        const QString opened = ZUN_DATA(QString, opened);
        QCOMPARE(w.form->editPages()->count(), pages + (opened.isEmpty() ? 0 : 1));
        if (!opened.isEmpty()) {
            w.form->procRefresh();
            QCOMPARE(QFileInfo(ZunTest::focusedEdit(w.form)->FileName()).fileName(), opened);
        }
    }

    void windowListSwitchesTabs()
    {
        Window w;
        w.start();
        QVERIFY(w.form->procOpenFile(w.file("one.txt")));
        QVERIFY(w.form->procOpenFile(w.file("two.txt")));
        // The list starts on the current tab, the last one opened. Key 1 jumps to the first row,
        // and choosing it switches to tab 0.
        int shown = -1;
        w.dialog = [&](QDialog* d) {
            auto* list = qobject_cast<TForm3FileList*>(d);
            shown = list->currentRow();
            QTest::keyClick(list->ValueListFilePath, Qt::Key_1);
            list->procChoose();
            return list->result();
        };
        w.run("menuViewEditTabList");
        QCOMPARE(shown, w.form->editPages()->count() - 1);
        QCOMPARE(w.form->editPages()->currentIndex(), 0);
    }
};

ZUN_TEST(TestProjectWidgets)
#include "tst_projectwidgets.moc"
