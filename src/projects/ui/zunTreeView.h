#pragma once
// TZunTree: the view of one open project. It owns its ProjectModel and turns keys, the
// mouse and drags into calls on the model or into signals the main window answers (the
// window owns the menus and every command that may ask the user something).
#include "projects/core/projectmodel.h"

#include <QTreeView>
#include <memory>
#include <optional>

class QMimeData;

class TZunTree : public QTreeView {
    Q_OBJECT
public:
    // Takes the model; a new project when null.
    explicit TZunTree(std::unique_ptr<Zun::ProjectModel> model = {}, QWidget* parent = nullptr);
    ~TZunTree() override;

    Zun::ProjectModel* projectModel() const { return m_model.get(); }
    Zun::ProjectNode* zunTreeRoot() const { return m_model->root(); }
    Zun::ProjectNode* zunTreeTrash() const { return m_model->trash(); }

    // The node the commands act on: the current node while it is selected.
    Zun::ProjectNode* selectedNode() const;
    // Makes the node current and selected and scrolls it into view; null clears.
    void selectNode(Zun::ProjectNode* node);
    // Selects the first node whose path is `path`; false when none has it.
    bool funcSelectItemByPath(const QString& path);

    // Where a drop at `pos` (viewport coordinates) lands: the node under the mouse and how
    // it takes the dragged node. False when no node is there.
    bool dropTarget(const QPoint& pos, Zun::ProjectNode** target, Zun::DropMode* mode) const;
    // The drop itself, for the dragged `node` (a drag always carries the selected node);
    // false, and nothing moved, when refused.
    bool dropNodeAt(Zun::ProjectNode* node, const QPoint& pos);

    static const char* const DragMimeType;

    // Screen point of the last mouse press or context-menu key in the tree: the project
    // popup opens there, and so does the box that asks for a new group's name. Unset until
    // the first press.
    std::optional<QPoint> PopupPoint;

signals:
    void escapePressed();
    // Global position where the project popup opens.
    void popupRequested(const QPoint& globalPos);
    void openRequested();
    void deleteRequested();
    void nextProjectRequested();
    // A node was moved by a drop.
    void nodeDropped(Zun::ProjectNode* node);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Expand signs in the tree-line colour the window gives ("treeLineColor"): the
    // style's own arrows vanish on a dark project background.
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    bool event(QEvent* event) override;

public:
    // Qt's own type-ahead is replaced by the sibling rule of typeAheadTarget().
    void keyboardSearch(const QString& search) override;

private:
    bool acceptsDrag(const QMimeData* mime) const;
    // The menu key's point: the bottom-left corner of the selected node's text.
    void popupAtSelection();
    void setDropMark(const QRect& rect, Zun::DropMode mode);

    std::unique_ptr<Zun::ProjectModel> m_model;
    QRect m_dropRect; // the insert mark; empty while nothing is dragged over the tree
    Zun::DropMode m_dropMode = Zun::DropMode::AddChild;
};
