/*
 * Builds the code explorer window: a tool window with a filter line, an update button and a page
 * control that holds one outline tree per main-window document, matched by tab caption. procUpdate
 * calls procSync, which drops tabs whose document has closed, finds or creates the active
 * document's tab, gives its tree the editor and caret row, and parses. An empty tree then loses
 * its tab, and the window closes once no tab is left. A tree emits jumpRequested on a press or
 * Enter, and procJump activates that tree's own document and selects the node's line. CurrentTree,
 * ActiveTabIndex, ActiveTabCaption and TabCount are snapshots taken by procFindCurrentTree, so it
 * must run again after any tab change.
 */
#include "explorer/ui/zunCodeExplorer.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Zun;

namespace {

// A tab switch made by the window itself, not by the user.
class SyncGuard {
public:
    // Guards nest: removeTab inside procSync raises m_syncing a second time, and it drops to zero
    // only when the outermost guard ends.
    explicit SyncGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~SyncGuard() { --m_depth; }
    SyncGuard(const SyncGuard&) = delete;
    SyncGuard& operator=(const SyncGuard&) = delete;

private:
    int& m_depth;
};

// An empty filter matches every item, since every string contains the empty string.
bool matches(const QTreeWidgetItem* item, const QString& filter)
{
    return item->text(0).contains(filter, Qt::CaseInsensitive);
}

// A node below the top level: shown when it matches or a descendant is shown, expanded when
// a descendant is shown.
bool filterChild(QTreeWidgetItem* item, const QString& filter)
{
    bool shown = false;
    if (item->childCount() == 0) {
        shown = matches(item, filter);
    } else {
        bool anyChild = false;
        for (int i = 0; i < item->childCount(); ++i)
            anyChild = filterChild(item->child(i), filter) || anyChild;
        // A group with no shown descendant is collapsed, even when its own caption matches.
        item->setExpanded(anyChild);
        shown = anyChild || matches(item, filter);
    }
    item->setHidden(!shown);
    return shown;
}

// Used for an empty filter: undoes any earlier filtering by unhiding and expanding the whole
// subtree.
void showAll(QTreeWidgetItem* item)
{
    item->setHidden(false);
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        showAll(item->child(i));
}

} // namespace

// ---- the tree ---------------------------------------------------------------------------

TZunCodeExTree::TZunCodeExTree(QWidget* parent) : TZunCodeExplorerCore(parent)
{
    setObjectName(QStringLiteral("ZunCodeExTree"));
    // Without tracking, move events arrive only while a button is held, and the selection could
    // not follow the pointer.
    setMouseTracking(true);
    setIndentation(16);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Falls back from MS Gothic to Noto Sans Mono CJK JP, and then to the system's fixed-width
    // font.
    QFont f(QStringLiteral("MS Gothic"));
    if (!QFontDatabase::hasFamily(f.family())) {
        const QString cjk = QStringLiteral("Noto Sans Mono CJK JP");
        f.setFamily(QFontDatabase::hasFamily(cjk)
                        ? cjk
                        : QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    f.setPointSize(9);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    // The selected node is the one at the editor's caret: it must show while the focus
    // stays in the editor, so the selection looks the same with and without the focus.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

void TZunCodeExTree::mouseMoveEvent(QMouseEvent* event)
{
    TZunCodeExplorerCore::mouseMoveEvent(event);
    // setCurrentItem is skipped while the pointer stays on the current node.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
        if (item != currentItem())
            setCurrentItem(item);
}

void TZunCodeExTree::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the selection already reflects this press before the check
    // below.
    TZunCodeExplorerCore::mousePressEvent(event);
    if (currentItem() && currentItem()->isSelected())
        emit jumpRequested();
}

void TZunCodeExTree::keyPressEvent(QKeyEvent* event)
{
    // The base handler runs first, so an arrow key has already moved the current node before the
    // hint measures it.
    TZunCodeExplorerCore::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentItem() && currentItem()->isSelected())
            emit jumpRequested();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        procCaptionHintCheck();
        break;
    default:
        break;
    }
}

void TZunCodeExTree::procCaptionHintCheck()
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const QString caption = item->text(0);
    const QPoint at = viewport()->mapToGlobal(visualItemRect(item).topLeft());
    const int right = mapToGlobal(QPoint(width(), 0)).x();
    // For example, a node at global x 100 with a 180 px caption needs 100 + 180 + 10 = 290; if the
    // tree's right edge is at 280, the whole caption shows for 1000 ms.
    if (at.x() + fontMetrics().horizontalAdvance(caption) + 10 > right)
        QToolTip::showText(at, caption, this, QRect(), 1000);
}

