// The project tree's commands: adding, moving and the drops it refuses, deleting to the
// trash, duplicating, tidying, sorting, finding, and the model a tree view reads.
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "projecttest.h"
#include "zuntest.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

using namespace Zun;
using namespace ProjectTest;

namespace {

// root
//   g1 (group)
//     f1
//     g2 (group)
//       f2
//   f3
// trash
//   t1
struct Tree {
    // Builds the shared fixture through the model's own commands. The item numbers follow the
    // order of the calls: g1 is 2, f1 is 3, g2 is 4, f2 is 5, f3 is 6 and t1 is 7. Deleting t1
    // moves it into the trash rather than freeing it. The final setProjectSaved(true) clears the
    // unsaved flag, so each test can check whether its own command set it again.
    Tree()
    {
        g1 = model.addGroup(model.root(), QStringLiteral("g1"));
        f1 = model.addItem(g1, QStringLiteral("/p/f1"), true);
        g2 = model.addGroup(g1, QStringLiteral("g2"));
        f2 = model.addItem(g2, QStringLiteral("/p/f2"), true);
        f3 = model.addItem(model.root(), QStringLiteral("/p/f3"), true);
        t1 = model.addItem(model.root(), QStringLiteral("/p/t1"), true);
        model.deleteItem(t1);
        model.setProjectSaved(true);
    }
    // Resolves the names used in data rows: "root" and "trash" map to the two fixed nodes, and any
    // other name is looked up by caption.
    ProjectNode* node(const QString& name) const
    {
        if (name == u"root")
            return model.root();
        if (name == u"trash")
            return model.trash();
        return byCaption(model, name);
    }
    ProjectModel model;
    // Declared after the model so it watches that model for the whole life of the fixture, failing
    // the test on any inconsistent row signal or index sent during a command.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    ProjectNode *g1, *f1, *g2, *f2, *f3, *t1;
};

// Gathers item numbers in forEachNode order, which the resetItemNumbers test shows to be the
// root's subtree first, then the trash and its contents.
QList<qint32> itemNumbers(const ProjectModel& m)
{
    QList<qint32> out;
    m.forEachNode([&out](ProjectNode* n) { out << n->itemNo(); });
    return out;
}

// Creates or overwrites a one-byte file, used only so the path exists on disk.
bool touch(const QString& path)
{
    return writeAll(path, "x");
}

} // namespace

// Registers the enums so they can be QTest data columns and be read back by ZUN_DATA.
Q_DECLARE_METATYPE(Zun::DropMode)
Q_DECLARE_METATYPE(Zun::DuplicateMode)

class TestProjectModel : public QObject {
    Q_OBJECT

private slots:
    // A new model holds only the root (number 0) and the trash (number 1). It counts as saved and
    // has neither a project file nor a bookmark file.
    void newProject()
    {
        ProjectModel m;
        QCOMPARE(dump(m), (QStringList{"プロジェクト|0|0||0", "ごみ箱|2|2||1"}));
        QVERIFY(m.isProjectSaved());
        QVERIFY(m.projectFileName().isEmpty());
        QVERIFY(m.bookmarkFileName().isEmpty());
    }

