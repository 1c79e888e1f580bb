// The three areas, splitters, status bar and title; the View and Window commands.
#include "app/ui/zunMainForm.h"
#include "app/ui/zunStatusCell.h"
#include "documents/ui/zunDocPage.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Zun;

namespace {
// Wraps a widget in a named, unparented panel whose layout has no margins or spacing. The panel
// gets its parent when it is added to a splitter or a page control.
QWidget* makePanel(const QString& name, QWidget* child)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return panel;
}
} // namespace

// Builds the window's three areas. The edit page control sits beside the project tree in the
// horizontal splitter, and that splitter sits above the output area in the vertical one. The tree
// and output panels start hidden until procArrangeAreas shows them.
void TForm1Zunfor::buildAreas()
{
    PageControlZunTree = new TZunPageControl;
    PageControlZunTree->setObjectName(QStringLiteral("PageControlZunTree"));
    PanelZunTree = makePanel(QStringLiteral("PanelZunTree"), PageControlZunTree);
    PanelZunTree->hide();

    PageControlZunEdit = new TZunPageControl;
    PageControlZunEdit->setObjectName(QStringLiteral("PageControlZunEdit"));
    PanelZunEdit = makePanel(QStringLiteral("PanelZunEdit"), PageControlZunEdit);
    connect(PageControlZunEdit, &QTabWidget::currentChanged, this,
            &TForm1Zunfor::PageControlZunEditChange);
    // Right-clicking the tab bar sends the click position to PageControlZunEditTabMouseDown.
    PageControlZunEdit->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControlZunEdit->tabBar(), &QWidget::customContextMenuRequested, this,
            &TForm1Zunfor::PageControlZunEditTabMouseDown);

    PageControlZunOutPut = new TZunPageControl;
    PageControlZunOutPut->setObjectName(QStringLiteral("PageControlZunOutPut"));
    QFont outFont(defaultFontName(), 8);
    PageControlZunOutPut->tabBar()->setFont(outFont);
    ListBoxZunClipHistory = new TZunListBox;
    ListBoxZunClipHistory->setObjectName(QStringLiteral("ListBoxZunClipHistory"));
    ListBoxZunSearchResult = new TZunListBox;
    ListBoxZunSearchResult->setObjectName(QStringLiteral("ListBoxZunSearchResult"));
    QWidget* searchTab = makePanel(QStringLiteral("TabSheetZunSearchResult"), ListBoxZunSearchResult);
    QWidget* clipTab = makePanel(QStringLiteral("TabSheetZunClipHistory"), ListBoxZunClipHistory);
    PageControlZunOutPut->addPage(searchTab, QStringLiteral("検索"));
    PageControlZunOutPut->addPage(clipTab, QStringLiteral("ｸﾘｯﾌﾟ履歴"));
    // The console's commands, newest first; a third tab so that Ctrl+Tab keeps switching
    // between the first two.
    ListBoxZunCommandHistory = new TZunListBox;
    ListBoxZunCommandHistory->setObjectName(QStringLiteral("ListBoxZunCommandHistory"));
    PageControlZunOutPut->addPage(
        makePanel(QStringLiteral("TabSheetZunCommandHistory"), ListBoxZunCommandHistory),
        QStringLiteral("ｺﾏﾝﾄﾞ履歴"));
    // Run after all three lists exist, since it connects them.
    connectOutputLists();
    PanelZunOutput = makePanel(QStringLiteral("PanelZunOutput"), PageControlZunOutPut);
    PanelZunOutput->hide();

    SplitterZunH = new QSplitter(Qt::Horizontal);
    SplitterZunH->setObjectName(QStringLiteral("SplitterZunH"));
    SplitterZunH->setHandleWidth(4);
    // Areas cannot be dragged down to nothing.
    SplitterZunH->setChildrenCollapsible(false);
    SplitterZunH->setOpaqueResize(false); // areas resize when the drag ends
    SplitterZunH->addWidget(PanelZunEdit);
    SplitterZunH->addWidget(PanelZunTree);

    SplitterZunV = new QSplitter(Qt::Vertical);
    SplitterZunV->setObjectName(QStringLiteral("SplitterZunV"));
    SplitterZunV->setHandleWidth(4);
    SplitterZunV->setChildrenCollapsible(false);
    SplitterZunV->setOpaqueResize(false);
    SplitterZunV->addWidget(SplitterZunH);
    SplitterZunV->addWidget(PanelZunOutput);
    setCentralWidget(SplitterZunV);
}

