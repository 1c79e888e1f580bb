// Adding a directory tree. The nodes are built outside the model and handed to it in one
// insertion, so a view attached to the model sees one change, not tens of thousands.
#include "projects/core/projectmodel.h"
#include "projects/core/projectmodel_p.h"
#include "projects/core/projectrules.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace Zun {

using namespace Internal;

namespace {

class DirectoryReader {
public:
    explicit DirectoryReader(const AddProgress& progress) : m_progress(progress) {}

    // Reads `dir` (its canonical path `canonical`) into `parent`, whose level is `level`.
    void read(ProjectNode* parent, int level, const QString& dir, const QString& canonical)
    {
        m_entered.insert(canonical);
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (!m_stopped && it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString path = it.filePath();
            if (info.isDir()) {
                ProjectNode* node = add(parent, path, false);
                if (m_stopped)
                    break;
                // A folder at the deepest level the file keeps is listed without contents.
                if (level + 1 >= MaxProjectLevel)
                    continue;
                const QString canon = info.isSymLink() ? info.canonicalFilePath()
                                                       : canonical + u'/' + info.fileName();
                // A link back to a folder being read would never end.
                if (canon.isEmpty() || m_entered.contains(canon))
                    continue;
                read(node, level + 1, path, canon);
            } else {
                add(parent, path, info.exists());
            }
        }
        m_entered.remove(canonical);
    }

    ProjectNode* add(ProjectNode* parent, const QString& path, bool isFile)
    {
        const qint32 kind = isFile ? 1 : 0;
        ProjectNode* n = ProjectBuilder::append(
            parent, ProjectBuilder::makeNode(lastPathComponent(path), kind, kind, 0, path));
        ++m_added;
        if (m_progress && m_added % AddProgressInterval == 0 && !m_progress(m_added, path))
            m_stopped = true;
        return n;
    }

    int added() const { return m_added; }

private:
    const AddProgress& m_progress;
    QSet<QString> m_entered;
    int m_added = 0;
    bool m_stopped = false;
};

QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

} // namespace

ProjectNode* ProjectModel::addDirectory(ProjectNode* parent, const QString& dir, bool withFolder,
                                        const AddProgress& progress)
{
    if (!canAddTo(parent))
        return nullptr;
    const QString path = withoutTrailingSeparator(dir);
    const QFileInfo info(path);
    // The window repaints from the progress callback, so the project may change while
    // the directory is read: the parent is followed by a persistent index, and item
    // numbers are handed out only once the reading is done.
    const QPersistentModelIndex parentIndex(indexOf(parent));
    DirectoryReader reader(progress);

    // The contents are read below a detached holder and moved into the model at once.
    std::unique_ptr<ProjectNode> holder = ProjectBuilder::makeHolder();
    ProjectNode* under = holder.get();
    int contentsLevel = parent->level() + 1;
    if (withFolder) {
        under = reader.add(holder.get(), path, false);
        ++contentsLevel;
    }
    if (contentsLevel <= MaxProjectLevel && info.isDir()) {
        QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty())
            canonical = info.absoluteFilePath();
        reader.read(under, contentsLevel - 1, path, canonical);
    }

    if (!parentIndex.isValid() || nodeAt(parentIndex) != parent || !canAddTo(parent))
        return nullptr; // the parent went away, or into the trash, meanwhile
    int height = 0;
    for (const auto& n : holder->m_children)
        height = std::max(height, ProjectBuilder::height(n.get()));
    if (parent->level() + 1 + height > MaxProjectLevel)
        return nullptr; // moved deeper meanwhile
    ItemNumbers numbers(*this);
    std::vector<std::unique_ptr<ProjectNode>> nodes;
    nodes.reserve(size_t(holder->childCount()));
    for (auto& n : holder->m_children) {
        std::vector<ProjectNode*> stack{n.get()};
        while (!stack.empty()) {
            ProjectNode* x = stack.back();
            stack.pop_back();
            x->m_data.ItemNo = numbers.next();
            for (auto it = x->m_children.rbegin(); it != x->m_children.rend(); ++it)
                stack.push_back(it->get());
        }
        nodes.push_back(std::move(n));
    }
    ProjectNode* target = withFolder ? nodes.front().get() : parent;
    insertNodes(parent, parent->childCount(), std::move(nodes));
    if (reader.added() > 0)
        changed();
    return target;
}

} // namespace Zun