    // In each dump line the fields are caption, two image fields, path and item number. A file
    // shows 1 in both image fields and a group or folder shows 0. The trash shows 2.
    void addItemNumbersAndCaptions()
    {
        ProjectModel m;
        QAbstractItemModelTester t(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy saved(&m, &ProjectModel::projectSavedChanged);
        ProjectNode* src = m.addGroup(m.root(), QStringLiteral("src"));
        // The caption is the last path component whether the separator is a backslash or a slash,
        // so "main.pas" is taken from a Windows path.
        ProjectNode* file = m.addItem(src, QStringLiteral("C:\\work\\main.pas"), true);
        // With a trailing slash the caption still comes out as "docs". The false argument gives it
        // the same 0|0 image fields as a group.
        ProjectNode* dir = m.addItem(m.root(), QStringLiteral("/home/u/docs/"), false);
        QCOMPARE(dump(m), (QStringList{"プロジェクト|0|0||0", "  src|0|0|src|2",
                                       "    main.pas|1|1|C:\\work\\main.pas|3",
                                       "  docs|0|0|/home/u/docs/|4", "ごみ箱|2|2||1"}));
        QVERIFY(!m.isProjectSaved());
        // The signal is sent once for three additions, so it fires only when the saved state
        // actually flips.
        QCOMPARE(saved.size(), 1);
        // The counter holds the highest number handed out: root 0 and trash 1, then 2, 3 and 4 for
        // the three additions.
        QCOMPARE(m.itemCounter(), 4);
        QCOMPARE(m.data(m.indexOf(file), ProjectModel::ImageIndexRole).toInt(), 1);
        QCOMPARE(m.data(m.indexOf(dir), Qt::DisplayRole).toString(), QStringLiteral("docs"));
        // Nothing is made in the trash or under a file.
        QCOMPARE(m.addGroup(m.trash(), QStringLiteral("x")), nullptr);
        QCOMPARE(m.addItem(file, QStringLiteral("/x"), true), nullptr);
        // Five nodes remain: root, trash, src, main.pas and docs. The two refused calls returned
        // null and added nothing.
        QCOMPARE(m.nodeCount(), 5);
    }

    void resetItemNumbers()
    {
        Tree t;
        t.model.resetItemNumbers();
        // Root and trash keep their numbers, so does what lies in the trash.
        QCOMPARE(itemNumbers(t.model), (QList<qint32>{0, 1, 2, 3, 4, 5, 1, 7}));
        // The counter becomes 5, the last number assigned in the project part, not t1's 7.
        QCOMPARE(t.model.itemCounter(), 5);
        QVERIFY(!t.model.isProjectSaved());
    }

    // Each row names the dragged node, the drop target and a DropMode, then says whether the move
    // is allowed and the tree shape that should follow. Refusals cover moving the root or trash,
    // moving into one's own subtree, dropping onto the trash, and placing beside or before the
    // root.
    void move_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("target");
        QTest::addColumn<DropMode>("mode");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QStringList>("after"); // shape; empty when refused
        const QStringList refused;
        QTest::newRow("the root") << "root"
                                  << "g1" << DropMode::AddChild << false << refused;
        QTest::newRow("the trash") << "trash"
                                   << "g1" << DropMode::AddChild << false << refused;
        QTest::newRow("onto itself") << "g1"
                                     << "g1" << DropMode::AddChild << false << refused;
        QTest::newRow("into its own child") << "g1"
                                            << "g2" << DropMode::AddChild << false << refused;
        QTest::newRow("into its own grandchild's place")
            << "g1"
            << "f2" << DropMode::InsertBefore << false << refused;
        QTest::newRow("beside its own child") << "g1"
                                              << "g2" << DropMode::AddSibling << false << refused;
        QTest::newRow("onto the trash") << "f3"
                                        << "trash" << DropMode::AddChild << false << refused;
        QTest::newRow("beside the root") << "f3"
                                         << "root" << DropMode::AddSibling << false << refused;
        QTest::newRow("before the root") << "f3"
                                         << "root" << DropMode::InsertBefore << false << refused;
        QTest::newRow("onto a group") << "f3"
                                      << "g2" << DropMode::AddChild << true
                                      << QStringList{"プロジェクト", "  g1",     "    f1", "    g2",
                                                     "      f2",     "      f3", "ごみ箱", "  t1"};
        // AddChild onto a file does not nest under it: f3 is inserted before f1 in f1's parent.
        QTest::newRow("onto a file goes before it")
            << "f3"
            << "f1" << DropMode::AddChild << true
            << QStringList{"プロジェクト", "  g1",     "    f3", "    f1",
                           "    g2",       "      f2", "ごみ箱", "  t1"};
        // AddSibling appends g2 after the last child of g1's parent, so it lands after f3 rather
        // than directly after g1.
        QTest::newRow("beside a group") << "g2"
                                        << "g1" << DropMode::AddSibling << true
                                        << QStringList{"プロジェクト", "  g1",   "    f1", "  f3",
                                                       "  g2",         "    f2", "ごみ箱", "  t1"};
        QTest::newRow("before a group")
            << "f3"
            << "g1" << DropMode::InsertBefore << true
            << QStringList{"プロジェクト", "  f3",     "  g1",   "    f1",
                           "    g2",       "      f2", "ごみ箱", "  t1"};
        // Placing f1 before the sibling that already follows it leaves the shape unchanged. It
        // still counts as allowed and still marks the project unsaved.
        QTest::newRow("before itself's next sibling is no change")
            << "f1"
            << "g2" << DropMode::InsertBefore << true
            << QStringList{"プロジェクト", "  g1", "    f1", "    g2",
                           "      f2",     "  f3", "ごみ箱", "  t1"};
        // The same rule as dropping onto a file: f1 goes into the trash just before t1.
        QTest::newRow("before a file in the trash")
            << "f1"
            << "t1" << DropMode::AddChild << true
            << QStringList{"プロジェクト", "  g1",   "    g2", "      f2",
                           "  f3",         "ごみ箱", "  f1",   "  t1"};
        // AddChild onto the root appends t1 as the root's last child, just above the trash.
        QTest::newRow("out of the trash")
            << "t1"
            << "root" << DropMode::AddChild << true
            << QStringList{"プロジェクト", "  g1", "    f1", "    g2",
                           "      f2",     "  f3", "  t1",   "ごみ箱"};
    }
    // For each row it checks that canMove predicts move's result, that a refused move leaves the
    // shape and the saved flag alone, and that an allowed one marks the project unsaved. It also
    // checks that a persistent index taken before the move still points at the moved node, which
    // requires the model to report moves rather than reset.
    void move()
    {
        QFETCH(bool, allowed);
        QFETCH(QStringList, after);
        Tree t;
        const QStringList before = shape(t.model);
        ProjectNode* node = t.node(ZUN_DATA(QString, node));
        ProjectNode* target = t.node(ZUN_DATA(QString, target));
        const DropMode mode = ZUN_DATA(DropMode, mode);
        const QPersistentModelIndex held(t.model.indexOf(node));
        QCOMPARE(t.model.canMove(node, target, mode), allowed);
        QCOMPARE(t.model.move(node, target, mode), allowed);
        QCOMPARE(shape(t.model), allowed ? after : before);
        QCOMPARE(t.model.isProjectSaved(), !allowed);
        QCOMPARE(ProjectModel::nodeAt(held), node);
    }

