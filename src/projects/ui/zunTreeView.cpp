/*
 * Shows one project's nodes as a tree and turns keys, mouse presses and drags into signals or
 * calls on the owned ProjectModel. A delegate replaces each row's icon with one of three style
 * icons, chosen by the model's image roles. A drag carries only a marker format; on the drop the
 * selected node is moved with ProjectModel::move once canMove agrees, and dropTarget decides from
 * the mouse's x position whether it lands before, inside or beside the node under it. While
 * dragging, m_dropRect and m_dropMode hold the mark that paintEvent draws over the rows.
 */
#include "projects/ui/zunTreeView.h"

#include "projects/core/projectrules.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

using namespace Zun;

// The drag's only payload is this format with empty data; acceptsDrag looks for it, so drags from
// other sources are refused.
const char* const TZunTree::DragMimeType = "application/x-zunforo-project-node";

namespace {

// The tree's three images by kind: folder, document page, trash can.
QIcon kindIcon(int kind)
{
    QStyle* style = QApplication::style();
    switch (kind) {
    case int(NodeKind::File):
        return style->standardIcon(QStyle::SP_FileIcon);
    case int(NodeKind::Trash):
        return style->standardIcon(QStyle::SP_TrashIcon);
    // Any value other than File and Trash gets the folder icon.
    default:
        return style->standardIcon(QStyle::SP_DirIcon);
    }
}

class NodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The icon comes from the image roles rather than the decoration role, so a node can show
    // another picture while it is selected.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        const int image = index
                              .data(selected ? ProjectModel::SelectedImageIndexRole
                                             : ProjectModel::ImageIndexRole)
                              .toInt();
        option->icon = kindIcon(image);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }
};

// Selection colours: the highlight while the tree has the focus, the colour of an
// inactive caption otherwise.
void setSelectionColours(QWidget* w)
{
    QPalette p = w->palette();
    // Only the Inactive group changes, so a focused tree keeps the style's highlight and an
    // unfocused one shows light grey-blue with black text.
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xbf, 0xcd, 0xdb));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 0, 0));
    w->setPalette(p);
}

} // namespace

TZunTree::TZunTree(std::unique_ptr<ProjectModel> model, QWidget* parent)
    : QTreeView(parent), m_model(model ? std::move(model) : std::make_unique<ProjectModel>())
{
    setObjectName(QStringLiteral("zunTree"));
    setHeaderHidden(true);
    setModel(m_model.get());
    // The delegate is parented to the view, so Qt deletes it with the tree.
    setItemDelegate(new NodeDelegate(this));
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false); // the tree draws its own insert mark
    setExpandsOnDoubleClick(true);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSelectionColours(this);
    header()->setStretchLastSection(true);
    // The root starts selected, so the commands have a node from the first moment.
    selectNode(m_model->root());
}

TZunTree::~TZunTree()
{
    // The view must let go of the model before the model goes.
    setModel(nullptr);
}

ProjectNode* TZunTree::selectedNode() const
{
    const QModelIndex current = currentIndex();
    // A current index that is not selected (after selectNode(nullptr) clears the selection) counts
    // as no node.
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return nullptr;
    return ProjectModel::nodeAt(current);
}

