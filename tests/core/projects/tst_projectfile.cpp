// The ".zpr" file: round trips, hand-edited nesting, other encodings and line breaks,
// damaged files and failed saves.
#include "platform/systemerror.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "projecttest.h"
#include "zuntest.h"
#include "zunfiles.h"

#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace Zun;
using namespace ProjectTest;

namespace {

using ZunTest::FileSizeLimit;


// Builds a CR LF file from its lines, with a break after every line including the last: {"a", "b"}
// gives "a\r\nb\r\n", the layout the fixtures and saved files use.
QByteArray lines(std::initializer_list<const char*> ls)
{
    QByteArray out;
    for (const char* l : ls)
        out += QByteArray(l) + "\r\n";
    return out;
}

// The project of the file format's own example: a group "src" holding one file.
QByteArray sampleBytes()
{
    return readAll(fixture(QStringLiteral("sample.zpr")));
}

// Replaces the 1-based line `n` of a CR LF file.
QByteArray withLine(QByteArray bytes, int n, const QByteArray& text)
{
    // Splitting on LF leaves the CR at the end of each piece, and the piece after the final CR LF
    // is empty; n has to fall within the file's lines.
    QList<QByteArray> ls = bytes.split('\n');
    // The replacement gets its CR back so the file stays CR LF throughout; `text` must carry its
    // own TABs, as in "\tX" for a line one level down.
    ls[n - 1] = text + '\r';
    return ls.join('\n');
}

QByteArray nested(int deepest)
{
    // Root block at the top level: kind 0, icon 0, empty path, item 0.
    QByteArray out = lines({"プロジェクト", "0", "0", "", "0"});
    for (int level = 1; level <= deepest; ++level) {
        const QByteArray tabs(level, '\t');
        // Every line of a group block carries that level's TABs; its item number is level + 1, so
        // the groups take 2, 3 and upward after the trash's 1.
        for (const QByteArray& l : {QByteArray("g"), QByteArray("0"), QByteArray("0"),
                                    QByteArray("g"), QByteArray::number(level + 1)})
            out += tabs + l + "\r\n";
    }
    // The trash closes the file at the top level with kind 2, icon 2, empty path and item 1.
    return out + lines({"ごみ箱", "2", "2", "", "1"});
}

} // namespace