    // Group gN sits at level N, so the root is level 0. The moved subtree is two levels deep: x
    // plus its item y.
    void moveRefusedBeyondTheDeepestLevel()
    {
        ProjectModel m;
        ProjectNode* deepest = m.root();
        for (int level = 1; level <= MaxProjectLevel; ++level)
            deepest = m.addGroup(deepest, QStringLiteral("g%1").arg(level));
        QCOMPARE(deepest->level(), MaxProjectLevel);
        QVERIFY(!m.canAddTo(deepest));
        ProjectNode* group = m.addGroup(m.root(), QStringLiteral("x"));
        m.addItem(group, QStringLiteral("/y"), true);
        // Under deepest's parent, at level Max-1, x would sit at Max and y at Max+1, which is too
        // deep, so the move is refused.
        QVERIFY(!m.canMove(group, deepest->parent(), DropMode::AddChild));
        // One level higher, x lands at Max-1 and y at Max, which fits.
        QVERIFY(m.canMove(group, deepest->parent()->parent(), DropMode::AddChild));
    }

    // The second argument moves a node up when true. Moving past either end of its siblings is
    // refused, and so is moving the root or the trash. None of these refusals mark the project
    // unsaved.
    void moveAmongSiblings()
    {
        Tree t;
        QVERIFY(!t.model.moveAmongSiblings(t.f1, true));
        QVERIFY(!t.model.moveAmongSiblings(t.g2, false));
        QVERIFY(!t.model.moveAmongSiblings(t.model.root(), false));
        QVERIFY(!t.model.moveAmongSiblings(t.model.trash(), true));
        QVERIFY(t.model.isProjectSaved());
        // f1 swaps with g2, which leaves f1 last under g1.
        QVERIFY(t.model.moveAmongSiblings(t.f1, false));
        // mid(1, 4) skips the root line and takes the four lines for g1's subtree.
        QCOMPARE(shape(t.model).mid(1, 4), (QStringList{"  g1", "    g2", "      f2", "    f1"}));
        QVERIFY(t.model.moveAmongSiblings(t.f3, true));
        QCOMPARE(shape(t.model)[1], QStringLiteral("  f3"));
        QVERIFY(!t.model.isProjectSaved());
    }

    // A first delete moves the node into the trash and a second one, from inside the trash, frees
    // it. Each result also names the node to select next, as traced below.
    void deleteToTrashThenForGood()
    {
        Tree t;
        const int count = t.model.nodeCount();
        DeleteResult r = t.model.deleteItem(t.f1);
        QCOMPARE(r.outcome, DeleteOutcome::MovedToTrash);
        // g2 moved up into f1's old row 0 under g1, so it is the selection.
        QCOMPARE(r.select, t.g2); // now at the deleted item's index
        QCOMPARE(t.f1->parent(), t.model.trash());
        // f1 is appended after t1 in the trash, at row 1.
        QCOMPARE(t.f1->row(), 1);
        // Moving to the trash keeps the node count unchanged. Only the delete for good lowers it.
        QCOMPARE(t.model.nodeCount(), count);

        r = t.model.deleteItem(t.f1);
        QCOMPARE(r.outcome, DeleteOutcome::DeletedForGood);
        QCOMPARE(r.select, t.t1); // past the end: the last child
        QCOMPARE(byCaption(t.model, QStringLiteral("f1")), nullptr);
        QCOMPARE(t.model.nodeCount(), count - 1);

        // g2 held only f2, so the selection falls back to the parent.
        QCOMPARE(t.model.deleteItem(t.f2).select, t.g2); // no children left: the parent
        // f3 was row 1, the root's last child, so g1 at row 0 is selected.
        QCOMPARE(t.model.deleteItem(t.f3).select, t.g1); // the last child: the one before
        QCOMPARE(t.model.deleteItem(t.model.root()).outcome, DeleteOutcome::RefusedRoot);
        QCOMPARE(t.model.deleteItem(t.model.trash()).outcome, DeleteOutcome::RefusedTrash);
        QCOMPARE(t.model.deleteItem(nullptr).outcome, DeleteOutcome::NoNode);
        // A deleted group goes with everything in it.
        QCOMPARE(t.model.deleteItem(t.g1).outcome, DeleteOutcome::MovedToTrash);
        // g1 moves into the trash with g2 still inside it, even though f2 had already been moved
        // out of g2.
        QCOMPARE(shape(t.model),
                 (QStringList{"プロジェクト", "ごみ箱", "  t1", "  f2", "  f3", "  g1", "    g2"}));
    }

