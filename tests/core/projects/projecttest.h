#pragma once
// Helpers shared by the project tests: a readable dump of a tree and fixture access.
#include "projects/core/projectmodel.h"
#include "zuntest.h"

#include <QFile>

namespace ProjectTest {

// One line per node: two blanks per level, then "caption|kind|selected icon|path|item".
inline QStringList dump(const Zun::ProjectModel& model)
{
    QStringList out;
    model.forEachNode([&out](Zun::ProjectNode* n) {
        out << QString(n->level() * 2, u' ') + QStringLiteral("%1|%2|%3|%4|%5")
                                                   .arg(n->caption())
                                                   .arg(n->kind())
                                                   .arg(n->selectedImageIndex())
                                                   .arg(n->path())
                                                   .arg(n->itemNo());
    });
    return out;
}

// Captions only, indented: the shape of a tree.
inline QStringList shape(const Zun::ProjectModel& model)
{
    QStringList out;
    model.forEachNode(
        [&out](Zun::ProjectNode* n) { out << QString(n->level() * 2, u' ') + n->caption(); });
    return out;
}

inline QString fixture(const QString& name)
{
    return ZunTest::dataDir() + QStringLiteral("/projects/") + name;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first node in tree order with that caption.
inline Zun::ProjectNode* byCaption(const Zun::ProjectModel& model, const QString& caption)
{
    Zun::ProjectNode* found = nullptr;
    model.forEachNode([&](Zun::ProjectNode* n) {
        if (!found && n->caption() == caption)
            found = n;
    });
    return found;
}

} // namespace ProjectTest
