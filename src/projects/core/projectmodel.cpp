/*
 * Holds a project as a tree of ProjectNode objects under an invisible holder node whose first
 * child is the root and second the trash, and exposes it to views as a one-column
 * QAbstractItemModel whose indexes carry the node pointer. Structural edits go through
 * insertNodes, takeNode and moveNodeTo, which wrap each change in the model's begin/end signals
 * and keep every node's m_row and the total m_nodeCount in step. New item numbers come from
 * m_itemCounter, handed out through ItemNumbers. Each public edit ends with changed(), which marks
 * the project unsaved and signals that once.
 */
#include "projects/core/projectmodel.h"

#include "projects/core/projectmodel_p.h"
#include "projects/core/projectrules.h"

#include <QCollator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>

namespace Zun {

// ---- ProjectNode -------------------------------------------------------------------

ProjectNode* ProjectNode::parent() const
{
    // Top-level nodes have the holder as m_parent, so the root and the trash report no parent.
    return m_parent && !m_parent->m_holder ? m_parent : nullptr;
}

int ProjectNode::level() const
{
    // Counts visible ancestors only: the root and trash are level 0, a child of the root is level
    // 1.
    int n = 0;
    for (const ProjectNode* p = parent(); p; p = p->parent())
        ++n;
    return n;
}

bool ProjectNode::contains(const ProjectNode* other) const
{
    // Walks up through m_parent, holder included; a node counts as containing itself.
    for (const ProjectNode* p = other; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

namespace Internal {

std::unique_ptr<ProjectNode> ProjectBuilder::makeNode(const QString& caption, qint32 kind,
                                                      qint32 selectedImage, qint32 itemNo,
                                                      const QString& path)
{
    auto n = std::make_unique<ProjectNode>();
    n->m_caption = caption;
    n->m_data = {itemNo, kind, path};
    n->m_selectedImageIndex = selectedImage;
    return n;
}

ProjectNode* ProjectBuilder::append(ProjectNode* parent, std::unique_ptr<ProjectNode> node)
{
    // Sets the row to the current child count and emits no model signals, so it is only for trees
    // not yet shown by the model, such as a new forest or a copy being built.
    node->m_parent = parent;
    node->m_row = int(parent->m_children.size());
    parent->m_children.push_back(std::move(node));
    return parent->m_children.back().get();
}

std::unique_ptr<ProjectNode> ProjectBuilder::makeHolder()
{
    auto h = std::make_unique<ProjectNode>();
    // The holder gets an invalid index and is skipped by parent(), which keeps it out of the
    // views.
    h->m_holder = true;
    return h;
}

int ProjectBuilder::height(const ProjectNode* node)
{
    // A leaf has height 0; a node whose deepest descendant is a grandchild has height 2.
    int h = 0;
    for (const auto& c : node->m_children)
        h = std::max(h, height(c.get()) + 1);
    return h;
}

int ProjectBuilder::size(const ProjectNode* node)
{
    // Counts the node itself plus all its descendants, as m_nodeCount does.
    int n = 1;
    for (const auto& c : node->m_children)
        n += size(c.get());
    return n;
}

} // namespace Internal

using Internal::ProjectBuilder;

namespace {

void renumber(int from, std::vector<std::unique_ptr<ProjectNode>>& children)
{
    // After an insert or erase at `from`, every later sibling has shifted; without this indexOf
    // would hand out stale rows.
    for (size_t i = size_t(from); i < children.size(); ++i)
        ProjectBuilder::setRow(children[i].get(), int(i));
}

void preorder(ProjectNode* node, const std::function<void(ProjectNode*)>& visit)
{
    // Visits a node before its children, children in row order.
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        preorder(node->child(i), visit);
}

bool sameSeparator(QChar a, QChar b)
{
    // Slash and backslash count as the same separator in either order.
    return (a == u'/' || a == u'\\') && (b == u'/' || b == u'\\');
}

bool samePath(const QString& a, const QString& b)
{
    // Otherwise the comparison is exact, case included: "a/b" matches "a\\b" but not "A/b".
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !sameSeparator(a[i], b[i]))
            return false;
    return true;
}

// Captions compare by character code while both sides are ASCII; from the first
// difference that is not, the locale's collation decides, and the code once more when
// it finds them equal.
int compareCaptions(const QString& a, const QString& b, const QCollator& collator)
{
    // Example: "abc" and "abd" differ at an ASCII pair, giving -1 by code; "ab" and "abc" share
    // their prefix and fall through to the length test, so the shorter sorts first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x < 0x80 && y < 0x80)
            return x < y ? -1 : 1;
        // The collator sees only the tails from the first difference; the shared prefix cannot
        // change its answer.
        const int c = collator.compare(QStringView(a).mid(i), QStringView(b).mid(i));
        if (c != 0)
            return c;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// ---- ProjectModel: the project ---------------------------------------------------------

ProjectModel::ProjectModel(QObject* parent) : QAbstractItemModel(parent)
{
    // m_top is never null, since topLevelCount, index and rowCount dereference it.
    m_top = ProjectBuilder::makeHolder();
    newProject();
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::newProject()
{
    // The new forest is the root (kind 0, icon 0, item 0) and the trash (kind 2, icon 2, item 1),
    // leaving the counter at 1 and the node count at 2.
    auto top = ProjectBuilder::makeHolder();
    m_itemCounter = 0;
    ProjectBuilder::append(top.get(), ProjectBuilder::makeNode(QString::fromUtf8(RootCaption), 0, 0,
                                                               m_itemCounter, {}));
    ++m_itemCounter;
    ProjectBuilder::append(top.get(), ProjectBuilder::makeNode(QString::fromUtf8(TrashCaption), 2,
                                                               2, m_itemCounter, {}));
    takeForest(std::move(top), 2);
    m_projectFileName.clear();
    m_projectName.clear();
    m_bookmarkFileName.clear();
    setProjectSaved(true);
}

void ProjectModel::takeForest(std::unique_ptr<ProjectNode> top, int nodeCount)
{
    // The reset brackets the swap so attached views drop every index into the old tree, which is
    // destroyed by the assignment; nodeCount is taken as given.
    beginResetModel();
    m_top = std::move(top);
    m_nodeCount = nodeCount;
    endResetModel();
}

ProjectNode* ProjectModel::root() const
{
    // Root and trash are known only by position among the top-level nodes.
    return topLevelCount() > 0 ? topLevel(0) : nullptr;
}

ProjectNode* ProjectModel::trash() const
{
    return topLevelCount() > 1 ? topLevel(1) : nullptr;
}

int ProjectModel::topLevelCount() const
{
    return m_top->childCount();
}

ProjectNode* ProjectModel::topLevel(int i) const
{
    return m_top->child(i);
}

void ProjectModel::setBookmarkFileName(const QString& projectFileName)
{
    m_bookmarkFileName = bookmarkFileNameFor(projectFileName);
}

void ProjectModel::adoptProjectFileName(const QString& projectFileName)
{
    m_projectName = projectNameFor(projectFileName);
    // The caption is RootCaptionPrefix followed by the project name; setRootCaption signals only
    // when it differs.
    setRootCaption(QString::fromUtf8(RootCaptionPrefix) + m_projectName);
}

void ProjectModel::setRootCaption(const QString& caption)
{
    ProjectNode* r = root();
    if (!r || r->m_caption == caption)
        return;
    r->m_caption = caption;
    const QModelIndex i = indexOf(r);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void ProjectModel::setProjectSaved(bool saved)
{
    // Signals only on a real change, so callers wanting the signal unconditionally must flip the
    // flag first.
    if (m_projectSaved == saved)
        return;
    m_projectSaved = saved;
    emit projectSavedChanged(saved);
}

void ProjectModel::changed()
{
    setProjectSaved(false);
}

// ---- nodes and indexes -----------------------------------------------------------------

ProjectNode* ProjectModel::nodeAt(const QModelIndex& index)
{
    // The internal pointer is always the node, set by createIndex in index, indexOf and
    // sortChildren.
    return index.isValid() ? static_cast<ProjectNode*>(index.internalPointer()) : nullptr;
}

QModelIndex ProjectModel::indexOf(const ProjectNode* node) const
{
    // The holder stands for the model's invisible top, so top-level nodes get an invalid parent
    // index.
    if (!node || node->m_holder)
        return {};
    return createIndex(node->m_row, 0, const_cast<ProjectNode*>(node));
}

void ProjectModel::forEachNode(const std::function<void(ProjectNode*)>& visit) const
{
    for (int i = 0; i < topLevelCount(); ++i)
        preorder(topLevel(i), visit);
}

// ---- structural changes, each with the model's signals -----------------------------

void ProjectModel::insertNodes(ProjectNode* parent, int row,
                               std::vector<std::unique_ptr<ProjectNode>> nodes)
{
    // Precondition: row lies in 0..childCount and each node heads a detached tree; whole subtrees
    // are counted into m_nodeCount.
    if (nodes.empty())
        return;
    int added = 0;
    for (const auto& n : nodes)
        added += ProjectBuilder::size(n.get());
    // Announces one contiguous block: inserting three nodes at row 2 announces rows 2 to 4.
    beginInsertRows(indexOf(parent), row, row + int(nodes.size()) - 1);
    for (auto& n : nodes)
        ProjectBuilder::setParent(n.get(), parent);
    auto& children = parent->m_children;
    children.insert(children.begin() + row, std::make_move_iterator(nodes.begin()),
                    std::make_move_iterator(nodes.end()));
    renumber(row, children);
    m_nodeCount += added;
    endInsertRows();
}

std::unique_ptr<ProjectNode> ProjectModel::takeNode(ProjectNode* node)
{
    // The node must be in the tree; the caller receives ownership, and dropping the result
    // destroys the subtree.
    ProjectNode* parent = node->m_parent;
    const int row = node->m_row;
    beginRemoveRows(indexOf(parent), row, row);
    auto& children = parent->m_children;
    std::unique_ptr<ProjectNode> taken = std::move(children[size_t(row)]);
    children.erase(children.begin() + row);
    renumber(row, children);
    taken->m_parent = nullptr;
    m_nodeCount -= ProjectBuilder::size(taken.get());
    endRemoveRows();
    return taken;
}

void ProjectModel::moveNodeTo(ProjectNode* node, ProjectNode* newParent, int row)
{
    ProjectNode* oldParent = node->m_parent;
    const int oldRow = node->m_row;
    // row is counted among the new parent's children before the removal, as beginMoveRows expects;
    // a move to its own row or the next one changes nothing and is left out.
    if (oldParent == newParent && (row == oldRow || row == oldRow + 1))
        return;
    // beginMoveRows refuses moves such as one into the node's own subtree; the tree is then left
    // untouched.
    if (!beginMoveRows(indexOf(oldParent), oldRow, oldRow, indexOf(newParent), row))
        return;
    auto& from = oldParent->m_children;
    std::unique_ptr<ProjectNode> taken = std::move(from[size_t(oldRow)]);
    from.erase(from.begin() + oldRow);
    renumber(oldRow, from);
    // Example: children A B C D E, moving B from row 1 to row 4: after the erase, row 4 becomes 3,
    // giving A C D B E, B just before E.
    if (oldParent == newParent && row > oldRow)
        --row;
    taken->m_parent = newParent;
    auto& to = newParent->m_children;
    to.insert(to.begin() + row, std::move(taken));
    renumber(row, to);
    endMoveRows();
}

// ---- item numbers ---------------------------------------------------------------------

qint32 ProjectModel::maxItemNo()
{
    // Starts from the counter, so the counter never goes down; only leaves under the root are
    // read, and the trash is not walked.
    qint32 m = m_itemCounter;
    if (ProjectNode* r = root()) {
        std::vector<const ProjectNode*> stack{r};
        while (!stack.empty()) {
            const ProjectNode* n = stack.back();
            stack.pop_back();
            if (n->hasChildren()) {
                for (const auto& c : n->m_children)
                    stack.push_back(c.get());
            } else {
                m = std::max(m, n->m_data.ItemNo);
            }
        }
    }
    m_itemCounter = m;
    return m;
}

namespace Internal {

ItemNumbers::ItemNumbers(ProjectModel& model) : m_model(model) {}

qint32 ItemNumbers::next()
{
    // One walk for a whole batch: after the first number, ItemCounter is above every
    // leaf number, so each further walk would give ItemCounter itself.
    qint32& counter = m_model.m_itemCounter;
    // The walk is done once per ItemNumbers object, so one object serves one batch of additions.
    if (!m_started) {
        m_started = true;
        // With only two nodes in all the counter restarts at 1, making the first number handed out
        // 2 whatever a loaded file left behind.
        if (m_model.m_nodeCount == 2)
            counter = 1;
        m_model.maxItemNo();
    }
    // Saturates at the largest qint32: at the limit numbers repeat instead of wrapping negative.
    if (counter < std::numeric_limits<qint32>::max())
        ++counter;
    return counter;
}

} // namespace Internal

using Internal::ItemNumbers;

void ProjectModel::resetItemNumbers()
{
    // The root keeps its own number; its descendants get 1, 2, 3 in tree order, e.g. folder F with
    // child a, then G: F=1, a=2, G=3. The trash is left as it is.
    m_itemCounter = 0;
    if (ProjectNode* r = root()) {
        for (int i = 0; i < r->childCount(); ++i)
            preorder(r->child(i), [this](ProjectNode* n) { n->m_data.ItemNo = ++m_itemCounter; });
        // One notice per group of siblings that was renumbered.
        preorder(r, [this](ProjectNode* n) {
            if (n->hasChildren())
                emit dataChanged(indexOf(n->child(0)), indexOf(n->child(n->childCount() - 1)),
                                 {ItemNoRole});
        });
    }
    changed();
}

// ---- adding -------------------------------------------------------------------------------

bool ProjectModel::canAddTo(const ProjectNode* parent) const
{
    // Adds go only under a folder-type node outside the holder and the trash itself, and only
    // while the new child's level stays within MaxProjectLevel.
    return parent && !parent->m_holder && parent != trash() && !parent->isFile() &&
           parent->level() < MaxProjectLevel;
}

ProjectNode* ProjectModel::addItem(ProjectNode* parent, const QString& path, bool isFile)
{
    if (!canAddTo(parent))
        return nullptr;
    ItemNumbers numbers(*this);
    // The selected icon index follows the kind: 1 for a file, 0 for a folder.
    const qint32 kind = isFile ? 1 : 0;
    std::vector<std::unique_ptr<ProjectNode>> one;
    one.push_back(
        ProjectBuilder::makeNode(lastPathComponent(path), kind, kind, numbers.next(), path));
    ProjectNode* node = one.front().get();
    insertNodes(parent, parent->childCount(), std::move(one));
    changed();
    return node;
}

QList<ProjectNode*> ProjectModel::addFiles(ProjectNode* parent, const QStringList& paths)
{
    QList<ProjectNode*> added;
    if (!canAddTo(parent))
        return added;
    ItemNumbers numbers(*this);
    std::vector<std::unique_ptr<ProjectNode>> nodes;
    for (const QString& p : paths) {
        // Paths that are not existing files are skipped without a message and use up no item
        // number.
        if (!QFileInfo(localPathOf(p)).isFile())
            continue;
        nodes.push_back(ProjectBuilder::makeNode(lastPathComponent(p), 1, 1, numbers.next(), p));
        added << nodes.back().get();
    }
    // With nothing kept nothing is inserted and the project stays saved; the returned list is then
    // empty.
    if (!nodes.empty()) {
        insertNodes(parent, parent->childCount(), std::move(nodes));
        changed();
    }
    return added;
}

// ---- changing ---------------------------------------------------------------------------------

bool ProjectModel::setCaptionAndPath(ProjectNode* node, const QString& caption, const QString& path)
{
    // parent() is null for the root and the trash, so neither can be changed here.
    if (!node || node->m_holder || node->parent() == nullptr)
        return false;
    node->m_caption = caption;
    node->m_data.Path = path;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole, PathRole});
    changed();
    return true;
}

void ProjectModel::sortChildren(ProjectNode* node, bool descending)
{
    if (!node || node->childCount() <= 1)
        return;
    // A layout change rather than removals and inserts: persistent indexes are saved as node
    // pointers and rebuilt with the new rows afterwards.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<ProjectNode*> held;
    held.reserve(before.size());
    for (const QModelIndex& i : before)
        held << nodeAt(i);

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Non-file nodes always come before files; descending reverses only the caption order, and
    // stable_sort keeps equal captions in their former order.
    const auto less = [&](const std::unique_ptr<ProjectNode>& a,
                          const std::unique_ptr<ProjectNode>& b) {
        const bool fileA = a->isFile();
        const bool fileB = b->isFile();
        if (fileA != fileB)
            return !fileA;
        const int c = compareCaptions(a->m_caption, b->m_caption, collator);
        return descending ? c > 0 : c < 0;
    };
    const std::function<void(ProjectNode*)> sortNode = [&](ProjectNode* n) {
        for (const auto& c : n->m_children)
            if (c->childCount() > 1)
                sortNode(c.get());
        std::stable_sort(n->m_children.begin(), n->m_children.end(), less);
        renumber(0, n->m_children);
    };
    sortNode(node);

    QModelIndexList after;
    after.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i)
        after << (held[i] ? createIndex(held[i]->m_row, before[i].column(), held[i])
                          : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    changed();
}

bool ProjectModel::moveAmongSiblings(ProjectNode* node, bool up)
{
    if (!node || node->m_holder || isRoot(node) || isTrash(node))
        return false;
    ProjectNode* parent = node->m_parent;
    const int row = node->m_row;
    // The first row cannot go up and the last cannot go down.
    if (up ? row == 0 : row + 1 >= parent->childCount())
        return false;
    // Moving down passes row + 2 because moveNodeTo counts rows before the removal: from row 1 the
    // target 3 becomes row 2.
    moveNodeTo(node, parent, up ? row - 1 : row + 2);
    changed();
    return true;
}

namespace {
struct Landing {
    ProjectNode* parent = nullptr;
    int row = 0;
};
} // namespace

bool ProjectModel::canMove(const ProjectNode* node, const ProjectNode* target, DropMode mode) const
{
    if (!node || !target || node->m_holder || target->m_holder)
        return false;
    if (isRoot(node) || isTrash(node) || isTrash(target))
        return false;
    // contains includes the node itself, so dropping a node onto itself or into its own subtree is
    // refused.
    if (node->contains(target))
        return false;
    // A file target cannot take children, so any drop on it inserts before it.
    if (target->kind() == qint32(NodeKind::File))
        mode = DropMode::InsertBefore;
    else if (target->kind() != qint32(NodeKind::Folder))
        return false;
    const ProjectNode* newParent = mode == DropMode::AddChild ? target : target->parent();
    if (!newParent) // would become a top-level node beside the root and the trash
        return false;
    // The node's new level is newParent's level plus one, and its deepest descendant lies height
    // levels further down; both must stay within MaxProjectLevel.
    return newParent->level() + 1 + ProjectBuilder::height(node) <= MaxProjectLevel;
}

bool ProjectModel::move(ProjectNode* node, ProjectNode* target, DropMode mode)
{
    if (!canMove(node, target, mode))
        return false;
    // canMove changed only its own copy of mode, so the file rule is applied again here.
    if (target->isFile())
        mode = DropMode::InsertBefore;
    switch (mode) {
    case DropMode::AddChild:
        moveNodeTo(node, target, target->childCount());
        break;
    case DropMode::AddSibling:
        // AddSibling appends at the end of the target's siblings; canMove has already refused
        // top-level targets.
        moveNodeTo(node, target->m_parent, target->m_parent->childCount());
        break;
    case DropMode::InsertBefore:
        // moveNodeTo adjusts this row when the node sits earlier under the same parent.
        moveNodeTo(node, target->m_parent, target->m_row);
        break;
    }
    changed();
    return true;
}

DeleteResult ProjectModel::deleteItem(ProjectNode* node)
{
    DeleteResult r;
    if (!node || node->m_holder)
        return r;
    if (isRoot(node)) {
        r.outcome = DeleteOutcome::RefusedRoot;
        return r;
    }
    if (isTrash(node)) {
        r.outcome = DeleteOutcome::RefusedTrash;
        return r;
    }
    ProjectNode* parent = node->m_parent;
    const int row = node->m_row;
    // Direct children of the trash are destroyed; every other node is moved to the end of the
    // trash.
    if (parent == trash()) {
        takeNode(node);
        r.outcome = DeleteOutcome::DeletedForGood;
    } else {
        moveNodeTo(node, trash(), trash()->childCount());
        r.outcome = DeleteOutcome::MovedToTrash;
    }
    // Selects the sibling now at the deleted row, or the last one when the node was last: deleting
    // row 2 of rows 0 to 2 selects row 1; with no siblings left the parent is selected, unless it
    // is the holder.
    if (parent->hasChildren())
        r.select = parent->child(std::min(row, parent->childCount() - 1));
    else if (!parent->m_holder)
        r.select = parent;
    changed();
    return r;
}

bool ProjectModel::emptyTrash()
{
    ProjectNode* t = trash();
    if (!t || !t->hasChildren())
        return false;
    // All of the trash's children are announced as one removed range.
    beginRemoveRows(indexOf(t), 0, t->childCount() - 1);
    int removed = 0;
    // Last to first, as the user sees them go.
    while (!t->m_children.empty()) {
        removed += ProjectBuilder::size(t->m_children.back().get());
        t->m_children.pop_back();
    }
    m_nodeCount -= removed;
    endRemoveRows();
    changed();
    return true;
}

ProjectNode* ProjectModel::duplicate(ProjectNode* node, DuplicateMode mode)
{
    // Top-level nodes and the trash cannot be duplicated.
    if (!node || node->m_holder || !node->parent() || isTrash(node))
        return nullptr;
    ItemNumbers numbers(*this);
    // Copies are made in tree order, so that each finds the copy of its source's parent.
    QHash<const ProjectNode*, ProjectNode*> copies;
    std::unique_ptr<ProjectNode> top;
    const std::function<void(const ProjectNode*)> copy = [&](const ProjectNode* src) {
        const bool first = src == node;
        // Structure mode leaves out every file below the node but still copies the node itself
        // when it is a file; ThisItem copies the node alone.
        if (!first && mode == DuplicateMode::Structure && src->isFile())
            return;
        const qint32 kind = src->kind();
        // Each copy gets a fresh item number from the same batch and keeps the source's caption,
        // kind and path.
        auto c = ProjectBuilder::makeNode(src->m_caption, kind, kind == 1 ? 1 : 0, numbers.next(),
                                          src->m_data.Path);
        ProjectNode* made = c.get();
        if (first)
            top = std::move(c);
        else
            ProjectBuilder::append(copies.value(src->m_parent), std::move(c));
        copies.insert(src, made);
        if (mode != DuplicateMode::ThisItem)
            for (const auto& child : src->m_children)
                copy(child.get());
    };
    copy(node);
    ProjectNode* made = top.get();
    ProjectNode* parent = node->m_parent;
    std::vector<std::unique_ptr<ProjectNode>> one;
    one.push_back(std::move(top));
    // The copy goes to the end of its source's siblings.
    insertNodes(parent, parent->childCount(), std::move(one));
    changed();
    return made;
}

MissingItems ProjectModel::collectMissing(ProjectNode* node) const
{
    MissingItems missing;
    if (!node || node->m_holder)
        return missing;
    // Children are checked before their parent; nodes without a path and nodes of other kinds are
    // never reported.
    const std::function<void(ProjectNode*)> visit = [&](ProjectNode* n) {
        for (const auto& c : n->m_children)
            visit(c.get());
        if (n->m_data.Path.isEmpty())
            return;
        const QFileInfo info(localPathOf(n->m_data.Path));
        const bool gone = (n->kind() == qint32(NodeKind::Folder) && !info.isDir()) ||
                          (n->kind() == qint32(NodeKind::File) && !info.isFile());
        if (gone) {
            missing.nodes << n;
            missing.itemNos << n->m_data.ItemNo;
        }
    };
    visit(node);
    return missing;
}

int ProjectModel::deleteMissing(ProjectNode* node, const MissingItems& missing)
{
    // By node rather than by item number: numbers can repeat (copies of a loaded file,
    // items in the trash), and an item whose file exists must never go with another.
    const QSet<const ProjectNode*> gone(missing.nodes.cbegin(), missing.nodes.cend());
    int removed = 0;
    const std::function<void(ProjectNode*)> visit = [&](ProjectNode* n) {
        // A node with children is never removed itself; its children are visited last to first so
        // each takeNode shifts only rows already visited.
        if (n->hasChildren()) {
            for (int i = n->childCount() - 1; i >= 0; --i)
                visit(n->child(i));
            return;
        }
        if (gone.contains(n) && n->parent() && !isRoot(n) && !isTrash(n)) {
            takeNode(n);
            ++removed;
        }
    };
    if (node && !node->m_holder)
        visit(node);
    if (removed > 0)
        changed();
    return removed;
}

// ---- finding ------------------------------------------------------------------------------

ProjectNode* ProjectModel::findNodeByPath(const QString& path) const
{
    ProjectNode* found = nullptr;
    // Searches the root's tree first, then the trash's, and returns the first match in tree order.
    for (int i = 0; i < topLevelCount() && !found; ++i) {
        std::vector<ProjectNode*> stack{topLevel(i)};
        while (!stack.empty()) {
            ProjectNode* n = stack.back();
            stack.pop_back();
            if (samePath(n->m_data.Path, path)) {
                found = n;
                break;
            }
            // Children are pushed in reverse so they pop in row order.
            for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    return found;
}

ProjectModel::ItemLink ProjectModel::findItemByPath(const QString& path) const
{
    const ProjectNode* n = findNodeByPath(path);
    if (!n)
        return {};
    // The link carries the item number together with the bookmark file name of the current
    // project.
    return {true, n->itemNo(), m_bookmarkFileName};
}

QStringList ProjectModel::collectPathsContaining(const QString& text) const
{
    QStringList out;
    // An empty text finds nothing; otherwise the match is case-sensitive, covers the trash too,
    // and may list a path more than once.
    if (text.isEmpty())
        return out;
    forEachNode([&](ProjectNode* n) {
        if (n->m_data.Path.contains(text))
            out << n->m_data.Path;
    });
    return out;
}

// ---- QAbstractItemModel ------------------------------------------------------------------------

QModelIndex ProjectModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent stands for the holder, whose rows are the root and the trash.
    const ProjectNode* p = parent.isValid() ? nodeAt(parent) : m_top.get();
    if (row >= p->childCount())
        return {};
    return createIndex(row, 0, p->child(row));
}

QModelIndex ProjectModel::parent(const QModelIndex& child) const
{
    const ProjectNode* n = nodeAt(child);
    // For top-level nodes m_parent is the holder, whose index is invalid.
    return n ? indexOf(n->m_parent) : QModelIndex();
}

int ProjectModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const ProjectNode* p = parent.isValid() ? nodeAt(parent) : m_top.get();
    return p->childCount();
}

int ProjectModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool ProjectModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant ProjectModel::data(const QModelIndex& index, int role) const
{
    const ProjectNode* n = nodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->m_caption;
    case PathRole:
        return n->m_data.Path;
    case KindRole:
        return n->m_data.Kind;
    case ItemNoRole:
        return n->m_data.ItemNo;
    case ImageIndexRole:
        return n->imageIndex();
    case SelectedImageIndexRole:
        return n->m_selectedImageIndex;
    default:
        return {};
    }
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex& index) const
{
    const ProjectNode* n = nodeAt(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only nodes below the top level can be dragged; the root and trash cannot.
    if (n->parent())
        f |= Qt::ItemIsDragEnabled;
    // Drops are offered on folders and files, never on the trash itself.
    if (!isTrash(n) && (n->kind() == qint32(NodeKind::Folder) || n->isFile()))
        f |= Qt::ItemIsDropEnabled;
    return f;
}

} // namespace Zun
