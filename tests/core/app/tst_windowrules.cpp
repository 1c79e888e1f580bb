// The window's rules that need no window: the save questions of closing pages and the
// menu states.
#include "app/core/menustate.h"
#include "app/core/savequestions.h"
#include "app/core/windowgeometry.h"
#include "zuntest.h"

using namespace Zun;

// Makes `PageFacts` usable as a data column in `menuStates_data` and with QFETCH.
Q_DECLARE_METATYPE(Zun::PageFacts)

class TestWindowRules : public QObject {
    Q_OBJECT
private slots:
    // One page after another; the answers are scripted, `saves` says whether each save
    // asked for succeeds. Columns: closing several pages?, apply-to-all answer before,
    // answers given, save succeeds, expected decision, questions asked, saves tried, and
    // the apply-to-all answer after.
    void closeDecisions_data()
    {
        QTest::addColumn<bool>("closingAll");
        QTest::addColumn<int>("saveAllBefore");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("saveAllAfter");
        // Short names for the rows: Y, N and C are the answers, while Ask and All are the two
        // apply-to-all states before and after.
        const int Y = AnswerYes, N = AnswerNo, C = AnswerCancel, Ask = kSaveAllAsk,
                  All = kSaveAllApply;
        // With one page the apply-to-all question never comes: a single answer is asked, and a
        // failed save leaves the page open.
        QTest::newRow("one page: yes, written") << false << Ask << QList<int>{Y} << true << true << 1 << 1 << Ask;
        QTest::newRow("one page: yes, not written") << false << Ask << QList<int>{Y} << false << false << 1 << 1 << Ask;
        QTest::newRow("one page: no") << false << Ask << QList<int>{N} << true << true << 1 << 0 << Ask;
        QTest::newRow("one page: cancel") << false << Ask << QList<int>{C} << true << false << 1 << 0 << Ask;
        // Yes to the save, then No to the apply-to-all question: two questions, one save, and the
        // state stays Ask.
        QTest::newRow("several: yes, ask again, written") << true << Ask << QList<int>{Y, N} << true << true << 2 << 1 << Ask;
        QTest::newRow("several: yes, apply to all, written") << true << Ask << QList<int>{Y, Y} << true << true << 2 << 1 << All;
        QTest::newRow("several: yes, apply to all, not written") << true << Ask << QList<int>{Y, Y} << false << false << 2 << 1 << All;
        // No to the save, then Yes to apply-to-all: nothing is written, yet the state becomes All,
        // so the later pages are closed unsaved without asking.
        QTest::newRow("several: no, apply to all") << true << Ask << QList<int>{N, Y} << true << true << 2 << 0 << All;
        // Cancel ends the questions after the first one and keeps the page open.
        QTest::newRow("several: cancel asks nothing more") << true << Ask << QList<int>{C} << true << false << 1 << 0 << Ask;
        // When All is already set, no question is asked, and the single save alone decides whether
        // the page closes.
        QTest::newRow("several, applied: saved without asking") << true << All << QList<int>{} << true << true << 0 << 1 << All;
        QTest::newRow("several, applied: a failed save keeps the page") << true << All << QList<int>{} << false << false << 0 << 1 << All;
    }
    void closeDecisions()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, saveWorks);
        SaveQuestionState state;
        state.ClosingAll = ZUN_DATA(bool, closingAll);
        state.SaveAllAnswer = ZUN_DATA(int, saveAllBefore);
        // With apply-to-all set, the remembered answer of the first page decides.
        state.LastSaveAnswer = state.SaveAllAnswer == kSaveAllApply ? AnswerYes : AnswerNo;
        int asked = 0, saves = 0;
        SaveQuestionSteps steps;
        // The comma operator counts the question and then hands out the next scripted answer from
        // the front.
        steps.askSave = [&] { return ++asked, answers.takeFirst(); };
        steps.askApplyToAll = [&] { return ++asked, answers.takeFirst(); };
        steps.save = [&] { return ++saves, saveWorks; };
        // `false` here runs the question path; `savedPagesCloseWithoutQuestions` passes `true` and
        // expects a close with no steps at all.
        const CloseDecision d = decideClose(state, false, steps);
        QCOMPARE(d == CloseDecision::Close, ZUN_DATA(bool, closes));
        QCOMPARE(asked, ZUN_DATA(int, asked));
        QCOMPARE(saves, ZUN_DATA(int, saves));
        QCOMPARE(state.SaveAllAnswer, ZUN_DATA(int, saveAllAfter));
        // Every scripted answer must have been used, so a row cannot pass while asking fewer
        // questions than it scripts.
        QVERIFY(answers.isEmpty());
    }

    void savedPagesCloseWithoutQuestions()
    {
        SaveQuestionState state;
        state.ClosingAll = true;
        SaveQuestionSteps steps; // any call would throw std::bad_function_call
        QCOMPARE(decideClose(state, true, steps), CloseDecision::Close);
    }

    // The stored place is the one a move and a resize bring back, whatever the frame: a
    // start/quit loop keeps it fixed.
    void windowPlaceSurvivesRestarts()
    {
        // No frame at all and two frame sizes, given as the client area's offset from the place
        // `move()` takes.
        const QPoint offsets[] = {{0, 0}, {1, 24}, {4, 30}};
        for (const QPoint& offset : offsets) {
            QRect stored(100, 50, 800, 600); // top-left as move() takes it, client size
            // Six start and quit cycles: any drift would build up and show in the comparison.
            for (int start = 0; start < 6; ++start) {
                // move() places the frame there; the client area starts offset further.
                const QRect client(stored.topLeft() + offset, stored.size());
                // Because the result must stay (100,50,800,600), for offset (1,24) the client rect
                // at (101,74) has to map back to (100,50).
                stored = storedWindowRect(client, offset);
            }
            QCOMPARE(stored, QRect(100, 50, 800, 600));
        }
    }

    void menuStates_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<PageFacts>("facts");
        QTest::addColumn<int>("state");
        // Each case is a copy of a simpler one with a few flags changed, so a row's name tells the
        // one fact that differs.
        PageFacts none;
        PageFacts text;
        text.page = text.mainEdit = text.editFocused = text.mainFocused = true;
        PageFacts readOnly = text;
        readOnly.editReadOnly = true;
        PageFacts unfocused = text;
        unfocused.editFocused = unfocused.mainFocused = false;
        PageFacts divided = text;
        // A divided page whose second pane has the focus while the first pane does not.
        divided.subEdit = divided.subFocused = true;
        divided.mainFocused = false;
        PageFacts dividedAway = divided;
        // Divided, but neither pane has the focus.
        dividedAway.editFocused = dividedAway.subFocused = false;
        PageFacts binary;
        binary.page = binary.hexEdit = binary.hexFocused = true;
        PageFacts binaryReadOnly = binary;
        binaryReadOnly.hexReadOnly = true;
        // A text page that also has a hex view: this gives Binary in the file menu and HexView in
        // the window menu.
        PageFacts hexView = text;
        hexView.hexEdit = true;
        PageFacts inFiles = text;
        inFiles.inFilesRunning = true;
        PageFacts console = text;
        console.console = true;
        PageFacts project = text;
        project.projectOpen = true;
        PageFacts projectOnly;
        projectOnly.projectOpen = true;
        const auto projectNode = [&](int state) {
            PageFacts f = project;
            f.projectNodeState = state;
            return f;
        };
        PageFacts nodeWithoutProject = text;
        nodeWithoutProject.projectNodeState = ProjectMenu::File;
        // The category is stored as an int column and turned back into `MenuCategory` in
        // `menuStates`.
        const auto row = [](const char* name, MenuCategory c, const PageFacts& f, int s) {
            QTest::newRow(name) << int(c) << f << s;
        };
        using M = MenuCategory;
        row("file: no page", M::File, none, FileMenu::NoPage);
        row("file: text", M::File, text, FileMenu::Editable);
        row("file: read-only", M::File, readOnly, FileMenu::ReadOnly);
        // The file menu takes read-only state only from a focused edit, so an unfocused read-only
        // page still counts as Editable.
        row("file: read-only but unfocused", M::File, [&] { auto f = readOnly; f.editFocused = false; return f; }(), FileMenu::Editable);
        row("file: binary", M::File, binary, FileMenu::Binary);
        row("file: hex view", M::File, hexView, FileMenu::Binary);
        row("edit: no page", M::Edit, none, EditMenu::NoEditor);
        row("edit: nothing focused", M::Edit, unfocused, EditMenu::NoEditor);
        row("edit: text", M::Edit, text, EditMenu::Editable);
        row("edit: read-only", M::Edit, readOnly, EditMenu::ReadOnly);
        row("edit: hex", M::Edit, binary, EditMenu::Hex);
        row("edit: hex read-only", M::Edit, binaryReadOnly, EditMenu::ReadOnly);
        row("search: no page", M::Search, none, SearchMenu::NoEditor);
        row("search: text", M::Search, text, SearchMenu::Editable);
        row("search: in-files run", M::Search, inFiles, SearchMenu::InFiles);
        // A running in-files search sets the search menu even when there is no page.
        row("search: in-files run without a page", M::Search,
            [] { PageFacts f; f.inFilesRunning = true; return f; }(), SearchMenu::InFiles);
        // A focused hex view takes precedence over the in-files run.
        row("search: in-files run, hex focused", M::Search,
            [&] { auto f = binary; f.inFilesRunning = true; return f; }(), SearchMenu::Hex);
        row("search: text unfocused", M::Search, unfocused, SearchMenu::NoEditor);
        row("search: hex read-only", M::Search, binaryReadOnly, SearchMenu::HexReadOnly);
        row("project: none", M::Project, text, ProjectMenu::NoProject);
        row("project: open", M::Project, project, ProjectMenu::Project);
        row("project: a file selected", M::Project, projectNode(ProjectMenu::File), ProjectMenu::File);
        row("project: the empty root", M::Project, projectNode(ProjectMenu::EmptyRoot), ProjectMenu::EmptyRoot);
        // 9 is a node state that matches no project-menu state, and it falls back to NoProject.
        row("project: a selection no state covers", M::Project, projectNode(9), ProjectMenu::NoProject);
        // A node state means nothing without `projectOpen`.
        row("project: a node state without a project", M::Project, nodeWithoutProject, ProjectMenu::NoProject);
        row("tool: editor", M::Tool, text, ToolMenu::Editor);
        row("tool: console", M::Tool, console, ToolMenu::Console);
        row("tool: unfocused", M::Tool, unfocused, ToolMenu::NoEditor);
        row("view: page and project", M::View, project, ViewMenu::PageAndProject);
        row("view: project only", M::View, projectOnly, ViewMenu::ProjectOnly);
        row("view: page only", M::View, text, ViewMenu::PageOnly);
        row("view: nothing", M::View, none, ViewMenu::Nothing);
        row("window: can divide", M::Window, text, WindowMenu::CanDivide);
        row("window: first pane unfocused", M::Window, unfocused, WindowMenu::NoTextFocus);
        row("window: no page", M::Window, none, WindowMenu::NoTextFocus);
        row("window: divided", M::Window, divided, WindowMenu::Divided);
        row("window: divided, neither focused", M::Window, dividedAway, WindowMenu::DividedUnfocused);
        row("window: hex view", M::Window, hexView, WindowMenu::HexView);
        // A binary page has no text pane to divide.
        row("window: binary page", M::Window, binary, WindowMenu::NoTextFocus);
    }
    void menuStates()
    {
        QFETCH(int, category);
        QFETCH(PageFacts, facts);
        QCOMPARE(menuState(MenuCategory(category), facts), ZUN_DATA(int, state));
    }
};

// Adds this class to the registry for the common main.
ZUN_TEST(TestWindowRules)
#include "tst_windowrules.moc"
