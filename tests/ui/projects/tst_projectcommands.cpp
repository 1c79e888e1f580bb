// The project commands of the main window: building, saving, closing and reopening a
// project, the refusals and questions on the way, and the menu states of a selection.
#include "projects/core/projectrules.h"
#include "projectwindow.h"
#include "zunpages.h"

#include <QApplication>
#include <QTabWidget>

using namespace Zun;
using ProjectUi::Window;

// Each slot builds its own Window, so the temporary installation, the hooks and the queued answers
// of one test never reach the next one; the Window destructor destroys the form and then clears
// the file, input and dialog hooks.
class TestProjectCommands : public QObject {
    Q_OBJECT
private slots:
    // Follows one project through its whole life: built from menu commands, saved under a name,
    // closed, reopened, carried over a restart of the window, and finally used to open a file from
    // the tree into an editor.
    void buildSaveCloseReopenAndOpenFromTree()
    {
        Window w;
        // Written before start() so the first window already starts with it; the second start near
        // the end expects the saved project back, which relies on this entry and on what the close
        // at the end writes.
        w.inst.writeConfig({{"lastproject", "open=1;"}});
        w.start();
        // The files are made after start() but before any command that adds them; c.txt sits two
        // folders deep with its own bytes, so the directory command has a nested tree to copy.
        const QString a = w.file("a.txt"), b = w.file("b.txt");
        const QString c = w.file("dir/sub/c.txt", "hello\n");

        // A new project gets the untitled tab caption and shows the project panel, which was
        // hidden while no project was open.
        w.run("menuProjectsMakePrj");
        QCOMPARE(w.form->projectCount(), 1);
        auto* tabs = w.form->findChild<QTabWidget*>("PageControlZunTree");
        QCOMPARE(tabs->tabText(0), QStringLiteral("プロジェクト-新規"));
        QVERIFY(w.form->findChild<QWidget*>("PanelZunTree")->isVisible());

        // The answer is queued before the command because the input hook takes inputs in order;
        // "src" becomes the new group's caption.
        w.inputs << QStringLiteral("src");
        w.run("menuProjectsMakeGroup");
        w.select("src");
        // The third path is never created; the shape below lists only a.txt and b.txt under src,
        // so a missing file adds no node.
        w.files << Window::chosen({a, b, w.inst.path("work/missing.txt")});
        w.run("menuProjectsAddItemFileFromPC");
        // Selecting the root makes the directory land at the top level, next to src, not inside
        // it.
        w.select(QStringLiteral("プロジェクト"));
        w.files << Window::chosen({w.inst.path("work/dir")});
        // Yes is consumed by the question whether the directory node itself is added;
        // addDirectoryWithOrWithoutItself checks the No branch.
        w.answers << QMessageBox::Yes; // the directory itself too
        w.run("menuProjectsAddItemDirFromPC");
        // last() is taken because this box is the final one the directory command shows.
        QCOMPARE(w.messages.last(), QStringLiteral("アイテム登録|アイテムを追加しました。"));
        // Two blanks per level: the trash stays last at level 0, and dir keeps its own nesting of
        // sub and c.txt below it.
        QCOMPARE(ProjectUi::shape(*w.model()),
                 QStringList({"プロジェクト", "  src", "    a.txt", "    b.txt", "  dir", "    sub",
                              "      c.txt", "ごみ箱"}));
        QVERIFY(!w.model()->isProjectSaved());

        const QString prj = w.inst.path("prj/mine.zpr");
        // The chosen path has no extension while prj ends in .zpr, so the isFile check below only
        // passes if the save appends the extension.
        w.files << Window::chosen({w.inst.path("prj/mine")}); // the extension is added
        w.run("menuProjectsSave");
        QVERIFY(QFileInfo(prj).isFile());
        QVERIFY(w.model()->isProjectSaved());
        // After the save the tab shows the file's base name, the root caption gains " - mine", and
        // the file heads the project history.
        QCOMPARE(tabs->tabText(0), QStringLiteral("mine"));
        QCOMPARE(w.model()->root()->caption(), QStringLiteral("プロジェクト - mine"));
        QCOMPARE(w.form->probe().projectHistory.value(0), prj);

        // The project is saved, so closing asks nothing; with no project left the panel is hidden
        // again.
        w.run("menuProjectsClose");
        QCOMPARE(w.form->projectCount(), 0);
        QVERIFY(!w.form->findChild<QWidget*>("PanelZunTree")->isVisible());

        // Opened directly by path, so no file chooser answer is needed here.
        QVERIFY(w.form->procOpenProject(prj));
        // Consumed by the box that closing the window shows for the untitled page.
        w.answers << QMessageBox::No; // the untitled page is not kept
        QVERIFY(w.closeWhenIdle());   // writes the open projects for the next start
        // Destroying the form while the installation lives on lets the next start() read what this
        // window wrote on close.
        w.form.reset();

        // The same installation starts a new window, which is expected to reopen mine.zpr with all
        // 8 nodes.
        w.start();
        QCOMPARE(w.form->projectCount(), 1);
        QCOMPARE(w.form->findChild<QTabWidget*>("PageControlZunTree")->tabText(0),
                 QStringLiteral("mine"));
        QCOMPARE(ProjectUi::shape(*w.model()).size(), 8);

        // Return on the selected file node is how the tree opens an item, so focus must be on the
        // tree before the key.
        ProjectNode* item = ProjectUi::byCaption(*w.model(), "c.txt");
        w.tree()->selectNode(item);
        w.tree()->setFocus();
        QTest::keyClick(w.tree(), Qt::Key_Return);
        w.form->procRefresh();
        QVERIFY(ZunTest::focusedEdit(w.form));
        // Compared as QFileInfo values, not as strings, so two spellings of the same path still
        // match.
        QCOMPARE(QFileInfo(ZunTest::focusedEdit(w.form)->FileName()), QFileInfo(c));
        // The opened document is bound to the item's number, the project's name, and a bookmark
        // file with the project's base name and the .zbk extension beside it.
        QCOMPARE(ZunTest::focusedEdit(w.form)->doc().projectItemNo(), item->itemNo());
        QCOMPARE(ZunTest::focusedEdit(w.form)->doc().projectName(), QStringLiteral("mine"));
        QCOMPARE(ZunTest::focusedEdit(w.form)->doc().projectBookmarkFile(),
                 w.inst.path("prj/mine.zbk"));
    }

