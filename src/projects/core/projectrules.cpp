/*
 * Turns project file names into bookmark files, project names and local paths, and makes the small
 * choices of the project commands from a ProjectModel and a selected ProjectNode: the menu state,
 * type-ahead, why a command is refused, and which files match a search. Each function reads the
 * model and changes nothing in it, so they can be called in any order.
 */
#include "projects/core/projectrules.h"

#include "projects/core/projectmodel.h"

#include <QFileInfo>

namespace Zun {

namespace {
qsizetype nameStart(const QString& path)
{
#ifdef Q_OS_WIN
    // lastIndexOf gives -1 when there is no separator, so a bare name starts at 0.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
#else
    return path.lastIndexOf(u'/') + 1;
#endif
}

// The file name without its last extension ("my.proj.zpr" -> "my.proj").
QString baseName(const QString& path)
{
    const QString name = path.mid(nameStart(path));
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name such as ".zpr" has its dot at 0 and gives an empty base.
    return dot < 0 ? name : name.left(dot);
}
} // namespace

QString bookmarkFileNameFor(const QString& projectFileName)
{
    // A name without folder stays without one, as it was given.
    return projectFileName.left(nameStart(projectFileName)) + baseName(projectFileName) + u'.' +
           QLatin1String(BookmarkFileSuffix);
}

QString projectNameFor(const QString& projectFileName)
{
    return baseName(projectFileName);
}

QString localPathOf(const QString& storedPath)
{
#ifdef Q_OS_WIN
    return storedPath;
#else
    QString p = storedPath;
    p.replace(u'\\', u'/');
    return p;
#endif
}

QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    // end stops at 1, so a path made only of separators gives an empty result: "/" leaves start at
    // 1. "a/b/" drops the trailing "/" and gives "b".
    while (end > 1 && (path[end - 1] == u'/' || path[end - 1] == u'\\'))
        --end;
    qsizetype start = end;
    while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\')
        --start;
    return path.mid(start, end - start);
}

bool isProjectFileName(const QString& fileName)
{
    return fileName.endsWith(u'.' + QLatin1String(ProjectFileSuffix), Qt::CaseInsensitive);
}

namespace {
// ASCII letters only, as names are compared everywhere else.
bool equalIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

bool isProjectNameOpen(const QString& projectFileName, const QStringList& openTabCaptions)
{
    const QString name = projectNameFor(projectFileName);
    for (const QString& caption : openTabCaptions)
        if (equalIgnoringAsciiCase(name, caption))
            return true;
    return false;
}

QStringList projectsToReopen(const QStringList& lastProjects, bool reopenProjects,
                             const std::function<bool(const QString&)>& exists)
{
    QStringList out;
    if (!reopenProjects)
        return out;
    // The limit counts entries, not opened files: an empty or missing first entry still uses up
    // one of the MaxOpenProjects places.
    for (qsizetype i = 0; i < std::min<qsizetype>(lastProjects.size(), MaxOpenProjects); ++i) {
        const QString& p = lastProjects[i];
        if (p.isEmpty())
            continue;
        // A caller can pass `exists` to decide without touching the disk.
        if (exists ? exists(p) : QFileInfo(p).isFile())
            out << p;
    }
    return out;
}

int projectCommandState(const ProjectModel* model, const ProjectNode* selected)
{
    // A model with no nodes counts as no project at all.
    if (!model || model->nodeCount() == 0)
        return 0;
    if (!selected)
        return 1;
    if (model->isRoot(selected))
        return selected->hasChildren() ? 3 : 2;
    if (model->isTrash(selected))
        return selected->hasChildren() ? 5 : 4;
    if (selected->kind() == qint32(NodeKind::Folder))
        return selected->hasChildren() ? 7 : 6;
    if (selected->kind() == qint32(NodeKind::File))
        return 8;
    // A node whose kind is neither folder nor file, such as a kind 2 node that is not the model's
    // trash, gets 0 like "no project".
    return 0;
}

ProjectNode* typeAheadTarget(const ProjectModel& model, ProjectNode* current, bool currentExpanded,
                             QChar key)
{
    const char16_t k = key.unicode();
    const bool alnum =
        (k >= u'0' && k <= u'9') || (k >= u'A' && k <= u'Z') || (k >= u'a' && k <= u'z');
    if (!alnum)
        return nullptr;
    const char16_t want = (k >= u'A' && k <= u'Z') ? char16_t(k + 32) : k;
    if (!current) {
        current = model.root();
        if (!current)
            return nullptr;
    }
    // The siblings searched, and where the search starts.
    const ProjectNode* list = nullptr;
    int start = 0;
    // A top-level node (the root or the trash) searches the root's children from the first.
    if (!current->parent()) {
        list = model.root();
    } else if (currentExpanded && current->hasChildren()) {
        list = current;
    } else {
        list = current->parent();
        // The search starts after the current node and wraps, so the current node is tried last.
        // Siblings "abc", "Apple", "b" with "abc" current and key 'a' give "Apple".
        start = current->row() + 1 < list->childCount() ? current->row() + 1 : 0;
    }
    const int n = list ? list->childCount() : 0;
    for (int step = 0; step < n; ++step) {
        ProjectNode* candidate = list->child((start + step) % n);
        const QString& c = candidate->caption();
        if (c.isEmpty())
            continue;
        char16_t first = c[0].unicode();
        if (first >= u'A' && first <= u'Z')
            first += 32;
        if (first == want)
            return candidate;
    }
    return nullptr;
}

const char* selectionRefusal(const ProjectModel* model, const ProjectNode* selected,
                             const char* trashMessage)
{
    if (!model || model->nodeCount() == 0)
        return MsgCreateProjectFirst;
    if (!selected)
        return MsgSelectFolder;
    if (trashMessage &&
        (model->isTrash(selected) || selected->caption() == QString::fromUtf8(TrashCaption)))
        return trashMessage;
    return nullptr;
}

QStringList filesContaining(const QList<const ProjectModel*>& projects, const QString& text)
{
    QStringList found;
    if (text.isEmpty())
        return found;
    for (const ProjectModel* model : projects)
        model->forEachNode([&](ProjectNode* n) {
            // forEachNode also walks the trash, so files in the trash match too; found.contains
            // keeps each path once across projects.
            if (n->isFile() && n->path().contains(text) && !found.contains(n->path()))
                found << n->path();
        });
    return found;
}

} // namespace Zun
