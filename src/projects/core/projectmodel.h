#pragma once
// The project tree: groups, files and directories under a root node, a trash node beside
// it, the ".zpr" file it is kept in, and every change the project commands make. This
// header and projectrules.h are the door of the projects room.
//
// ProjectModel is a QAbstractItemModel (one column) so that a QTreeView shows it as it
// is: each change below goes through the model's insert/remove/move/layout signals, and
// a view keeps its selection and expansion across them. Nodes are owned by the model and
// stay at the same address while they live; QModelIndex::internalPointer() is the
// ProjectNode. Icons are the widget's business: it maps ImageIndexRole to its images.
#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Zun {

// The record each node carries. `Kind` stays a plain number as in the file.
struct TZunNodeData {
    qint32 ItemNo = 0; // unique within the project; ties bookmarks to items
    qint32 Kind = 0;   // NodeKind
    QString Path;      // file or directory path; a group's typed name; empty for root/trash
};

enum class NodeKind : qint32 { Folder = 0, File = 1, Trash = 2 };

inline constexpr const char* RootCaption = "プロジェクト";
inline constexpr const char* RootCaptionPrefix = "プロジェクト - ";
inline constexpr const char* TrashCaption = "ごみ箱";
// The file keeps levels 0 to 31; nothing deeper is made, moved or loaded.
inline constexpr int MaxProjectLevel = 31;

class ProjectModel;
namespace Internal {
struct ProjectBuilder;
class ItemNumbers;
} // namespace Internal

class ProjectNode {
public:
    const QString& caption() const { return m_caption; }
    const TZunNodeData& data() const { return m_data; }
    qint32 itemNo() const { return m_data.ItemNo; }
    qint32 kind() const { return m_data.Kind; }
    const QString& path() const { return m_data.Path; }
    bool isFile() const { return m_data.Kind == qint32(NodeKind::File); }
    // The icon shown is the kind's; the one shown while selected is kept as read from a
    // file (the same as the kind in every file this program writes).
    qint32 imageIndex() const { return m_data.Kind; }
    qint32 selectedImageIndex() const { return m_selectedImageIndex; }

    // Null for a top-level node (the root, the trash).
    ProjectNode* parent() const;
    int row() const { return m_row; } // index among its siblings
    int childCount() const { return int(m_children.size()); }
    ProjectNode* child(int i) const { return m_children[size_t(i)].get(); }
    bool hasChildren() const { return !m_children.empty(); }
    int level() const; // 0 for top-level nodes
    // Whether `other` is this node or lies below it.
    bool contains(const ProjectNode* other) const;

private:
    friend class ProjectModel;
    friend struct Internal::ProjectBuilder;
    QString m_caption;
    TZunNodeData m_data;
    qint32 m_selectedImageIndex = 0;
    ProjectNode* m_parent = nullptr; // the model's hidden holder for top-level nodes
    bool m_holder = false;
    int m_row = 0;
    std::vector<std::unique_ptr<ProjectNode>> m_children;
};

// Where a dragged node lands relative to the node it is dropped on.
enum class DropMode {
    AddChild,     // on an item: last child of the target
    AddSibling,   // beside an item: last sibling of the target
    InsertBefore, // on the expand button or indent: before the target
};

struct ProjectResult {
    bool ok = true;
    QString message; // Japanese, ready for a message box; names the file
    int line = 0;    // for a damaged file: the 1-based line at fault
};

// Refusals of the item commands; the widget shows the matching text of projectrules.h.
enum class DeleteOutcome { MovedToTrash, DeletedForGood, RefusedRoot, RefusedTrash, NoNode };
struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::NoNode;
    ProjectNode* select = nullptr; // the node to select afterwards
};

enum class DuplicateMode {
    ThisItem,  // the node alone, no children
    Structure, // the node and every folder below it, no files (except the node itself)
    All,       // the node and its whole subtree
};

