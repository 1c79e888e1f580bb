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
    DirectoryReader(ItemNumbers& numbers, const AddProgress& progress)
        : m_numbers(numbers), m_progress(progress)
    {
    }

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
                const QString canon =
                    info.isSymLink() ? info.canonicalFilePath() : canonical + u'/' + info.fileName();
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
            parent,
            ProjectBuilder::makeNode(lastPathComponent(path), kind, kind, m_numbers.next(), path));
        ++m_added;
        if (m_progress && m_added % AddProgressInterval == 0 && !m_progress(m_added, path))
            m_stopped = true;
        return n;
    }

    int added() const { return m_added; }

private:
    ItemNumbers& m_numbers;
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
    ItemNumbers numbers(*this);
    DirectoryReader reader(numbers, progress);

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

    ProjectNode* target = withFolder ? nullptr : parent;
    std::vector<std::unique_ptr<ProjectNode>> nodes;
    nodes.reserve(size_t(holder->childCount()));
    for (int i = 0; i < holder->childCount(); ++i)
        nodes.push_back(std::move(holder->m_children[size_t(i)]));
    if (withFolder)
        target = nodes.front().get();
    insertNodes(parent, parent->childCount(), std::move(nodes));
    if (reader.added() > 0)
        changed();
    return target;
}

} // namespace Zun