    // Each row gives the answer to the "directory itself too" question and the tree expected
    // afterwards.
    void addDirectoryWithOrWithoutItself_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("shape");
        QTest::newRow("yes: the directory and its contents")
            << QMessageBox::Yes << QStringList{"プロジェクト", "  g",           "    dir",
                                               "      sub",    "        c.txt", "ごみ箱"};
        QTest::newRow("no: the contents directly under the selection")
            << QMessageBox::No
            << QStringList{"プロジェクト", "  g", "    sub", "      c.txt", "ごみ箱"};
    }
    // With Yes, dir is added under g and keeps sub below it; with No, dir's contents (sub) go
    // directly under g.
    void addDirectoryWithOrWithoutItself()
    {
        Window w;
        w.start();
        w.file("dir/sub/c.txt");
        // An empty list leaves g without children, so only the directory's nodes appear under it.
        w.newProjectWithGroup("g", {});
        w.select("g");
        w.files << Window::chosen({w.inst.path("work/dir")});
        w.answers << ZUN_DATA(QMessageBox::StandardButton, answer);
        w.run("menuProjectsAddItemDirFromPC");
        QCOMPARE(ProjectUi::shape(*w.model()), ZUN_DATA(QStringList, shape));
        // The status bar field 6 is expected to be empty after the command.
        QVERIFY(w.form->procGetStatusBarString(6).isEmpty());
    }

    // Adding from the popup menu saves the project at once; since it has no file yet, the save
    // asks for one.
    void popupAddsSaveAtOnce()
    {
        Window w;
        w.start();
        const QString a = w.file("a.txt");
        w.newProjectWithGroup("g", {});
        w.select("g");
        // The project has no file yet: the save asks for one.
        w.files << Window::chosen({a}) << Window::chosen({w.inst.path("prj/p.zpr")});
        w.run("popMenuProjectsAddItemFileFromPC");
        QVERIFY(w.model()->isProjectSaved());
        QVERIFY(w.inst.read("prj/p.zpr").contains("a.txt"));
    }

    // Rows pass const char* so the Japanese captions and message constants go through fromUtf8
    // into the QString columns.
    void refusals_data()
    {
        QTest::addColumn<QString>("select"); // caption; empty: nothing selected
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const char* select, const char* command,
                            const char* message) {
            QTest::newRow(name) << QString::fromUtf8(select) << QString::fromUtf8(command)
                                << QString::fromUtf8(message);
        };
        row("delete the root", "プロジェクト", "menuProjectsDeleteItem", MsgRootNotDeletable);
        row("delete the trash", "ごみ箱", "menuProjectsDeleteItem", MsgTrashNotDeletable);
        row("delete without selection", "", "menuProjectsDeleteItem", MsgSelectFolder);
        row("group in the trash", "ごみ箱", "menuProjectsMakeGroup", MsgNoGroupInTrash);
        row("group without selection", "", "menuProjectsMakeGroup", MsgSelectFolder);
        row("duplicate the trash", "ごみ箱", "menuProjectsDuplicateOne", MsgNoGroupInTrash);
        row("opened file into the trash", "ごみ箱", "popMenuEditAddFileProject", MsgNoItemInTrash);
    }
    // Each row selects a node (or none), runs a handler that refuses, and expects exactly one box
    // and an unchanged tree.
    void refusals()
    {
        Window w;
        w.start();
        w.newProjectWithGroup("g", {});
        const QStringList before = ProjectUi::shape(*w.model());
        const QString select = ZUN_DATA(QString, select);
        // An empty caption clears the selection with nullptr, which is the case the "without
        // selection" rows need.
        if (select.isEmpty())
            w.tree()->selectNode(nullptr);
        else
            w.select(select);
        // Called as the handlers are, past the menu states that would hide most of them.
        const QString command = ZUN_DATA(QString, command);
        // The handler slot is the command's name plus "Click"; invokeMethod returns false when no
        // such slot exists, so a misspelled row fails here.
        QVERIFY(QMetaObject::invokeMethod(w.form.get(), qPrintable(command + "Click")));
        QCOMPARE(w.messages.size(), 1);
        // The log holds "caption|text"; section(-1) keeps only the text after the last bar.
        QCOMPARE(w.messages[0].section(u'|', -1), ZUN_DATA(QString, message));
        QCOMPARE(ProjectUi::shape(*w.model()), before);
    }

    // The first Delete moves a file into the trash; a second Delete on that same file, now in the
    // trash, removes it from the project altogether.
    void deleteTwiceEndsInTheVoid()
    {
        Window w;
        w.start();
        const QString a = w.file("a.txt"), b = w.file("b.txt");
        w.newProjectWithGroup("g", {a, b});
        w.select("a.txt");
        w.tree()->setFocus();
        // Delete is sent as a key to the focused tree, which is why setFocus comes before it.
        QTest::keyClick(w.tree(), Qt::Key_Delete);
        QCOMPARE(ProjectUi::shape(*w.model()),
                 QStringList({"プロジェクト", "  g", "    b.txt", "ごみ箱", "  a.txt"}));
        // The selection stays in the old parent, at the old place.
        QCOMPARE(w.tree()->selectedNode()->caption(), QStringLiteral("b.txt"));
        // Only one a.txt exists, now under the trash, so byCaption finds the trashed copy.
        w.select("a.txt");
        QTest::keyClick(w.tree(), Qt::Key_Delete);
        QCOMPARE(ProjectUi::shape(*w.model()),
                 QStringList({"プロジェクト", "  g", "    b.txt", "ごみ箱"}));
        // The log would record any box even though the default answer would dismiss it, so an
        // empty log shows that neither delete asked anything.
        QVERIFY(w.messages.isEmpty());
    }

    // Removing the missing files from the project first asks a question that gives their count,
    // here one.
    void tidyAsksWithTheCount()
    {
        Window w;
        w.start();
        const QString a = w.file("a.txt"), b = w.file("b.txt");
        // Creating work/g and making work the current directory gives the group's name a folder to
        // resolve against.
        QDir().mkpath(w.inst.path("work/g")); // the group's name names a folder
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(w.inst.path("work"));
        w.newProjectWithGroup("g", {a, b});
        QVERIFY(QFile::remove(a));
        w.run("menuProjectsDeleteItems");
        // The current directory is restored before the checks, because a failing QCOMPARE returns
        // at once and would otherwise leave it changed for the tests that follow.
        QDir::setCurrent(cwd);
        // The default answer is Yes when offered, so the missing a.txt is removed and b.txt stays.
        QCOMPARE(w.messages, QStringList{"削除確認|1件のファイルが存在しません。\n削除しますか？"});
        QCOMPARE(ProjectUi::shape(*w.model()),
                 QStringList({"プロジェクト", "  g", "    b.txt", "ごみ箱"}));
    }

    // A third new project is refused, and with two open, opening one is refused before any file
    // chooser is shown.
    void twoProjectsAtMost()
    {
        Window w;
        w.start();
        w.run("menuProjectsMakePrj");
        w.run("menuProjectsMakePrj");
        w.run("menuProjectsMakePrj");
        QCOMPARE(w.form->projectCount(), 2);
        w.run("menuProjectsOpenPrj");
        QVERIFY(w.fileRequests.isEmpty());
        QCOMPARE(w.form->projectCount(), 2);
    }

    // Opening a project shows the area with the new project focused, wherever the focus
    // was: the area is never hidden by it.
    void openingShowsTheNewProject_data()
    {
        QTest::addColumn<bool>("firstOpen");   // another project is open and its area shown
        QTest::addColumn<bool>("focusInTree"); // its tree has the focus
        QTest::newRow("first project") << false << false;
        QTest::newRow("second project, the document focused") << true << false;
        QTest::newRow("second project, the first one focused") << true << true;
    }
    // Both files hold the same bytes; only their names differ, so the tab caption shows which one
    // was opened.
    void openingShowsTheNewProject()
    {
        Window w;
        w.start();
        const QByteArray good = "プロジェクト\r\n0\r\n0\r\n\r\n0\r\nごみ箱\r\n2\r\n2\r\n\r\n1\r\n";
        w.inst.write("prj/one.zpr", good);
        w.inst.write("prj/two.zpr", good);
        auto* panel = w.form->findChild<QWidget*>("PanelZunTree");
        if (ZUN_DATA(bool, firstOpen)) {
            QVERIFY(w.form->procOpenProject(w.inst.path("prj/one.zpr")));
            QVERIFY(panel->isVisible());
            if (ZUN_DATA(bool, focusInTree)) {
                w.tree()->setFocus();
                QTRY_VERIFY(w.tree()->hasFocus());
            } else {
                // Moving focus to the document is awaited with QTRY, since focus changes arrive
                // through events.
                w.form->procCtrlSetFocus();
                QTRY_VERIFY(!panel->isAncestorOf(QApplication::focusWidget()));
            }
        }
        w.files << Window::chosen({w.inst.path("prj/two.zpr")});
        w.run("menuProjectsOpenPrj");
        auto* tabs = w.form->findChild<QTabWidget*>("PageControlZunTree");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("two"));
        QVERIFY(w.form->probe().projectPaneShown);
        QVERIFY(panel->isVisible());
        // The new project's tree must end up with the focus in every row, whichever widget had it
        // before.
        QTRY_VERIFY(w.tree()->hasFocus());
    }

    // The message column holds a fragment of the box's text; an empty fragment means the open is
    // refused without any box.
    void openRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // a part of the box's text; empty: none
        const QByteArray good = "プロジェクト\r\n0\r\n0\r\n\r\n0\r\nごみ箱\r\n2\r\n2\r\n\r\n1\r\n";
        QTest::newRow("not a project file") << "p.txt" << good << "";
        QTest::newRow("the name of an open project") << "open.zpr" << good << "";
        QTest::newRow("a field that is not a number")
            << "bad.zpr" << QByteArray("プロジェクト\r\nx\r\n0\r\n\r\n0\r\n") << "2 行目";
        QTest::newRow("a truncated item")
            << "cut.zpr" << QByteArray("プロジェクト\r\n0\r\n0\r\n") << "1 行目からの項目が";
    }
    // open.zpr is opened first so the "name of an open project" row can clash with it from another
    // folder.
    void openRefusals()
    {
        Window w;
        w.start();
        w.inst.write("prj/open.zpr",
                     "プロジェクト\r\n0\r\n0\r\n\r\n0\r\nごみ箱\r\n2\r\n2\r\n\r\n1\r\n");
        QVERIFY(w.form->procOpenProject(w.inst.path("prj/open.zpr")));
        QDir().mkpath(w.inst.path("other"));
        const QString path = w.inst.path("other/" + ZUN_DATA(QString, name));
        w.inst.write("other/" + ZUN_DATA(QString, name), ZUN_DATA(QByteArray, bytes));
        // Every row is refused, so the count stays at the one project opened above.
        QVERIFY(!w.form->procOpenProject(path));
        QCOMPARE(w.form->projectCount(), 1);
        const QString message = ZUN_DATA(QString, message);
        if (message.isEmpty()) {
            QVERIFY(w.messages.isEmpty());
        } else {
            QCOMPARE(w.messages.size(), 1);
            QVERIFY2(w.messages[0].contains(message), qPrintable(w.messages[0]));
            // The box names the file in native separators, so the expected path is converted the
            // same way.
            QVERIFY(w.messages[0].contains(QDir::toNativeSeparators(path)));
        }
        // A refused open leaves the file's bytes exactly as written.
        QCOMPARE(w.inst.read("other/" + ZUN_DATA(QString, name)), ZUN_DATA(QByteArray, bytes));
    }

    // The second project's save passes three chooser answers: a name already used by the open
    // alpha, an existing file whose overwrite is refused, and finally a free name.
    void saveAsksAgainForAnOpenOrExistingName()
    {
        Window w;
        w.start();
        w.run("menuProjectsMakePrj");
        w.files << Window::chosen({w.inst.path("prj/alpha.zpr")});
        w.run("menuProjectsSave");
        w.inst.write("work/taken.zpr", "old");
        w.run("menuProjectsMakePrj");
        w.files << Window::chosen({w.inst.path("work/alpha.zpr")}) // the other project's name
                << Window::chosen({w.inst.path("work/taken.zpr")}) // exists: not overwritten
                << Window::chosen({w.inst.path("work/beta.zpr")});
        // Boxes take answers in order: Yes goes to the name-in-use box, No refuses the overwrite
        // and the chooser is shown again.
        w.answers << QMessageBox::Yes << QMessageBox::No;
        w.run("menuProjectsSave");
        QCOMPARE(w.messages,
                 QStringList(
                     {"重複確認 : alpha|プロジェクトは開かれています。\n別の名称を適用して下さい。",
                      "上書き確認: " + w.inst.path("work/taken.zpr") +
                          "|プロジェクトは存在します。\n上書きしますか？"}));
        // One chooser for alpha's save plus three for the second save.
        QCOMPARE(w.fileRequests.size(), 4);
        QCOMPARE(w.inst.read("work/taken.zpr"), QByteArray("old"));
        QVERIFY(QFileInfo::exists(w.inst.path("work/beta.zpr")));
        QVERIFY(!QFileInfo::exists(w.inst.path("work/alpha.zpr")));
        QCOMPARE(w.form->findChild<QTabWidget*>("PageControlZunTree")->tabText(1),
                 QStringLiteral("beta"));
    }

    // nameGiven decides whether the save chooser gets a file; without one it is cancelled, because
    // an empty queue answers with a default FileDialogAnswer.
    void closeAChangedProject_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("nameGiven");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("no: closed unsaved") << QMessageBox::No << false << true << false;
        QTest::newRow("yes: saved, then closed") << QMessageBox::Yes << true << true << true;
        QTest::newRow("yes, but the save is cancelled: stays open")
            << QMessageBox::Yes << false << false << false;
    }
    void closeAChangedProject()
    {
        Window w;
        w.start();
        w.newProjectWithGroup("g", {});
        w.answers << ZUN_DATA(QMessageBox::StandardButton, answer);
        if (ZUN_DATA(bool, nameGiven))
            w.files << Window::chosen({w.inst.path("prj/c.zpr")});
        w.run("menuProjectsClose");
        // value(0) gives an empty string when no box was shown, so that case fails as a mismatch
        // instead of an out-of-range index.
        QCOMPARE(w.messages.value(0),
                 QStringLiteral("プロジェクトファイルを保存: プロジェクト-新規|"
                                "プロジェクトが変更されています。\n保存しますか？"));
        QCOMPARE(w.form->projectCount(), ZUN_DATA(bool, closed) ? 0 : 1);
        QCOMPARE(QFileInfo::exists(w.inst.path("prj/c.zpr")), ZUN_DATA(bool, written));
    }

    // Exit closes the unchanged project without a question but asks for the changed one; a
    // cancelled save keeps the window and that project open.
    void exitClosesChangedProjects()
    {
        Window w;
        w.start();
        w.newProjectWithGroup("g", {});
        w.answers << QMessageBox::Yes;      // save the project
        w.run("menuProjectsMakePrj");       // a second, unchanged one: closed without a question
        // Prepended because on exit the untitled-page box comes before the project's question,
        // which then takes the Yes queued earlier.
        w.answers.prepend(QMessageBox::No); // the untitled page is not kept
        // Cancelling the save dialog keeps the program open with its project.
        QVERIFY(!w.closeWhenIdle());
        QCOMPARE(w.form->projectCount(), 1);
        QCOMPARE(w.messages.size(), 2);
        QVERIFY(w.messages[1].contains(QStringLiteral("プロジェクトが変更されています")));
        // With No queued for the remaining question, the second close succeeds and no project
        // remains.
        w.answers << QMessageBox::No;
        QVERIFY(w.closeWhenIdle());
        QCOMPARE(w.form->projectCount(), 0);
    }

    // The select column uses "-" for a project with nothing selected and "" for no project at all;
    // state is the number funcMenuState must return.
    void menuStates_data()
    {
        QTest::addColumn<QString>("select"); // caption; "-" nothing; "" no project
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        const auto row = [](const char* name, const char* select, int state, QStringList on,
                            QStringList off) {
            QTest::newRow(name) << QString::fromUtf8(select) << state << on << off;
        };
        row("no project", "", 0, {"menuProjectsMakePrj", "popMenuProjectsResetItemIndex"},
            {"menuProjectsSave", "menuProjectsDeleteItems"});
        row("nothing selected", "-", 1, {"menuProjectsSave", "menuProjectsDeleteItems"},
            {"menuProjectsAddItem", "popMenuProjectsResetItemIndex"});
        row("root with children", "プロジェクト", 3,
            {"menuProjectsAddItem", "popMenuProjectsSortNode", "popMenuProjectsDeleteItem"},
            {"menuProjectsDeleteItem", "menuProjectsDuplicateItems"});
        row("empty trash", "ごみ箱", 4, {"menuProjectsSave"},
            {"popMenuProjectsClearTrash", "menuProjectsMakeGroup",
             "popMenuProjectsResetItemIndex"});
        row("empty group", "empty", 6, {"menuProjectsDeleteItem", "popMenuEditAddFileProject"},
            {"popMenuProjectsOpenItem", "popMenuProjectsClearTrash"});
        row("group with children", "g", 7, {"popMenuProjectsSortNode", "menuProjectsDuplicateAll"},
            {"popMenuProjectsOpenItem"});
        row("file", "a.txt", 8, {"popMenuProjectsOpenItem", "menuProjectsMoveUp"},
            {"menuProjectsAddItem", "popMenuProjectsSortNode", "menuProjectsMakeGroup"});
    }
    void menuStates()
    {
        Window w;
        w.start();
        const QString select = ZUN_DATA(QString, select);
        if (!select.isEmpty()) {
            // Every row with a project has g holding a.txt and an empty group at the root, so the
            // same tree serves all captions.
            w.newProjectWithGroup("g", {w.file("a.txt")});
            w.model()->addGroup(w.model()->root(), "empty");
            if (select == "-")
                w.tree()->selectNode(nullptr);
            else
                w.select(select);
        }
        QCOMPARE(w.form->funcMenuState(MenuCategory::Project), ZUN_DATA(int, state));
        // The menu sets its items from the state when it opens.
        QMenu* menu = w.form->popupMenu("MenuProjects");
        // aboutToShow makes the menu set its items from the state; aboutToHide is emitted
        // afterwards so the menu also goes through its closing handling.
        emit menu->aboutToShow();
        for (const QString& name : ZUN_DATA(QStringList, enabled))
            QVERIFY2(w.form->menuAction(name)->isEnabled(), qPrintable(name));
        for (const QString& name : ZUN_DATA(QStringList, disabled))
            QVERIFY2(!w.form->menuAction(name)->isEnabled(), qPrintable(name));
        emit menu->aboutToHide();
    }

    // Emptying the trash saves the project at once, asking for a file because it has none; the
    // root caption then shows the new name t.
    void emptyTrashSaves()
    {
        Window w;
        w.start();
        w.newProjectWithGroup("g", {w.file("a.txt")});
        w.select("a.txt");
        // The delete moves a.txt into the trash, so the trash has something to clear.
        w.run("menuProjectsDeleteItem");
        w.select(QStringLiteral("ごみ箱"));
        w.files << Window::chosen({w.inst.path("prj/t.zpr")});
        w.run("popMenuProjectsClearTrash");
        QCOMPARE(ProjectUi::shape(*w.model()), QStringList({"プロジェクト - t", "  g", "ごみ箱"}));
        QVERIFY(w.model()->isProjectSaved());
    }

    // The box asking for a group's name opens where the tree was last clicked, or below
    // the selected node after the context-menu key; before either, where the system puts it.
    void groupNameBoxOpensAtTheTreesPoint_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left click") << "left";
        QTest::newRow("right click") << "right";
        QTest::newRow("context-menu key") << "key";
        QTest::newRow("nothing yet") << "";
    }
    // Clicks and the context-menu key record a point on the tree; the input request for a group's
    // name is expected to carry it, or no position when nothing happened.
    void groupNameBoxOpensAtTheTreesPoint()
    {
        QFETCH(QString, how);
        Window w;
        w.start();
        w.newProjectWithGroup("src", {w.file("a.txt")});
        TZunTree* tree = w.tree();
        QWidget* view = tree->viewport();
        // The row of src, in viewport coordinates; the expected points are mapped to global ones
        // because the request holds a screen position.
        const QRect row =
            tree->visualRect(w.model()->indexOf(ProjectUi::byCaption(*w.model(), "src")));
        std::optional<QPoint> expected;
        if (how == "key") {
            w.select("src");
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Menu);
            expected = view->mapToGlobal(row.bottomLeft());
        } else if (!how.isEmpty()) {
            // An offset from the centre makes sure the recorded point is the click's, not the
            // row's centre.
            const QPoint at = row.center() + QPoint(5, 1);
            QTest::mouseClick(view, how == "left" ? Qt::LeftButton : Qt::RightButton, {}, at);
            expected = view->mapToGlobal(at);
        }
        // A right click or the menu key may open a popup, which is closed so it does not take the
        // command that follows.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Starting from a set point, not nullopt, makes the empty row fail if the hook is never
        // called.
        std::optional<QPoint> asked = QPoint(-1, -1);
        // Replaces the input hook set by Window; the Window destructor clears it.
        Zun::setInputHook([&asked](const Zun::InputRequest& r) {
            asked = r.position;
            return std::optional<QString>(QStringLiteral("new"));
        });
        // Selected again so the group command has src as its parent even in the empty row, where
        // nothing was clicked.
        w.select("src");
        w.run("menuProjectsMakeGroup");
        QCOMPARE(asked, expected);
        QVERIFY(ProjectUi::byCaption(*w.model(), "new"));
    }
};

ZUN_TEST(TestProjectCommands)
#include "tst_projectcommands.moc"