// Called while a directory is read: files and folders read so far, and the path just
// read. Return false to stop; what was read until then is still added. The window may
// process its events here: should the parent node be removed meanwhile, nothing is added.
using AddProgress = std::function<bool(int added, const QString& path)>;
// Items added between two calls of AddProgress.
inline constexpr int AddProgressInterval = 256;

struct MissingItems {
    QList<ProjectNode*> nodes; // children before their parents
    QList<qint32> itemNos;     // the same, as item numbers
    int count() const { return int(nodes.size()); }
};

class ProjectModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        ItemNoRole,
        PathRole,
        ImageIndexRole,
        SelectedImageIndexRole,
    };

    // A new project: the root "プロジェクト" (item 0) and the trash "ごみ箱" (item 1).
    explicit ProjectModel(QObject* parent = nullptr);
    ~ProjectModel() override;

    // Reads a ".zpr" file into a new model. A damaged file gives no model and an error
    // naming the line; the file is left as it is. Captions and paths are decoded line by
    // line, so a file written in the system code page of `locale` (empty: this process's)
    // loads too.
    struct LoadResult {
        std::unique_ptr<ProjectModel> model;
        ProjectResult result;
    };
    static LoadResult load(const QString& fileName, const QString& locale = QString());
    // The same into this model: on failure nothing changes.
    ProjectResult loadFromFile(const QString& fileName, const QString& locale = QString());
    // Writes the whole file at once (temporary file and rename): a failed save leaves the
    // old file and this model's file name as they were.
    ProjectResult saveToFile(const QString& fileName);
    // "Save as": the project takes the file's name (ProjectName and the root's caption,
    // see adoptProjectFileName) and is written there. The new name holds only once the
    // whole file is written: a failed save leaves name, caption, file name, saved state
    // and any old file at that path as they were.
    ProjectResult saveAs(const QString& fileName);
    // The bytes saveToFile writes.
    QByteArray toBytes() const;

    void newProject(); // back to a new project's two nodes

    // ---- the project ------------------------------------------------------------
    ProjectNode* root() const;  // zunTreeRoot: top level, index 0
    ProjectNode* trash() const; // zunTreeTrash: top level, index 1
    int topLevelCount() const;
    ProjectNode* topLevel(int i) const;
    int nodeCount() const { return m_nodeCount; }

    const QString& projectFileName() const { return m_projectFileName; }
    const QString& projectName() const { return m_projectName; }
    void setProjectName(const QString& name) { m_projectName = name; }
    const QString& bookmarkFileName() const { return m_bookmarkFileName; }
    void setBookmarkFileName(const QString& projectFileName);
    // After "save as": ProjectName := the file's name without extension and the root's
    // caption := "プロジェクト - " + ProjectName.
    void adoptProjectFileName(const QString& projectFileName);
    void setRootCaption(const QString& caption);

    qint32 itemCounter() const { return m_itemCounter; }
    bool isProjectSaved() const { return m_projectSaved; }
    void setProjectSaved(bool saved);

    // ---- nodes and indexes --------------------------------------------------------
    static ProjectNode* nodeAt(const QModelIndex& index);
    QModelIndex indexOf(const ProjectNode* node) const;
    bool isRoot(const ProjectNode* node) const { return node && node == root(); }
    bool isTrash(const ProjectNode* node) const { return node && node == trash(); }
    // Each node before its children; the root's subtree, then the trash's.
    void forEachNode(const std::function<void(ProjectNode*)>& visit) const;

    // ---- adding -----------------------------------------------------------------
    // Whether groups and items may be added under `parent` (not the trash, not a file).
    bool canAddTo(const ProjectNode* parent) const;
    // Appends an item as the last child: caption = the path's last component, kind and
    // icon 1 for a file, 0 otherwise, a new item number. Null when canAddTo refuses.
    ProjectNode* addItem(ProjectNode* parent, const QString& path, bool isFile);
    ProjectNode* addGroup(ProjectNode* parent, const QString& name)
    {
        return addItem(parent, name, false);
    }
    // Adds each path that is an existing file, in order; returns the new nodes.
    QList<ProjectNode*> addFiles(ProjectNode* parent, const QStringList& paths);
    // Adds the directory's contents, recursively, in the order the file system lists
    // them (hidden entries too; a linked folder already being read is added but not
    // entered again). With `withFolder` the directory itself is added first and the
    // contents go below it. Returns the node the contents went under (null when refused).
    ProjectNode* addDirectory(ProjectNode* parent, const QString& dir, bool withFolder,
                              const AddProgress& progress = {});

    // The largest of ItemCounter and the item numbers of the leaves under the root
    // (the trash is not counted); stored into ItemCounter.
    qint32 maxItemNo();
    // Numbers the root's subtree 1, 2, 3 … in tree order (root and trash keep theirs).
    void resetItemNumbers();

    // ---- changing -----------------------------------------------------------------
    // Caption and path of an item (property dialog); the root and the trash refuse.
    bool setCaptionAndPath(ProjectNode* node, const QString& caption, const QString& path);

    // Sorts the children of `node` and, first, of each child with more than one child:
    // folders before files, then by caption; descending reverses the captions only.
    void sortChildren(ProjectNode* node, bool descending);

    // One place up or down among its siblings; false at the end or for root/trash.
    bool moveAmongSiblings(ProjectNode* node, bool up);

    // Drag and drop. Refused: moving the root or the trash, dropping on the trash or on
    // the node itself or anything below it, and a drop that would make a new top-level
    // node. A file target always takes the node before it.
    bool canMove(const ProjectNode* node, const ProjectNode* target, DropMode mode) const;
    bool move(ProjectNode* node, ProjectNode* target, DropMode mode);

    // Delete command: into the trash, or for good when the node's parent is the trash.
    DeleteResult deleteItem(ProjectNode* node);
    // Removes every child of the trash; false when it was empty already.
    bool emptyTrash();

    // Copies `node` (see DuplicateMode) as the last child of its parent; returns the
    // copy of `node`, null for the root, the trash or a node without parent.
    ProjectNode* duplicate(ProjectNode* node, DuplicateMode mode);

    // Items whose file (kind 1) or directory (kind 0) is gone, below and including
    // `node`; a group's path is its name, looked up relative to the current folder.
    MissingItems collectMissing(ProjectNode* node) const;
    // Removes the nodes found by collectMissing that have no children (a node with
    // children stays); returns how many went.
    int deleteMissing(ProjectNode* node, const MissingItems& missing);

    // ---- finding -------------------------------------------------------------------
    // The first node in tree order whose path is `path`; case-sensitive, "\" and "/"
    // count as the same separator.
    ProjectNode* findNodeByPath(const QString& path) const;
    // What a document learns from the project it belongs to: its item number and the
    // project's bookmark file; nothing (0, empty) when no node has that path.
    struct ItemLink {
        bool found = false;
        qint32 itemNo = 0;
        QString bookmarkFileName;
    };
    ItemLink findItemByPath(const QString& path) const;
    // Every node's path that contains `text` (case-sensitive), in tree order.
    QStringList collectPathsContaining(const QString& text) const;

    // ---- QAbstractItemModel ---------------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Drags start on every node but the root and the trash; the view's drop handler decides
    // through canMove()/move() (the model takes no mime data).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

signals:
    void projectSavedChanged(bool saved);

private:
    friend class Internal::ItemNumbers;
    friend struct Internal::ProjectBuilder;
    void takeForest(std::unique_ptr<ProjectNode> top, int nodeCount);
    void insertNodes(ProjectNode* parent, int row, std::vector<std::unique_ptr<ProjectNode>> nodes);
    std::unique_ptr<ProjectNode> takeNode(ProjectNode* node);
    void moveNodeTo(ProjectNode* node, ProjectNode* newParent, int row);
    void changed();

    std::unique_ptr<ProjectNode> m_top; // holds the top-level nodes; never shown
    int m_nodeCount = 0;
    QString m_projectFileName;
    QString m_projectName;
    QString m_bookmarkFileName;
    qint32 m_itemCounter = 0;
    bool m_projectSaved = true;
};

} // namespace Zun