// Each slot loads or saves real files, either fixtures from the test data folder or bytes written
// into a QTemporaryDir, and compares trees through dump and shape or whole files byte for byte.
class TestProjectFile : public QObject {
    Q_OBJECT

private slots:
    // Each row names a fixture and the node count it must load to, root and trash included.
    void roundTripIsByteExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("nodes");
        QTest::newRow("new project") << "empty.zpr" << 2;
        QTest::newRow("example written by the Windows program") << "sample.zpr" << 4;
        QTest::newRow("every kind, nesting, both separators, trash") << "full.zpr" << 15;
        QTest::newRow("32 levels") << "deep32.zpr" << 33;
    }
    // A loaded file must give back its own bytes both from toBytes and on disk, and saving must
    // adopt the copy's path as the project file name.
    void roundTripIsByteExact()
    {
        QFETCH(QString, name);
        const QByteArray original = readAll(fixture(name));
        auto loaded = ProjectModel::load(fixture(name));
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        QCOMPARE(loaded.model->nodeCount(), ZUN_DATA(int, nodes));
        // A model fresh from a load counts as saved.
        QVERIFY(loaded.model->isProjectSaved());
        QCOMPARE(loaded.model->toBytes(), original);

        QTemporaryDir dir;
        const QString copy = dir.filePath(name);
        const ProjectResult saved = loaded.model->saveToFile(copy);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(readAll(copy), original);
        QCOMPARE(loaded.model->projectFileName(), copy);
    }

    // A default model matches empty.zpr: root and trash blocks of five lines each, hence ten CR
    // LF, and an item counter of 1.
    void newProjectWritesTenLines()
    {
        ProjectModel model;
        QCOMPARE(model.toBytes(), readAll(fixture(QStringLiteral("empty.zpr"))));
        QCOMPARE(model.toBytes().count("\r\n"), 10);
        QCOMPARE(model.itemCounter(), 1);
    }

    // The dump columns are caption, kind, selected icon, path and item number; in this tree kind 0
    // marks the root and groups, 1 files and 2 the trash. Group paths stay as written, relative
    // like ソース or absolute with either separator.
    void loadedTree()
    {
        auto loaded = ProjectModel::load(fixture(QStringLiteral("full.zpr")));
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        const ProjectModel& m = *loaded.model;
        QCOMPARE(dump(m), (QStringList{
                              "プロジェクト - full|0|0||0",
                              "  readme.txt|1|1|/home/user/full/readme.txt|2",
                              "  ソース|0|0|ソース|3",
                              "    lib|0|0|C:\\work\\full\\lib|4",
                              "      util.c|1|1|C:\\work\\full\\lib\\util.c|5",
                              "      include|0|0|C:\\work\\full\\lib\\include|6",
                              "        util.h|1|1|C:\\work\\full\\lib\\include\\util.h|7",
                              "    メイン.c|1|1|/home/user/full/src/メイン.c|8",
                              "    空のグループ|0|0|空のグループ|9",
                              "  docs|0|0|/home/user/full/docs|10",
                              "    a b.md|1|1|/home/user/full/docs/a b.md|11",
                              "ごみ箱|2|2||1",
                              "  old|0|0|old|12",
                              "    gone.txt|1|1|D:\\gone.txt|13",
                              "  消した.txt|1|1|/home/user/消した.txt|14",
                          }));
        QCOMPARE(m.root()->caption(), QStringLiteral("プロジェクト - full"));
        QCOMPARE(m.trash()->kind(), 2);
        // The last node read sets the counter; the next item still goes above every leaf.
        QCOMPARE(m.itemCounter(), 14);
        // The project name is the file name without ".zpr", and the bookmark file lies beside it
        // with ".zbk".
        QCOMPARE(m.projectName(), QStringLiteral("full"));
        QCOMPARE(m.bookmarkFileName(), fixture(QStringLiteral("full.zbk")));
    }

    // Each row gives the file, the counter the load leaves behind, and the item number the next
    // added file must get.
    void nextItemAfterLoadGoesAboveEveryLeaf_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("counterAfterLoad");
        QTest::addColumn<int>("next");
        // The trash (item 1) comes last, yet main.pas holds 3.
        QTest::newRow("last node has a low number") << sampleBytes() << 1 << 4;
        // With only the two top-level nodes the counter starts again from 1.
        QTest::newRow("only root and trash")
            << lines({"プロジェクト", "0", "0", "", "0", "ごみ箱", "2", "2", "", "7"}) << 7 << 2;
    }
    void nextItemAfterLoadGoesAboveEveryLeaf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zpr"));
        QVERIFY(writeAll(path, ZUN_DATA(QByteArray, file)));
        auto loaded = ProjectModel::load(path);
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        QCOMPARE(loaded.model->itemCounter(), ZUN_DATA(int, counterAfterLoad));
        // Adding any item must also mark the model as unsaved.
        ProjectNode* added =
            loaded.model->addItem(loaded.model->root(), QStringLiteral("/x.c"), true);
        QCOMPARE(added->itemNo(), ZUN_DATA(int, next));
        QVERIFY(!loaded.model->isProjectSaved());
    }

    void jumpsHangOneLevelBelow()
    {
        auto loaded = ProjectModel::load(fixture(QStringLiteral("jumps.zpr")));
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        // b and c sit four TABs deep right after a at one: they become a's children, and
        // d (two TABs) joins them; e jumps from d; g jumps from the trash.
        QCOMPARE(shape(*loaded.model), (QStringList{"プロジェクト", "  a", "    b", "    c",
                                                    "    d", "      e", "  f", "ごみ箱", "  g"}));
        // Written back with the levels the nodes really have.
        auto again = ProjectModel::load(fixture(QStringLiteral("jumps.zpr")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.zpr"));
        QVERIFY(again.model->saveToFile(path).ok);
        const QByteArray saved = readAll(path);
        // The saved b block has all five lines at two TABs, the depth b really got, instead of the
        // four TABs it has in the fixture.
        QVERIFY(saved.contains("\r\n\t\tb\r\n\t\t1\r\n\t\t1\r\n\t\t/b\r\n\t\t3\r\n"));
        QVERIFY(saved.contains("\r\n\t\t\te\r\n"));
        auto reloaded = ProjectModel::load(path);
        // Reloading the rewritten file must rebuild the same tree, so the corrected depths keep
        // every parent.
        QCOMPARE(dump(*reloaded.model), dump(*loaded.model));
    }

    void shiftJisLoadsUnderJapaneseLocale()
    {
        // The second argument names a locale; under a Japanese one this fixture's bytes are read
        // as Shift JIS.
        auto loaded =
            ProjectModel::load(fixture(QStringLiteral("sjis.zpr")), QStringLiteral("ja_JP.UTF-8"));
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        // 表 and ソ end in the byte of "\": the path must not split there.
        QCOMPARE(dump(*loaded.model), (QStringList{
                                          "プロジェクト - 日本語|0|0||0",
                                          "  表示|0|0|C:\\作業\\表示|2",
                                          "    ソース.pas|1|1|C:\\作業\\表示\\ソース.pas|3",
                                          "  readme.txt|1|1|C:\\作業\\readme.txt|4",
                                          "ごみ箱|2|2||1",
                                      }));
        // Saved in UTF-8, it loads the same in any locale.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("u.zpr"));
        QVERIFY(loaded.model->saveToFile(path).ok);
        QVERIFY(readAll(path).startsWith(QStringLiteral("プロジェクト - 日本語\r\n").toUtf8()));
        // Loaded under the "C" locale, the UTF-8 save must still give the same tree, so its
        // reading does not hang on the locale.
        auto utf8 = ProjectModel::load(path, QStringLiteral("C"));
        QCOMPARE(dump(*utf8.model), dump(*loaded.model));
    }

    // Each row is the sample with its line breaks or start changed; toBytes must then equal the
    // sample, so the load accepts LF, CR, a missing or extra final break and a UTF-8 mark, while
    // the output is always the plain CR LF form.
    void lineBreaksAndMarks_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray crlf = sampleBytes();
        QByteArray lf = crlf;
        lf.replace("\r\n", "\n");
        QByteArray cr = crlf;
        cr.replace("\r\n", "\r");
        QTest::newRow("LF") << lf;
        QTest::newRow("CR") << cr;
        QTest::newRow("no break after the last line") << crlf.chopped(2);
        QTest::newRow("an empty line at the end") << crlf + "\r\n";
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + crlf;
    }
    void lineBreaksAndMarks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zpr"));
        QVERIFY(writeAll(path, ZUN_DATA(QByteArray, file)));
        auto loaded = ProjectModel::load(path);
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        QCOMPARE(loaded.model->toBytes(), sampleBytes());
    }

    // Each row gives damaged bytes, the line the error must name and a piece of text the message
    // must contain.
    void damagedFileNamesItsLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        const QByteArray s = sampleBytes();
        QTest::newRow("kind is not a number") << withLine(s, 7, "\tX") << 7 << "種類の値「X」";
        QTest::newRow("icon is not a number") << withLine(s, 3, "0x1") << 3 << "アイコンの値";
        QTest::newRow("item number is not a number")
            << withLine(s, 15, "\t\t3a") << 15 << "アイテム番号";
        QTest::newRow("empty number") << withLine(s, 2, "") << 2 << "数値ではありません";
        // 2147483648 is one above the largest signed 32-bit value, so it is refused as not a
        // number rather than wrapping around.
        QTest::newRow("number beyond 32 bits")
            << withLine(s, 20, "2147483648") << 20 << "数値ではありません";
        QTest::newRow("unknown kind 3") << withLine(s, 12, "\t\t3") << 12 << "不明な種類「3」";
        // A sign is accepted as part of a number: "-1" parses and only then fails as an unknown
        // kind.
        QTest::newRow("negative kind") << withLine(s, 2, "-1") << 2 << "不明な種類「-1」";
        QTest::newRow("last block cut after three lines")
            << s.left(s.lastIndexOf("\r\n\r\n")) + "\r\n"
            << 16 << "途切れています";
        QTest::newRow("one stray line at the end") << s + "x\r\n" << 21 << "途切れています";
        QTest::newRow("33 levels") << nested(32) << 33 * 5 << "階層が深すぎます";
        // A TAB on only the root's fifth line is enough to fail, at that line.
        QTest::newRow("first node is not top-level") << withLine(s, 5, "\t0") << 5 << "最上位";
        QTest::newRow("empty file") << QByteArray() << 1 << "項目がありません";
        QTest::newRow("no trash") << lines({"プロジェクト", "0", "0", "", "0"}) << 5 << "ごみ箱";
        // The trash block's kind and icon both become 0, so the second top-level node is a group;
        // the error names its kind line, 17.
        QTest::newRow("second top-level node is not the trash")
            << withLine(withLine(s, 17, "0"), 18, "0") << 17 << "ごみ箱";
        // Kind 1 on the root block's second line makes the root a file.
        QTest::newRow("root is a file") << withLine(s, 2, "1") << 2 << "プロジェクト";
    }
    void damagedFileNamesItsLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QTemporaryDir dir;
        // A non-ASCII file name, which the message must quote in full.
        const QString path = dir.filePath(QStringLiteral("壊れた.zpr"));
        QVERIFY(writeAll(path, file));

        auto loaded = ProjectModel::load(path);
        // A failed load returns no model at all, and the result carries the line as a number as
        // well as in the text.
        QVERIFY(!loaded.result.ok);
        QVERIFY(!loaded.model);
        QCOMPARE(loaded.result.line, line);
        const QString& msg = loaded.result.message;
        QVERIFY2(msg.contains(QStringLiteral("%1 行目").arg(line)), qPrintable(msg));
        QVERIFY2(msg.contains(ZUN_DATA(QString, says)), qPrintable(msg));
        QVERIFY2(msg.contains(path), qPrintable(msg));

        // An open project keeps what it had; the file is never written.
        auto model = ProjectModel::load(fixture(QStringLiteral("full.zpr"))).model;
        const QStringList before = dump(*model);
        // A load that fails on an open model leaves its tree and file name as they were.
        QVERIFY(!model->loadFromFile(path).ok);
        QCOMPARE(dump(*model), before);
        QCOMPARE(model->projectFileName(), fixture(QStringLiteral("full.zpr")));
        // The damaged file is still exactly the bytes written.
        QCOMPARE(readAll(path), file);
    }

    // Groups 31 TABs deep are the deepest that load, one short of the "33 levels" row; they must
    // also write back unchanged.
    void deepestLevelLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.zpr"));
        QVERIFY(writeAll(path, nested(31)));
        auto loaded = ProjectModel::load(path);
        QVERIFY2(loaded.result.ok, qPrintable(loaded.result.message));
        QCOMPARE(loaded.model->toBytes(), nested(31));
    }

    void missingFile()
    {
        // Even with nothing to read, the message names the path that was asked for.
        auto loaded = ProjectModel::load(QStringLiteral("/nonexistent/な.zpr"));
        QVERIFY(!loaded.model);
        QVERIFY(loaded.result.message.contains(QStringLiteral("/nonexistent/な.zpr")));
    }

    // A save that fails midway through writing, and one whose target folder does not exist.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full") << true;
        QTest::newRow("folder missing") << false;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        const QString path = diskFull ? dir.filePath(QStringLiteral("p.zpr"))
                                      : dir.filePath(QStringLiteral("gone/p.zpr"));
        auto model = ProjectModel::load(fixture(QStringLiteral("full.zpr"))).model;
        // The disk-full case first saves once so that an old file exists to protect.
        if (diskFull)
            QVERIFY(model->saveToFile(path).ok);
        const QByteArray before = diskFull ? readAll(path) : QByteArray();
        const QString fileBefore = model->projectFileName();

        // 200 items whose paths are about 30 bytes each make the file several kilobytes, far past
        // the 1024-byte limit.
        for (int i = 0; i < 200; ++i)
            model->addItem(model->root(), QStringLiteral("/a/long/enough/path/file%1.txt").arg(i),
                           true);
        QVERIFY(!model->isProjectSaved());
        ProjectResult r;
        {
            // The limit object lives only inside this block, so it covers this one save and not
            // the reads that follow.
            std::optional<FileSizeLimit> limit;
            if (diskFull)
                limit.emplace(1024);
            r = model->saveToFile(path);
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(path), qPrintable(r.message));
        QVERIFY2(r.message.contains(QStringLiteral("プロジェクトを保存できませんでした")),
                 qPrintable(r.message));
        // The system error text for EFBIG or ENOENT must be part of the message, next to the path
        // and the fixed wording.
        QVERIFY2(r.message.contains(systemErrorText(diskFull ? EFBIG : ENOENT)),
                 qPrintable(r.message));
        // After the failure the model stays unsaved and keeps its earlier file name.
        QVERIFY(!model->isProjectSaved());
        QCOMPARE(model->projectFileName(), fileBefore);
        if (diskFull) {
            QCOMPARE(readAll(path), before);
            // Hidden files are listed too, so no temporary or partial file may remain next to
            // p.zpr, whose content is checked just above.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.zpr"});
        } else {
            QVERIFY(!QFile::exists(path));
        }
    }

    // "Save as" takes the new name only with the whole file written; a write that fails
    // before or midway gives back every bit of the old state and leaves the target alone.
    void saveAsTakesTheNameOnlyWhenWritten_data()
    {
        // An empty string is the success row; the other rows name the way the write fails.
        QTest::addColumn<QString>("failure");
        QTest::newRow("written over an older file") << "";
        QTest::newRow("target not writable") << "read-only";
        QTest::newRow("disk full midway") << "disk full";
        QTest::newRow("folder missing") << "no folder";
    }
    void saveAsTakesTheNameOnlyWhenWritten()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("old.zpr"));
        // For "no folder" the target's folder does not exist; in every other row an older file
        // already sits at the target.
        const QString target = failure == QLatin1String("no folder")
                                   ? dir.filePath(QStringLiteral("gone/新しい名前.zpr"))
                                   : dir.filePath(QStringLiteral("新しい名前.zpr"));
        const QByteArray older("older project\r\n");
        if (failure != QLatin1String("no folder"))
            QVERIFY(writeAll(target, older));

        auto model = ProjectModel::load(fixture(QStringLiteral("full.zpr"))).model;
        // Saving as old.zpr renames the project to "old", the state every failing row must roll
        // back to.
        QVERIFY(model->saveAs(oldPath).ok);
        QCOMPARE(model->projectName(), QStringLiteral("old"));
        // Enough items that a small disk fills up in the middle of the file.
        for (int i = 0; i < 200; ++i)
            model->addItem(model->root(), QStringLiteral("/a/long/enough/path/file%1.txt").arg(i),
                           true);
        QVERIFY(!model->isProjectSaved());

        // A rollback needs all of these: a failure naming the target, the old name in both
        // projectName and the root caption, the old file name, still unsaved, and output starting
        // with the old root caption.
        const auto rolledBack = [&](const ProjectResult& r) {
            return !r.ok && r.message.contains(target) &&
                   model->projectName() == QLatin1String("old") &&
                   model->root()->caption() == QStringLiteral("プロジェクト - old") &&
                   model->projectFileName() == oldPath && !model->isProjectSaved() &&
                   model->toBytes().startsWith(QStringLiteral("プロジェクト - old\r\n").toUtf8());
        };
        if (failure.isEmpty()) {
            const ProjectResult r = model->saveAs(target);
            QVERIFY2(r.ok, qPrintable(r.message));
            QCOMPARE(model->projectName(), QStringLiteral("新しい名前"));
            QCOMPARE(model->root()->caption(), QStringLiteral("プロジェクト - 新しい名前"));
            QCOMPARE(model->projectFileName(), target);
            QVERIFY(model->isProjectSaved());
            QCOMPARE(readAll(target), model->toBytes());
            QVERIFY(readAll(target).startsWith(
                QStringLiteral("プロジェクト - 新しい名前\r\n").toUtf8()));
        } else if (failure == QLatin1String("read-only")) {
            // The target becomes read-only for everyone and the folder loses all write bits except
            // the owner's; the save then runs through ZunTest::asUnprivileged.
            QVERIFY(QFile::setPermissions(target,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
            QVERIFY(ZunTest::asUnprivileged([&] { return rolledBack(model->saveAs(target)); }));
        } else if (failure == QLatin1String("disk full")) {
            ProjectResult r;
            {
                // The same 1024-byte limit as above, scoped to this one saveAs.
                FileSizeLimit limit(1024);
                r = model->saveAs(target);
            }
            QVERIFY2(rolledBack(r), qPrintable(r.message));
        } else {
            const ProjectResult r = model->saveAs(target);
            QVERIFY2(rolledBack(r), qPrintable(r.message));
        }

        // On every failure the target is left alone: still absent, or still holding the older
        // bytes.
        if (!failure.isEmpty()) {
            if (failure == QLatin1String("no folder"))
                QVERIFY(!QFileInfo::exists(target));
            else
                QCOMPARE(readAll(target), older);
            // The sorted listing, hidden files included, must hold only old.zpr and, where it was
            // there before, the target, so no temporary file is left behind.
            QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            left.sort();
            QStringList expected{QStringLiteral("old.zpr")};
            if (failure != QLatin1String("no folder"))
                expected << QStringLiteral("新しい名前.zpr");
            expected.sort();
            QCOMPARE(left, expected);
        }
    }
};

ZUN_TEST(TestProjectFile)
#include "tst_projectfile.moc"