void TForm1Zunfor::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarZunForm"));
    bar->setSizeGripEnabled(true);
    // Seven cells, indexed by the StatusPanel values. Only the last one stretches, so extra width
    // goes there.
    static const int widths[7] = {150, 15, 60, 60, 80, 100, 150};
    for (int i = 0; i < 7; ++i) {
        auto* label = new TZunStatusCell;
        label->setObjectName(QStringLiteral("StatusBarZunFormPanel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(label, i == 6 ? 1 : 0);
        m_panels[i] = label;
    }
    m_panels[StatusPanel::Caret]->setText(QStringLiteral("Line:  Col:"));
}

void TForm1Zunfor::procArrangeAreas()
{
    // Project area beside the document area only; the output area spans the whole width.
    const bool projectLeft = m_settings.projectLayout == 0;
    const bool outputTop = m_settings.outputLayout == 0;
    // insertWidget on a widget already in a QSplitter moves it, so calling this again after a
    // layout setting changes swaps the sides: 0 puts the tree on the left and the output on top.
    SplitterZunH->insertWidget(projectLeft ? 0 : 1, PanelZunTree);
    SplitterZunV->insertWidget(outputTop ? 0 : 1, PanelZunOutput);
    PanelZunTree->setVisible(ProjectPaneShown);
    PanelZunOutput->setVisible(OutputPaneShown);
}

void TForm1Zunfor::procOpenProjectArea()
{
    const int total = SplitterZunH->width();
    const int handle = SplitterZunH->handleWidth();
    // When the last document width filled the splitter, the tree gets 300 pixels: with total 1000
    // and handle 4, a width of 996 becomes 696.
    if (total == EditPaneWidth + handle)
        EditPaneWidth = total - 300 - handle;
    int doc = EditPaneWidth;
    // Keep both areas usable when the remembered width no longer fits the window.
    if (doc <= 0 || doc > total - handle - 50)
        doc = qMax(50, total - handle - qMax(ProjectPaneWidth, 50));
    ProjectPaneShown = true;
    procArrangeAreas();
    const int tree = total - handle - doc;
    if (m_settings.projectLayout == 0)
        SplitterZunH->setSizes({tree, doc});
    else
        SplitterZunH->setSizes({doc, tree});
}

void TForm1Zunfor::procCloseProjectArea()
{
    // Widths are remembered before hiding, while the panels still have their real sizes.
    ProjectPaneWidth = PanelZunTree->width();
    EditPaneWidth = PanelZunEdit->width();
    ProjectPaneShown = false;
    procArrangeAreas();
    procRefresh();
    if (TZunEdit* edit = focusedEdit(); edit && !ClosingApp)
        edit->setFocus();
}

void TForm1Zunfor::procCtrlProjectViewVisible()
{
    // In reapply mode, visibility only follows the stored flags and nothing toggles.
    if (m_reapplyMode) {
        procArrangeAreas();
        return;
    }
    QWidget* tree = PageControlZunTree->currentWidget();
    const bool projectOpen = tree != nullptr;
    // One key cycles: a hidden area opens, a shown but unfocused tree gets focus, and a focused
    // one closes. With no tree page open, a shown area always closes.
    if (!ProjectPaneShown) {
        procOpenProjectArea();
        if (projectOpen)
            tree->setFocus();
    } else if (projectOpen && !tree->hasFocus()) {
        tree->setFocus();
    } else {
        procCloseProjectArea();
    }
}

void TForm1Zunfor::procOpenOutputArea()
{
    const int total = SplitterZunV->height();
    const int handle = SplitterZunV->handleWidth();
    OutputPaneShown = true;
    procArrangeAreas();
    // The stored height is limited to between 30 and the space left above 50 pixels for documents.
    // With total 600 and handle 4, a stored 700 becomes 546 and a stored 10 becomes 30; qMax keeps
    // the upper limit from falling below 30.
    const int out = qBound(30, OutputPaneHeight, qMax(30, total - handle - 50));
    if (m_settings.outputLayout == 0)
        SplitterZunV->setSizes({out, total - handle - out});
    else
        SplitterZunV->setSizes({total - handle - out, out});
    outputList(PageControlZunOutPut->currentIndex())->setFocus();
}

void TForm1Zunfor::procCloseOutputArea()
{
    OutputPaneHeight = PanelZunOutput->height();
    OutputPaneShown = false;
    procArrangeAreas();
    procRefresh();
    procCtrlSetFocus();
}

void TForm1Zunfor::procCtrlOutPutViewVisible()
{
    if (m_reapplyMode) {
        procArrangeAreas();
        return;
    }
    const bool listFocused = ListBoxZunClipHistory->hasFocus() ||
                             ListBoxZunSearchResult->hasFocus() ||
                             ListBoxZunCommandHistory->hasFocus();
    // A shown area with no list focused gets focus rather than closing; only a press made from a
    // list closes it.
    if (!OutputPaneShown || !listFocused)
        procOpenOutputArea();
    else
        procCloseOutputArea();
}

void TForm1Zunfor::procCtrlSetFocus()
{
    procRefresh();
    if (TZunDocPage* page = currentPage())
        if (QWidget* w = page->focusedView())
            w->setFocus();
}

// The mode sets the title. Mode 1 adds the page's caption. Mode 2 adds the given name or the
// document's file name and also renames the tab to that base name, falling back to the caption
// when there is no name. Any other mode, or mode 1 without a page, shows only the application
// name.
void TForm1Zunfor::procSetTitle(int mode, const QString& fileName)
{
    const QString app = QStringLiteral("ZunforoEE");
    QString caption = app;
    TZunDocPage* page = currentPage();
    if (mode == 1 && page) {
        caption = app + QStringLiteral(" | ") + page->caption();
    } else if (mode == 2) {
        const QString name = !fileName.isEmpty() ? fileName
                             : page              ? page->document().fileName()
                                                 : QString();
        if (!name.isEmpty()) {
            caption = app + QStringLiteral(" | ") + name;
            if (page)
                page->setCaption(QFileInfo(name).fileName());
        } else if (page) {
            caption = app + QStringLiteral(" | ") + page->caption();
        }
    }
    setWindowTitle(caption);
    // The application's title follows: boxes without a caption of their own show it.
    setApplicationTitle(caption);
}

void TForm1Zunfor::procSetStatusBarString(int panel, const QString& text)
{
    // An index outside the seven cells is ignored.
    if (panel >= 0 && panel < int(m_panels.size()))
        m_panels[panel]->setText(text);
}

QString TForm1Zunfor::procGetStatusBarString(int panel) const
{
    return panel >= 0 && panel < int(m_panels.size()) ? m_panels[panel]->text() : QString();
}

void TForm1Zunfor::applyTabSides()
{
    PageControlZunEdit->setTabSide(m_settings.editTabPos);
    PageControlZunOutPut->setTabSide(m_settings.outputTabPos);
    PageControlZunTree->setTabSide(m_settings.projectTabPos);
}

void TForm1Zunfor::menuViewProjectClick() { procCtrlProjectViewVisible(); }
void TForm1Zunfor::menuViewOutputClick() { procCtrlOutPutViewVisible(); }

// The page order is saved right after each move.
void TForm1Zunfor::movePageTo(int to)
{
    const int from = PageControlZunEdit->currentIndex();
    PageControlZunEdit->movePage(from, to);
    PageControlZunEdit->setCurrentIndex(to);
    procRefresh();
    procSaveAppOption();
}

void TForm1Zunfor::menuViewEditTabMoveLeftClick()
{
    const int n = PageControlZunEdit->count();
    const int i = PageControlZunEdit->currentIndex();
    if (i < 0 || n < 2)
        return;
    // Moving left from the first tab wraps to the last one.
    movePageTo(i == 0 ? n - 1 : i - 1);
}

void TForm1Zunfor::menuViewEditTabMoveRightClick()
{
    const int n = PageControlZunEdit->count();
    const int i = PageControlZunEdit->currentIndex();
    if (i < 0 || n < 2)
        return;
    movePageTo(i == n - 1 ? 0 : i + 1);
}

void TForm1Zunfor::PageControlZunEditTabMouseDown(const QPoint& pos)
{
    const int i = PageControlZunEdit->tabBar()->tabAt(pos);
    if (i < 0)
        return;
    // The clicked tab is made current first, so the menu's commands act on that page.
    PageControlZunEdit->setCurrentIndex(i);
    if (QMenu* menu = popupMenu(QStringLiteral("PopupMenuTabSheet")))
        menu->popup(PageControlZunEdit->tabBar()->mapToGlobal(pos));
}