// ---- the window -------------------------------------------------------------------------

TForm8ZunCodeExplorer::TForm8ZunCodeExplorer(std::unique_ptr<CodeExplorerHost> host,
                                             QWidget* parent)
    : QWidget(parent, Qt::Tool), m_host(std::move(host))
{
    FormCreate();
}

TForm8ZunCodeExplorer::~TForm8ZunCodeExplorer()
{
    // Deleting the trees below switches tabs, and the handler would reach the main window,
    // which is being destroyed itself when it takes this window with it.
    disconnect(PageControlZunCodeExTree, nullptr, this, nullptr);
}

void TForm8ZunCodeExplorer::FormCreate()
{
    setObjectName(QStringLiteral("Form8ZunCodeExplorer"));
    setWindowTitle(QStringLiteral("コードエクスプローラ"));
    resize(320, 240);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelFilterOperate = new QWidget(this);
    PanelFilterOperate->setObjectName(QStringLiteral("PanelFilterOperate"));
    PanelFilterOperate->setFixedHeight(34);
    auto* panel = new QHBoxLayout(PanelFilterOperate);
    panel->setContentsMargins(3, 3, 3, 3);
    panel->setSpacing(3);
    EditCodeExFilter = new QLineEdit(PanelFilterOperate);
    EditCodeExFilter->setObjectName(QStringLiteral("EditCodeExFilter"));
    ButtonUpdateCodeExtree = new QPushButton(QStringLiteral("更新(&U)"), PanelFilterOperate);
    ButtonUpdateCodeExtree->setObjectName(QStringLiteral("ButtonUpdateCodeExtree"));
    ButtonUpdateCodeExtree->setFixedWidth(75);
    panel->addWidget(EditCodeExFilter, 1);
    panel->addWidget(ButtonUpdateCodeExtree);
    layout->addWidget(PanelFilterOperate);

    PageControlZunCodeExTree = new TZunPageControl(this);
    PageControlZunCodeExTree->setObjectName(QStringLiteral("PageControlZunCodeExTree"));
    layout->addWidget(PageControlZunCodeExTree, 1);

    connect(EditCodeExFilter, &QLineEdit::textChanged, this,
            &TForm8ZunCodeExplorer::EditCodeExFilterChange);
    connect(ButtonUpdateCodeExtree, &QPushButton::clicked, this,
            &TForm8ZunCodeExplorer::ButtonUpdateCodeExtreeClick);
    // currentChanged also fires for switches this class makes itself; the handler filters those
    // out through m_syncing.
    connect(PageControlZunCodeExTree, &QTabWidget::currentChanged, this,
            &TForm8ZunCodeExplorer::PageControlZunCodeExTreeChange);
}

TZunCodeExTree* TForm8ZunCodeExplorer::treeAt(int tab) const
{
    // Yields null for a page that is no tree, or for an index out of range such as -1.
    return qobject_cast<TZunCodeExTree*>(PageControlZunCodeExTree->widget(tab));
}

TZunCodeExTree* TForm8ZunCodeExplorer::newTree()
{
    auto* tree = new TZunCodeExTree;
    // procJump receives the emitting tree through sender() and does nothing when that is null.
    connect(tree, &TZunCodeExTree::jumpRequested, this,
            [this] { procJump(qobject_cast<TZunCodeExTree*>(sender())); });
    return tree;
}

void TForm8ZunCodeExplorer::removeTab(int tab)
{
    TZunCodeExTree* tree = treeAt(tab);
    if (!tree)
        return;
    // Removing the page can change the current tab; the guard keeps that switch from activating a
    // document.
    const SyncGuard guard(m_syncing);
    tree->Clear();
    PageControlZunCodeExTree->removePage(tab);
    delete tree;
}