    // After g1's subtree joins t1 in the trash, emptying leaves three nodes: root, f3 and trash. A
    // second empty finds nothing, returns false and leaves the saved flag as it was.
    void emptyTrash()
    {
        Tree t;
        t.model.deleteItem(t.g1);
        QVERIFY(t.model.emptyTrash());
        QCOMPARE(shape(t.model), (QStringList{"プロジェクト", "  f3", "ごみ箱"}));
        QCOMPARE(t.model.nodeCount(), 3);
        QVERIFY(!t.model.isProjectSaved());
        t.model.setProjectSaved(true);
        QVERIFY(!t.model.emptyTrash());
        QVERIFY(t.model.isProjectSaved());
    }

    // Each row gives the node to copy, a DuplicateMode, and the copied dump lines in tree order.
    void duplicate_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<DuplicateMode>("mode");
        // The copy in tree order; numbers go on above the highest (7, the item in the trash).
        QTest::addColumn<QStringList>("copy");
        QTest::newRow("this item")
            << "g1" << DuplicateMode::ThisItem << QStringList{"  g1|0|0|g1|8"};
        QTest::newRow("structure without files")
            << "g1" << DuplicateMode::Structure << QStringList{"  g1|0|0|g1|8", "    g2|0|0|g2|9"};
        QTest::newRow("everything") << "g1" << DuplicateMode::All
                                    << QStringList{"  g1|0|0|g1|8", "    f1|1|1|/p/f1|9",
                                                   "    g2|0|0|g2|10", "      f2|1|1|/p/f2|11"};
        // Structure leaves out files only below a group. A file duplicated on its own is still
        // copied.
        QTest::newRow("structure of a file copies the file")
            << "f3" << DuplicateMode::Structure << QStringList{"  f3|1|1|/p/f3|8"};
    }
    // The copy is appended as the root's last child. The dump is scanned for the first line ending
    // in "|8", the first new number, because the fixture's numbers only reach 7. The expected
    // lines are then compared from there.
    void duplicate()
    {
        Tree t;
        ProjectNode* copy =
            t.model.duplicate(t.node(ZUN_DATA(QString, node)), ZUN_DATA(DuplicateMode, mode));
        QVERIFY(copy);
        QCOMPARE(copy->parent(), t.model.root());
        QCOMPARE(copy->row(), t.model.root()->childCount() - 1);
        const QStringList copied = dump(t.model);
        int first = 0;
        while (first < copied.size() && !copied[first].endsWith(u"|8"))
            ++first;
        QVERIFY(first < copied.size());
        const QStringList expected = ZUN_DATA(QStringList, copy);
        QCOMPARE(copied.mid(first, expected.size()), expected);
        QVERIFY(!t.model.isProjectSaved());
    }

    void duplicateRefusesRootAndTrash()
    {
        Tree t;
        QCOMPARE(t.model.duplicate(t.model.root(), DuplicateMode::All), nullptr);
        QCOMPARE(t.model.duplicate(t.model.trash(), DuplicateMode::All), nullptr);
        QVERIFY(t.model.isProjectSaved());
    }

    // Builds a project file by hand. Each node takes five lines: caption, two image fields, path
    // and item number, indented by one tab per level. a.txt and b.txt share item number 5, and
    // c.txt uses a's path.
    void tidyRemovesOnlyMissingLeaves()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        const QString sub = dir.filePath(QStringLiteral("sub"));
        QVERIFY(touch(a) && touch(b) && QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // The same item number on a file that exists and on one that is gone: only the
        // gone one may go.
        const QByteArray project =
            QStringLiteral("プロジェクト\r\n0\r\n0\r\n\r\n0\r\n"
                           "\ta.txt\r\n\t1\r\n\t1\r\n\t%1\r\n\t5\r\n"
                           "\tb.txt\r\n\t1\r\n\t1\r\n\t%2\r\n\t5\r\n"
                           "\tsub\r\n\t0\r\n\t0\r\n\t%3\r\n\t6\r\n"
                           "\tグループ\r\n\t0\r\n\t0\r\n\tグループ\r\n\t7\r\n"
                           "\t\tc.txt\r\n\t\t1\r\n\t\t1\r\n\t\t%1\r\n\t\t8\r\n"
                           "\t空\r\n\t0\r\n\t0\r\n\t空\r\n\t9\r\n"
                           "ごみ箱\r\n2\r\n2\r\n\r\n1\r\n"
                           "\tgone.txt\r\n\t1\r\n\t1\r\n\t/nonexistent/gone.txt\r\n\t10\r\n")
                .arg(a, b, sub)
                .toUtf8();
        const QString path = dir.filePath(QStringLiteral("p.zpr"));
        QVERIFY(writeAll(path, project));
        auto model = ProjectModel::load(path).model;
        QVERIFY(model);
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The files are deleted only after loading, so the model was built while both entries
        // still existed.
        QVERIFY(QFile::remove(b));
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("sub")));
        const MissingItems missing = model->collectMissing(model->root());
        // Groups carry their name as path: missing unless such a folder exists here.
        QCOMPARE(missing.itemNos, (QList<qint32>{5, 6, 7, 9}));
        QCOMPARE(missing.count(), 4);
        // Collecting the missing items reports them and does not mark the project unsaved.
        QVERIFY(model->isProjectSaved());
        // Three nodes go: b.txt, sub and the empty 空. グループ stays because it still holds c.txt.
        // a.txt stays despite sharing number 5, so a shared number alone is not enough to remove a
        // node.
        QCOMPARE(model->deleteMissing(model->root(), missing), 3);
        QCOMPARE(shape(*model), (QStringList{"プロジェクト", "  a.txt", "  グループ", "    c.txt",
                                             "ごみ箱", "  gone.txt"}));
        QVERIFY(!model->isProjectSaved());
    }

    // Groups come before files in both directions, and only the order within each kind is
    // reversed. In descending order Z still lists its group w before y and x.
    void sort_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("after");
        // Folders first; ASCII by code ("B" < "Z" < "a"); a node with a single child is
        // not descended into, so "inner" keeps its order.
        QTest::newRow("ascending")
            << false << QStringList{"プロジェクト", "  B",     "  Z",     "    w",     "    x",
                                    "    y",        "  a",     "  one",   "    inner", "      2",
                                    "      1",      "  A.txt", "  b.txt", "  日本",    "ごみ箱"};
        QTest::newRow("descending")
            << true << QStringList{"プロジェクト", "  one",  "    inner", "      2", "      1",
                                   "  a",          "  Z",    "    w",     "    y",   "    x",
                                   "  B",          "  日本", "  b.txt",   "  A.txt", "ごみ箱"};
    }
    // Children are added deliberately out of order at two levels. A persistent index on Z is taken
    // so the test can confirm the model updates persistent indexes when it reorders rows, keeping
    // both the node and the row.
    void sort()
    {
        ProjectModel m;
        QAbstractItemModelTester t(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ProjectNode* r = m.root();
        m.addItem(r, QStringLiteral("/b.txt"), true);
        m.addGroup(r, QStringLiteral("B"));
        ProjectNode* one = m.addGroup(r, QStringLiteral("one"));
        ProjectNode* inner = m.addGroup(one, QStringLiteral("inner"));
        m.addItem(inner, QStringLiteral("/2"), true);
        m.addItem(inner, QStringLiteral("/1"), true);
        m.addGroup(r, QStringLiteral("a"));
        m.addItem(r, QStringLiteral("/A.txt"), true);
        m.addItem(r, QStringLiteral("/日本"), true);
        ProjectNode* z = m.addGroup(r, QStringLiteral("Z"));
        m.addItem(z, QStringLiteral("/y"), true);
        m.addItem(z, QStringLiteral("/x"), true);
        m.addGroup(z, QStringLiteral("w"));
        const QPersistentModelIndex held(m.indexOf(z));
        m.setProjectSaved(true);

        m.sortChildren(r, ZUN_DATA(bool, descending));
        QCOMPARE(shape(m), ZUN_DATA(QStringList, after));
        QCOMPARE(ProjectModel::nodeAt(held), z);
        QCOMPARE(held.row(), z->row());
        QVERIFY(!m.isProjectSaved());
    }

    // Matching is exact and case-sensitive, and a lower-case drive letter fails. Backslash and
    // slash are treated alike. The trash is searched as well as the project.
    void findByPath()
    {
        auto model = ProjectModel::load(fixture(QStringLiteral("full.zpr"))).model;
        QVERIFY(model);
        const auto found = [&](const char* path) {
            ProjectNode* n = model->findNodeByPath(QString::fromUtf8(path));
            return n ? n->itemNo() : -1;
        };
        QCOMPARE(found("C:\\work\\full\\lib\\util.c"), 5);
        QCOMPARE(found("C:/work/full/lib/util.c"), 5);
        QCOMPARE(found("c:\\work\\full\\lib\\util.c"), -1);
        QCOMPARE(found("/home/user/full/src/メイン.c"), 8);
        QCOMPARE(found("/home/user/消した.txt"), 14); // the trash is searched too
        QCOMPARE(found("/home/user/full"), -1);
        // Besides the item number, the link carries the bookmark file name that loading set beside
        // the project file. A failed lookup leaves that name empty.
        const ProjectModel::ItemLink link =
            model->findItemByPath(QStringLiteral("/home/user/full/readme.txt"));
        QVERIFY(link.found);
        QCOMPARE(link.itemNo, 2);
        QCOMPARE(link.bookmarkFileName, fixture(QStringLiteral("full.zbk")));
        QCOMPARE(model->findItemByPath(QStringLiteral("/nowhere")).bookmarkFileName, QString());
        // Substring search returns matching paths, folders included, in tree order. Empty text
        // matches nothing.
        QCOMPARE(model->collectPathsContaining(QStringLiteral("full/d")),
                 (QStringList{"/home/user/full/docs", "/home/user/full/docs/a b.md"}));
        QVERIFY(model->collectPathsContaining(QString()).isEmpty());
    }

    void addDirectory_data()
    {
        QTest::addColumn<bool>("withFolder");
        QTest::newRow("with the folder") << true;
        QTest::newRow("contents only") << false;
    }
    // The folder has a hidden file, an empty subfolder, two levels of nesting and a link back to
    // itself. Without withFolder the contents go straight into g2, and g2 is what the call
    // returns.
    void addDirectory()
    {
        QFETCH(bool, withFolder);
        QTemporaryDir tmp;
        const QString d = tmp.filePath(QStringLiteral("d"));
        QDir(tmp.path()).mkpath(QStringLiteral("d/sub/deeper"));
        QDir(tmp.path()).mkpath(QStringLiteral("d/empty"));
        QVERIFY(touch(d + QStringLiteral("/x.txt")) && touch(d + QStringLiteral("/.hidden")) &&
                touch(d + QStringLiteral("/sub/y.txt")) &&
                touch(d + QStringLiteral("/sub/deeper/z.txt")));
        // A link back up would be read for ever.
        QVERIFY(QFile::link(d, d + QStringLiteral("/sub/loop")));

        Tree t;
        const int before = t.model.nodeCount();
        const qint32 counterBefore = t.model.itemCounter();
        // The trailing slash on d is dropped: the new folder node's caption is "d" and its path
        // equals d exactly, giving "d 0 " below.
        ProjectNode* under = t.model.addDirectory(t.g2, d + u'/', withFolder);
        QVERIFY(under);
        QCOMPARE(under->caption(), withFolder ? QStringLiteral("d") : QStringLiteral("g2"));
        QCOMPARE(under->parent(), withFolder ? t.g2 : t.g1);

        QStringList added;
        QList<qint32> numbers;
        // Walks the returned node depth-first and records, for each child, its relative name, its
        // kind (1 for a file, 0 for a folder) and its path after d. The pre-existing f2 is skipped
        // so only added nodes are compared.
        const std::function<void(ProjectNode*, const QString&)> walk = [&](ProjectNode* n,
                                                                           const QString& prefix) {
            for (int i = 0; i < n->childCount(); ++i) {
                ProjectNode* c = n->child(i);
                if (c == t.f2)
                    continue;
                const QString name = prefix + c->caption();
                added << QStringLiteral("%1 %2 %3")
                             .arg(name)
                             .arg(c->kind())
                             .arg(c->path().mid(d.size()));
                numbers << c->itemNo();
                walk(c, name + u'/');
            }
        };
        if (withFolder) {
            added << QStringLiteral("d 0 ");
            numbers << under->itemNo();
        }
        walk(under, QString());
        QCOMPARE(t.model.nodeCount() - before, added.size());
        // The file system's order is its own: compare as sets, numbers in tree order.
        QStringList expected{"x.txt 1 /x.txt",
                             ".hidden 1 /.hidden",
                             "sub 0 /sub",
                             "sub/y.txt 1 /sub/y.txt",
                             "sub/deeper 0 /sub/deeper",
                             "sub/deeper/z.txt 1 /sub/deeper/z.txt",
                             "sub/loop 0 /sub/loop",
                             "empty 0 /empty"};
        if (withFolder)
            expected << QStringLiteral("d 0 ");
        added.sort();
        expected.sort();
        QCOMPARE(added, expected);
        // New nodes are numbered in tree order, straight on from the counter: with the fixture's
        // counter at 7, the first added node is 8.
        for (qsizetype i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], counterBefore + 1 + i);
        QVERIFY(!t.model.isProjectSaved());

        // A directory cannot be added into the trash or under a file.
        QCOMPARE(t.model.addDirectory(t.model.trash(), d, withFolder), nullptr);
        QCOMPARE(t.model.addDirectory(t.f1, d, withFolder), nullptr);
    }

    // The callback fires after every 256 added nodes, and it ends the read when it returns false.
    // 600 files give calls at 256 and 512, and all 600 are added.
    void addDirectoryReportsProgressAndStops()
    {
        QTemporaryDir tmp;
        for (int i = 0; i < 600; ++i)
            QVERIFY(touch(tmp.filePath(QStringLiteral("f%1").arg(i))));
        ProjectModel m;
        QList<int> calls;
        m.addDirectory(m.root(), tmp.path(), false, [&](int added, const QString& path) {
            calls << added;
            return !path.isEmpty();
        });
        QCOMPARE(calls, (QList<int>{256, 512}));
        QCOMPARE(m.root()->childCount(), 600);

        ProjectModel stopped;
        stopped.addDirectory(stopped.root(), tmp.path(), true,
                             [](int, const QString&) { return false; });
        // The folder itself counts; what was read before the stop stays.
        QCOMPARE(stopped.root()->child(0)->childCount(), 255);

        // The window runs its events from the callback: the parent may be gone after it.
        ProjectModel changing;
        QAbstractItemModelTester tester(&changing, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ProjectNode* group = changing.addGroup(changing.root(), QStringLiteral("g"));
        // Once: the group is freed by then, and a later call must not touch it again.
        bool deleted = false;
        // The callback frees the target group on its first call. addDirectory must notice this,
        // return null and add nothing more.
        const ProjectNode* under =
            changing.addDirectory(group, tmp.path(), true, [&](int, const QString&) {
                if (!deleted) {
                    changing.deleteItem(group);
                    changing.emptyTrash();
                    deleted = true;
                }
                return true;
            });
        QCOMPARE(under, nullptr);
        QCOMPARE(shape(changing), (QStringList{"プロジェクト", "ごみ箱"}));
    }

    void commandState_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("state");
        QTest::newRow("nothing selected") << "" << 1;
        QTest::newRow("root with children") << "root" << 3;
        QTest::newRow("trash with items") << "trash" << 5;
        QTest::newRow("group without children") << "empty" << 6;
        QTest::newRow("group with children") << "g1" << 7;
        QTest::newRow("file") << "f1" << 8;
    }
    // The fixture gets an extra empty group so one row can test a group without children. The
    // expected numbers separate the node kinds, and whether the root, trash or a group has
    // children.
    void commandState()
    {
        Tree t;
        t.model.addGroup(t.model.root(), QStringLiteral("empty"));
        const QString selected = ZUN_DATA(QString, selected);
        QCOMPARE(projectCommandState(&t.model, selected.isEmpty() ? nullptr : t.node(selected)),
                 ZUN_DATA(int, state));
    }
    // With no model the state is 0. An empty root gives 2 and an empty trash gives 4, one less
    // than the same nodes with children.
    void commandStateOfEmptyNodes()
    {
        ProjectModel m;
        QCOMPARE(projectCommandState(nullptr, nullptr), 0);
        QCOMPARE(projectCommandState(&m, m.root()), 2);
        QCOMPARE(projectCommandState(&m, m.trash()), 4);
    }

    void selectionRefusal_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("trashRefused");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing selected") << "" << true << QString::fromUtf8(MsgSelectFolder);
        QTest::newRow("the trash, where nothing may go")
            << "trash" << true << QString::fromUtf8(MsgNoItemInTrash);
        QTest::newRow("the trash, for a command that may act on it") << "trash" << false << "";
        QTest::newRow("a folder captioned like the trash")
            << "ごみ箱" << true << QString::fromUtf8(MsgNoItemInTrash);
        QTest::newRow("an item in the trash is no trash") << "t1" << true << "";
        QTest::newRow("root") << "root" << true << "";
        QTest::newRow("group") << "g2" << true << "";
    }
    // The message passed as the third argument is used only when the selection is the trash. A
    // null third argument lets the trash pass. A group named like the trash is added under g1 so a
    // row can select it by caption.
    void selectionRefusal()
    {
        Tree t;
        t.model.addGroup(t.g1, QStringLiteral("ごみ箱"));
        const QString selected = ZUN_DATA(QString, selected);
        const char* refusal =
            Zun::selectionRefusal(&t.model, selected.isEmpty() ? nullptr : t.node(selected),
                                  ZUN_DATA(bool, trashRefused) ? MsgNoItemInTrash : nullptr);
        QCOMPARE(QString::fromUtf8(refusal), ZUN_DATA(QString, message));
    }
    void selectionRefusalWithoutProject()
    {
        // With no project open the refusal asks for a project to be created first, before anything
        // is checked about the selection.
        QCOMPARE(Zun::selectionRefusal(nullptr, nullptr, nullptr), MsgCreateProjectFirst);
    }

    void filesContaining_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("files of both projects, each once, folders left out")
            << "/p/" << QStringList{"/p/f1", "/p/f2", "/p/f3", "/p/t1", "/p/other"};
        QTest::newRow("case counts") << "/P/" << QStringList{};
        QTest::newRow("a folder's name finds no file") << "g2" << QStringList{};
        QTest::newRow("empty text finds nothing") << "" << QStringList{};
    }
    // Both fixtures hold the same /p/ files, so each path must be listed once. /p/t1 shows the
    // trash is searched, and /p/other, found only in the second model, comes last.
    void filesContaining()
    {
        Tree a, b;
        b.model.addItem(b.g2, QStringLiteral("/p/other"), true);
        QCOMPARE(Zun::filesContaining({&a.model, &b.model}, ZUN_DATA(QString, text)),
                 ZUN_DATA(QStringList, found));
    }

    void typeAhead_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing selected: the root's children") << "" << false << "b"
                                                               << "banana";
        QTest::newRow("next sibling with the letter") << "apple" << false << "a"
                                                      << "avocado";
        QTest::newRow("upper-case key") << "apple" << false << "A"
                                        << "avocado";
        QTest::newRow("last sibling wraps to the first") << "avocado" << false << "a"
                                                         << "apple";
        QTest::newRow("expanded node: its children") << "basket" << true << "c"
                                                     << "cherry";
        QTest::newRow("collapsed node: its siblings") << "basket" << false << "c"
                                                      << "";
        QTest::newRow("top level: the root's children") << "trash" << false << "b"
                                                        << "banana";
        QTest::newRow("not a letter or digit") << "apple" << false << "-"
                                               << "";
    }
    // The basket group sits between the files, so "collapsed" searches siblings that hold no "c"
    // item. The key is the first character of the data string.
    void typeAhead()
    {
        ProjectModel m;
        m.addItem(m.root(), QStringLiteral("/apple"), true);
        m.addItem(m.root(), QStringLiteral("/banana"), true);
        ProjectNode* basket = m.addGroup(m.root(), QStringLiteral("basket"));
        m.addItem(basket, QStringLiteral("/cherry"), true);
        m.addItem(m.root(), QStringLiteral("/avocado"), true);
        const QString current = ZUN_DATA(QString, current);
        ProjectNode* cur = current.isEmpty()     ? nullptr
                           : current == u"trash" ? m.trash()
                                                 : byCaption(m, current);
        ProjectNode* hit =
            typeAheadTarget(m, cur, ZUN_DATA(bool, expanded), ZUN_DATA(QString, key)[0]);
        QCOMPARE(hit ? hit->caption() : QString(), ZUN_DATA(QString, expected));
    }

    void bookmarkFileName_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("bookmarks");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/work/sample.zpr"
                               << "/work/sample.zbk"
                               << "sample";
        QTest::newRow("dots in the name") << "/work/my.proj.zpr"
                                          << "/work/my.proj.zbk"
                                          << "my.proj";
        QTest::newRow("upper-case extension") << "/作業/プロ.ZPR"
                                              << "/作業/プロ.zbk"
                                              << "プロ";
        QTest::newRow("no extension") << "/work/plain"
                                      << "/work/plain.zbk"
                                      << "plain";
        QTest::newRow("dot in the folder only") << "/w.d/plain"
                                                << "/w.d/plain.zbk"
                                                << "plain";
        QTest::newRow("no folder") << "sample.zpr"
                                   << "sample.zbk"
                                   << "sample";
    }
    // The bookmark file is the project path with its last extension, taken from the file name
    // only, replaced by ".zbk", or ".zbk" appended when there is none. The project name is the
    // file name without that extension.
    void bookmarkFileName()
    {
        QFETCH(QString, project);
        QCOMPARE(bookmarkFileNameFor(project), ZUN_DATA(QString, bookmarks));
        QCOMPARE(projectNameFor(project), ZUN_DATA(QString, name));
    }

    // Saving alone leaves the bookmark file name empty, and adopting the name only sets the root
    // caption and the project name. Only loading from the file sets the bookmark name.
    void bookmarkFileNameIsSetByLoadingOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.zpr"));
        ProjectModel m;
        QVERIFY(m.saveToFile(path).ok);
        QVERIFY(m.bookmarkFileName().isEmpty());
        m.adoptProjectFileName(path);
        QCOMPARE(m.root()->caption(), QStringLiteral("プロジェクト - new"));
        QCOMPARE(m.projectName(), QStringLiteral("new"));
        QVERIFY(m.loadFromFile(path).ok);
        QCOMPARE(m.bookmarkFileName(), dir.filePath(QStringLiteral("new.zbk")));
    }

    // The extension match ignores case but must be the final suffix. The open-name check compares
    // the project name without case against each listed name.
    void projectFiles()
    {
        QVERIFY(isProjectFileName(QStringLiteral("/a/b.zpr")));
        QVERIFY(isProjectFileName(QStringLiteral("/a/b.ZpR")));
        QVERIFY(!isProjectFileName(QStringLiteral("/a/b.zpr.bak")));
        QVERIFY(!isProjectFileName(QStringLiteral("/a/zpr")));
        QVERIFY(isProjectNameOpen(QStringLiteral("/x/Sample.zpr"),
                                  {QStringLiteral("other"), QStringLiteral("sAMPLE")}));
        QVERIFY(!isProjectNameOpen(QStringLiteral("/x/Sample.zpr"), {QStringLiteral("Sample2")}));
    }

    void reopen_data()
    {
        QTest::addColumn<QStringList>("last");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("both exist") << QStringList{"a", "b"} << true << QStringList{"a", "b"};
        QTest::newRow("only the first two are looked at")
            << QStringList{"gone", "a", "b"} << true << QStringList{"a"};
        QTest::newRow("a missing one is skipped")
            << QStringList{"a", "gone"} << true << QStringList{"a"};
        QTest::newRow("switched off") << QStringList{"a", "b"} << false << QStringList{};
        QTest::newRow("empty list") << QStringList{} << true << QStringList{};
    }
    // Any path other than "gone" is treated as existing. Only the first two remembered paths are
    // considered, so in one row a missing first entry leaves "a" as the only project reopened.
    void reopen()
    {
        const auto exists = [](const QString& p) { return p != u"gone"; };
        QCOMPARE(projectsToReopen(ZUN_DATA(QStringList, last), ZUN_DATA(bool, reopen), exists),
                 ZUN_DATA(QStringList, opened));
    }

    // Renaming a node sets the text read through the default role and the path read through
    // PathRole together. The root and the trash refuse renaming.
    void captionAndPath()
    {
        Tree t;
        QVERIFY(
            t.model.setCaptionAndPath(t.f1, QStringLiteral("new.c"), QStringLiteral("/q/new.c")));
        QCOMPARE(t.model.data(t.model.indexOf(t.f1)).toString(), QStringLiteral("new.c"));
        QCOMPARE(t.model.data(t.model.indexOf(t.f1), ProjectModel::PathRole).toString(),
                 QStringLiteral("/q/new.c"));
        QVERIFY(
            !t.model.setCaptionAndPath(t.model.root(), QStringLiteral("x"), QStringLiteral("x")));
        QVERIFY(
            !t.model.setCaptionAndPath(t.model.trash(), QStringLiteral("x"), QStringLiteral("x")));
    }
};

ZUN_TEST(TestProjectModel)
#include "tst_projectmodel.moc"