void TZunTree::selectNode(ProjectNode* node)
{
    const QModelIndex index = m_model->indexOf(node);
    // For an index the model cannot give, the selection is cleared, so selectedNode then returns
    // null.
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool TZunTree::funcSelectItemByPath(const QString& path)
{
    ProjectNode* node = m_model->findNodeByPath(path);
    if (!node)
        return false;
    selectNode(node);
    return true;
}

bool TZunTree::event(QEvent* event)
{
    // Ctrl+Tab switches projects even where the window binds the key to a command.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override keeps window shortcuts from taking the key, so it reaches
        // keyPressEvent and emits nextProjectRequested.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void TZunTree::keyPressEvent(QKeyEvent* event)
{
    // Modifiers other than these three, the keypad flag among them, are masked out, so a keypad
    // Enter or digit still counts as unmodified.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    if (key == Qt::Key_Tab && mods == Qt::ControlModifier) {
        emit nextProjectRequested();
        return;
    }
    // Plain or Alt+Enter opens the selected node and is swallowed when none is selected; Shift or
    // Ctrl with Enter goes on to the view's default handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
        if (selectedNode())
            emit openRequested();
        return;
    }
    if (key == Qt::Key_Delete && !mods) {
        emit deleteRequested();
        return;
    }
    if (key == Qt::Key_Menu) {
        popupAtSelection();
        return;
    }
    // Qt's codes for digits and letters equal their uppercase ASCII, so lowering gives the typed
    // character: Key_A becomes 'a'.
    const bool typeAheadKey =
        (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    if (typeAheadKey && !mods) {
        ProjectNode* current = selectedNode();
        // The search starts from the selected node (null when none) with its expanded state; no
        // match leaves the selection as it is.
        const bool expanded = current && isExpanded(m_model->indexOf(current));
        if (ProjectNode* target =
                typeAheadTarget(*m_model, current, expanded, QChar(char16_t(key)).toLower()))
            selectNode(target);
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Empty, so keys that reach QTreeView's handler start no search of their own.
void TZunTree::keyboardSearch(const QString&) {}

void TZunTree::popupAtSelection()
{
    ProjectNode* n = selectedNode();
    if (!n)
        return;
    const QRect r = visualRect(m_model->indexOf(n));
    // Stored so the popup, and later a group-name box, open at this point.
    PopupPoint = viewport()->mapToGlobal(r.bottomLeft());
    emit popupRequested(*PopupPoint);
}

void TZunTree::mousePressEvent(QMouseEvent* event)
{
    // Every press, of any button, records its point before the view handles it.
    PopupPoint = event->globalPosition().toPoint();
    QTreeView::mousePressEvent(event);
}

void TZunTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key uses the selected node's point; with nothing selected no popup opens.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        popupAtSelection();
        return;
    }
    PopupPoint = event->globalPos();
    emit popupRequested(*PopupPoint);
}

// ---- drag and drop ---------------------------------------------------------------------

void TZunTree::startDrag(Qt::DropActions)
{
    // Nothing is dragged without a selected node or when the model's flags forbid dragging it.
    if (!selectedNode() || !(m_model->flags(currentIndex()) & Qt::ItemIsDragEnabled))
        return;
    // The drop moves the selected node through the model; the data only marks the drag
    // as ours.
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(DragMimeType), QByteArray());
    drag->setMimeData(mime);
    // The move itself happens in dropEvent, so nothing is done after exec returns.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool TZunTree::acceptsDrag(const QMimeData* mime) const
{
    return mime && mime->hasFormat(QLatin1String(DragMimeType)) && selectedNode();
}

bool TZunTree::dropTarget(const QPoint& pos, ProjectNode** target, DropMode* mode) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    *target = ProjectModel::nodeAt(index);
    // The item is its icon and its text; left of it lie the indent and the expand
    // button, right of it the empty rest of the row.
    const QRect item = visualRect(index);
    // For example, with item.left() 40, a 16-pixel icon and text 50 pixels wide, itemRight is 114:
    // x below 40 inserts before, 40 to 114 adds a child, beyond that adds a sibling.
    const int itemRight = item.left() + iconSize().width() + 8 +
                          fontMetrics().horizontalAdvance(index.data().toString());
    if (pos.x() < item.left())
        *mode = DropMode::InsertBefore;
    else if (pos.x() <= itemRight)
        *mode = DropMode::AddChild;
    else
        *mode = DropMode::AddSibling;
    return true;
}