int TForm8ZunCodeExplorer::documentTabOf(const QString& caption, const TZunEdit* editor) const
{
    const TZunPageControl* pages = m_host->documentPages();
    int found = -1;
    // A null page control leaves found at -1. Example: tabs captioned "a.txt" at 2 and 5, with the
    // editor inside 5, return 5; with a null editor they return 2.
    for (int i = 0; pages && i < pages->count(); ++i) {
        if (pages->tabText(i).compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        if (editor && pages->widget(i)->isAncestorOf(editor))
            return i;
        if (found < 0)
            found = i;
    }
    return found;
}

void TForm8ZunCodeExplorer::procFindCurrentTree()
{
    TabCount = PageControlZunCodeExTree->count();
    ActiveTabIndex = PageControlZunCodeExTree->currentIndex();
    ActiveTabCaption =
        ActiveTabIndex >= 0 ? PageControlZunCodeExTree->tabText(ActiveTabIndex) : QString();
    CurrentTree = treeAt(ActiveTabIndex);
}

void TForm8ZunCodeExplorer::procPlace()
{
    QWidget* main = m_host->mainWindow();
    if (!main || m_host->activeDocument().index < 0)
        return;
    const int screenLeft = main->screen() ? main->screen()->availableGeometry().left() : 0;
    int left = screenLeft;
    int w = width();
    // Example: the main window at x 900 on a screen starting at 0 puts the explorer at 600 with
    // width 285. At x 200, it goes to the screen edge and keeps its width.
    if (main->x() - screenLeft > 300) {
        left = main->x() - 300;
        w = 285;
    }
    move(left, main->y());
    resize(w, main->height());
}

void TForm8ZunCodeExplorer::FormShow()
{
    procPlace();
    procUpdate();
    // procUpdate may have closed the window because no tab is left, so it is not shown then.
    if (TabCount == 0)
        return;
    show();
    raise();
    procReveal();
}

void TForm8ZunCodeExplorer::procSync()
{
    // The guard spans the whole sync, covering the removals, addPage and setCurrentIndex below.
    const SyncGuard guard(m_syncing);
    procFindCurrentTree();
    // Tabs whose document is no longer open (by caption, as tabs are identified) go first.
    for (int t = PageControlZunCodeExTree->count() - 1; t >= 0; --t)
        if (documentTabOf(PageControlZunCodeExTree->tabText(t), nullptr) < 0)
            removeTab(t);
    // The removed tabs may have included the current one.
    procFindCurrentTree();

    const CodeExplorerHost::ActiveDocument doc = m_host->activeDocument();
    // A tab that is no text page has no editor: nothing is parsed, and the remaining tabs stay as
    // they are.
    if (doc.index < 0 || !doc.editor)
        return;
    int tab = -1;
    for (int t = 0; t < PageControlZunCodeExTree->count(); ++t)
        if (PageControlZunCodeExTree->tabText(t).compare(doc.caption, Qt::CaseInsensitive) == 0) {
            tab = t;
            break;
        }
    if (tab >= 0) {
        PageControlZunCodeExTree->setCurrentIndex(tab);
        procFindCurrentTree();
        // Parse fills without clearing, so the reused tree is emptied first.
        if (CurrentTree)
            CurrentTree->Clear();
    } else {
        TZunCodeExTree* tree = newTree();
        tree->Extension = outlineExtensionOf(doc.caption);
        tab = PageControlZunCodeExTree->addPage(tree, doc.caption);
        PageControlZunCodeExTree->setCurrentIndex(tab);
        procFindCurrentTree();
    }
    if (!CurrentTree)
        return;
    // Parse reads Editor and CaretLine, so both are set first. Scintilla's line number is 0-based,
    // hence the + 1 below.
    CurrentTree->DocumentIndex = doc.index;
    CurrentTree->Editor = doc.editor;
    // The outline is read from the editor's rows, so it is told the caret's row.
    CurrentTree->CaretLine = int(doc.editor->SendScintilla(
                                 QsciScintillaBase::SCI_LINEFROMPOSITION,
                                 doc.editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS))) +
                             1;
    CurrentTree->Parse();
}

void TForm8ZunCodeExplorer::procUpdate()
{
    if (!m_host->activeDocument().editor)
        return;
    // While Ready is false, filter edits are ignored.
    Ready = false;
    // Repaints are held back so that the tab switches of the sync do not flicker.
    PageControlZunCodeExTree->setUpdatesEnabled(false);
    procSync();
    if (CurrentTree) {
        // Every node is expanded first; a non-empty filter then collapses the groups with nothing
        // shown.
        CurrentTree->expandAll();
        if (CurrentTree->topLevelItemCount() == 0) {
            // The tree is deleted here, which turns the CurrentTree QPointer null.
            removeTab(PageControlZunCodeExTree->indexOf(CurrentTree));
            // The freed tree must not be used by what follows (reveal, filter).
            procFindCurrentTree();
        } else if (!EditCodeExFilter->text().isEmpty()) {
            procFilter();
        }
    }
    PageControlZunCodeExTree->setUpdatesEnabled(true);
    Ready = true;
    // TabCount is the count taken by the last procFindCurrentTree.
    if (TabCount == 0)
        close();
}