bool TZunTree::dropNodeAt(ProjectNode* node, const QPoint& pos)
{
    ProjectNode* target = nullptr;
    DropMode mode = DropMode::AddChild;
    // canMove is asked first, so a refused move returns false with the tree unchanged.
    if (!node || !dropTarget(pos, &target, &mode) || !m_model->canMove(node, target, mode))
        return false;
    if (!m_model->move(node, target, mode))
        return false;
    // The moved node is selected again at its new place before the window hears of it.
    selectNode(node);
    emit nodeDropped(node);
    return true;
}

void TZunTree::setDropMark(const QRect& rect, DropMode mode)
{
    // Drag moves arrive on every mouse move, so the viewport repaints only when the mark really
    // changes.
    if (rect == m_dropRect && mode == m_dropMode)
        return;
    m_dropRect = rect;
    m_dropMode = mode;
    viewport()->update();
}

void TZunTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TZunTree::dragMoveEvent(QDragMoveEvent* event)
{
    ProjectNode* target = nullptr;
    DropMode mode = DropMode::AddChild;
    const QPoint pos = event->position().toPoint();
    if (acceptsDrag(event->mimeData()) && dropTarget(pos, &target, &mode) &&
        m_model->canMove(selectedNode(), target, mode)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        setDropMark(visualRect(m_model->indexOf(target)), mode);
    } else {
        event->ignore();
        // An empty rectangle hides the mark; the mode is kept.
        setDropMark(QRect(), m_dropMode);
    }
    // Keeps scrolling near the edges as the view does while dragging.
    QTreeView::dragMoveEvent(event);
    // The base handler accepts or ignores by its own rules, so the answer is set again from the
    // mark: a shown mark means the drop is allowed.
    if (m_dropRect.isNull())
        event->ignore();
    else
        event->accept();
}

void TZunTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropMark(QRect(), m_dropMode);
    QTreeView::dragLeaveEvent(event);
}

void TZunTree::dropEvent(QDropEvent* event)
{
    // The mark goes first, whether the drop then succeeds or not.
    setDropMark(QRect(), m_dropMode);
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The mime data names no node, so the dragged node is taken to be the selected one.
    if (dropNodeAt(selectedNode(), event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TZunTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (m_dropRect.isNull())
        return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::Text), 1));
    // Inside the row the mark is a frame; before it, a line along the row's top; beside it, a line
    // along its bottom, both running to the viewport's right edge.
    switch (m_dropMode) {
    case DropMode::AddChild:
        // Shrinking by one pixel keeps the frame's right and bottom lines inside the row.
        p.drawRect(m_dropRect.adjusted(0, 0, -1, -1));
        break;
    case DropMode::InsertBefore:
        p.drawLine(m_dropRect.topLeft(), QPoint(viewport()->width(), m_dropRect.top()));
        break;
    case DropMode::AddSibling:
        p.drawLine(m_dropRect.bottomLeft(), QPoint(viewport()->width(), m_dropRect.bottom()));
        break;
    }
}

void TZunTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const QVariant lineColour = property("treeLineColor");
    // Without the property the style draws its own branches.
    if (!lineColour.isValid()) {
        QTreeView::drawBranches(painter, rect, index);
        return;
    }
    // Rows without children get no sign and no lines.
    if (!model()->hasChildren(index))
        return;
    // The sign sits in the last indentation step, just left of the item.
    const int step = indentation();
    // For example, with indentation 20 and rect.right() 59, the centre's x is 49 and the 8-pixel
    // box spans 45 to 52; the minus is always drawn, the vertical bar only while collapsed, which
    // makes a plus.
    const QPoint c(rect.right() - step / 2, rect.center().y());
    const QRect box(c.x() - 4, c.y() - 4, 8, 8);
    painter->save();
    painter->setPen(lineColour.value<QColor>());
    painter->drawRect(box);
    painter->drawLine(box.left() + 2, c.y(), box.right() - 2, c.y());
    if (!isExpanded(index))
        painter->drawLine(c.x(), box.top() + 2, c.x(), box.bottom() - 2);
    painter->restore();
}