void TForm8ZunCodeExplorer::procReveal()
{
    if (!CurrentTree || CurrentTree->topLevelItemCount() == 0)
        return;
    // When the parse selected nothing, for instance because the caret lies above the first node,
    // the first top-level node becomes current.
    if (CurrentTree->selectedItems().isEmpty())
        CurrentTree->setCurrentItem(CurrentTree->topLevelItem(0));
    if (QTreeWidgetItem* item = CurrentTree->currentItem())
        CurrentTree->scrollToItem(item);
}

void TForm8ZunCodeExplorer::procFilter()
{
    if (!CurrentTree || CurrentTree->topLevelItemCount() == 0)
        return;
    const QString filter = EditCodeExFilter->text();
    CurrentTree->FilterText = filter;
    for (int i = 0; i < CurrentTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = CurrentTree->topLevelItem(i);
        if (filter.isEmpty()) {
            showAll(top);
            continue;
        }
        // A group is judged by its members only, never by its own caption.
        bool shown = false;
        if (top->childCount() == 0) {
            shown = matches(top, filter);
        } else {
            for (int c = 0; c < top->childCount(); ++c)
                shown = filterChild(top->child(c), filter) || shown;
            top->setExpanded(shown);
        }
        top->setHidden(!shown);
    }
}

void TForm8ZunCodeExplorer::procJump(TZunCodeExTree* tree)
{
    if (!tree)
        return;
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || !item->isSelected())
        return;
    // The tree may no longer be a page of this window; then indexOf gives -1.
    const int tab = PageControlZunCodeExTree->indexOf(tree);
    if (tab < 0)
        return;
    // The tree's own document, not whichever is active now; nothing when it was closed.
    const int doc = documentTabOf(PageControlZunCodeExTree->tabText(tab), tree->Editor);
    if (doc < 0)
        return;
    tree->DocumentIndex = doc;
    m_host->activateDocument(doc);
    const CodeExplorerHost::ActiveDocument active = m_host->activeDocument();
    // The editor is used only when the activation really made `doc` the active document.
    TZunEdit* edit = active.index == doc ? active.editor : nullptr;
    if (!edit)
        return;
    // The text may have shrunk since the outline was made.
    const int line = qBound(1, TZunCodeExplorerCore::declData(item).StartLine, edit->lines());
    m_host->procOnSetLineToSpecific(edit, line);
    // Selects from the start of the node's line to its end, without the line break.
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                           static_cast<unsigned long>(line - 1));
    const long end = edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                         static_cast<unsigned long>(line - 1));
    edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
    // The trace entry is added only after the caret has moved, so it records the jump target.
    m_host->procOnAddCursorTrace(TZunEdit::TraceEvent);
}

void TForm8ZunCodeExplorer::ButtonUpdateCodeExtreeClick()
{
    procUpdate();
    // Brings the caret's node into view in the freshly parsed tree.
    procReveal();
}

void TForm8ZunCodeExplorer::EditCodeExFilterChange(const QString&)
{
    if (!Ready)
        return;
    // The tree shown may have changed since the last snapshot, so it is taken again before
    // filtering.
    procFindCurrentTree();
    procFilter();
}

void TForm8ZunCodeExplorer::PageControlZunCodeExTreeChange(int)
{
    // Switches made by a sync or a tab removal belong to the window, not the user, and must not
    // switch the main window's document.
    if (m_syncing)
        return;
    procFindCurrentTree();
    if (!CurrentTree || CurrentTree->topLevelItemCount() == 0)
        return;
    CurrentTree->setCurrentItem(CurrentTree->topLevelItem(0));
    // ActiveTabCaption comes from the procFindCurrentTree just above. The tree's editor picks the
    // right tab among same-named ones.
    const int doc = documentTabOf(ActiveTabCaption, CurrentTree->Editor);
    if (doc < 0)
        return;
    CurrentTree->DocumentIndex = doc;
    m_host->activateDocument(doc);
}
