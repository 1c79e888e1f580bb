/*
 * Checks how handed-over names become planned file openings, how they are made absolute, and what
 * errno an empty-file creation reports. `plan` runs `planHandedOverFiles` with an existence
 * predicate backed by the row's `existing` set, then turns each planned file into a line through
 * `describe` and compares the lines with the row. The other slots call the hand-over and file
 * helpers directly on strings or on a fresh temporary folder. `ZUN_TEST` registers the class so
 * the common main runs it with the others.
 */
#include "app/core/handedoverfiles.h"
#include "documents/core/atomicwrite.h"
#include "platform/systemerror.h"
#include "zuntest.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Zun;

namespace {

// One planned file as a line: "open|create <name>[@a,b,c][ B009]".
QString describe(const HandedOverFile& f)
{
    // The name is the one the plan settled on, so a split-off triple no longer shows here:
    // "/d/b.txt[1,3,1]" can come out as "/d/b.txt".
    QString s = (f.create ? QStringLiteral("create ") : QStringLiteral("open ")) + f.fileName;
    // The three numbers are printed in the order the bracket gave them, so "[2,5,3]" becomes
    // "@2,5,3" in the expected lines.
    if (f.position.hasPosition)
        s += QStringLiteral("@%1,%2,%3")
                 .arg(f.position.first)
                 .arg(f.position.line)
                 .arg(f.position.top);
    // The " B009" mark stands only for `reportFailure`; in the rows it appears on first calls that
    // open an existing file, never on a creation.
    if (f.reportFailure)
        s += QStringLiteral(" B009");
    return s;
}

} // namespace

class TestHandedOverFiles : public QObject {
    Q_OBJECT
private slots:
    // `existing` lists the exact strings the predicate reports as present, `names` the hand-over
    // in its order, `laterCall` the second argument of the plan, and `expected` one `describe`
    // line for each planned file.
    void plan_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("laterCall");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("first call: existing file, its failure gets B009")
            << QStringList{"/d/a.txt"} << QStringList{"/d/a.txt"} << false
            << QStringList{"open /d/a.txt B009"};
        QTest::newRow("later call: existing file, no B009")
            << QStringList{"/d/a.txt"} << QStringList{"/d/a.txt"} << true
            << QStringList{"open /d/a.txt"};
        QTest::newRow("first call: existing name with a triple opens whole")
            << QStringList{"/d/b.txt", "/d/b.txt[1,3,1]"} << QStringList{"/d/b.txt[1,3,1]"} << false
            << QStringList{"open /d/b.txt[1,3,1] B009"};
        // Both the plain and the bracketed name exist here, and on a later call the plain file
        // wins; compare the first-call row above, where the same input opens whole.
        QTest::newRow("later call: triple split off when the plain file exists")
            << QStringList{"/d/b.txt", "/d/b.txt[1,3,1]"} << QStringList{"/d/b.txt[1,3,1]"} << true
            << QStringList{"open /d/b.txt@1,3,1"};
        QTest::newRow("later call: triple kept when the plain file is missing")
            << QStringList{"/d/c.txt[1,3,1]"} << QStringList{"/d/c.txt[1,3,1]"} << true
            << QStringList{"open /d/c.txt[1,3,1]"};
        // "/d/a" exists, but "[b]" holds no three numbers, so nothing is split off.
        QTest::newRow("later call: a bracket that is no triple stays whole")
            << QStringList{"/d/a", "/d/a[b].txt"} << QStringList{"/d/a[b].txt"} << true
            << QStringList{"open /d/a[b].txt"};
        QTest::newRow("missing file is created") << QStringList{} << QStringList{"/d/new.txt"}
                                                 << false << QStringList{"create /d/new.txt"};
        QTest::newRow("first call: missing name with triple opens the file at the caret")
            << QStringList{"/d/a.txt"} << QStringList{"/d/a.txt[2,5,3]"} << false
            << QStringList{"open /d/a.txt@2,5,3 B009"};
        QTest::newRow("later call: missing name with triple opens the file at the caret")
            << QStringList{"/d/a.txt"} << QStringList{"/d/a.txt[2,5,3]"} << true
            << QStringList{"open /d/a.txt@2,5,3"};
        // When neither form exists, the created file is the plain name and the numbers still go to
        // the position.
        QTest::newRow("missing name with triple: created without the triple")
            << QStringList{} << QStringList{"/d/n.txt[1,2,1]"} << true
            << QStringList{"create /d/n.txt@1,2,1"};
        QTest::newRow("missing name with a damaged triple is created whole")
            << QStringList{"/d/n"} << QStringList{"/d/n[1,x].txt"} << false
            << QStringList{"create /d/n[1,x].txt"};
        // Empty names leave no line, and the plan keeps the names' order even though it puts a
        // creation before an opening.
        QTest::newRow("empty names skipped, order kept")
            << QStringList{"/d/a.txt"} << QStringList{"", "/d/z.txt", "", "/d/a.txt"} << false
            << QStringList{"create /d/z.txt", "open /d/a.txt B009"};
        // Repeated names are not merged: each one gives its own opening.
        QTest::newRow("the same name twice opens twice")
            << QStringList{"/d/a.txt"} << QStringList{"/d/a.txt", "/d/a.txt"} << true
            << QStringList{"open /d/a.txt", "open /d/a.txt"};
    }
    void plan()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, names);
        QFETCH(bool, laterCall);
        QFETCH(QStringList, expected);
        // Lookups are exact string matches, so "/d/b.txt" and "/d/b.txt[1,3,1]" are separate
        // entries.
        const QSet<QString> files(existing.begin(), existing.end());
        const auto planned = planHandedOverFiles(
            names, laterCall, [&files](const QString& n) { return files.contains(n); });
        QStringList got;
        for (const HandedOverFile& f : planned) {
            // The page takes its caret from the position record: it must name the same file.
            QCOMPARE(f.position.fileName, f.fileName);
            got << describe(f);
        }
        QCOMPARE(got, expected);
    }

    // Every relative name is joined to the folder "/w/h" with a slash, and brackets are left as
    // they stand.
    void absoluteNames_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "a b.txt"
                                  << "/w/h/a b.txt";
        QTest::newRow("relative with caret") << "a.txt[1,2,3]"
                                             << "/w/h/a.txt[1,2,3]";
        QTest::newRow("absolute") << "/x/y.txt"
                                  << "/x/y.txt";
        // Not folded: the parent of a linked folder is the kernel's to find.
        QTest::newRow("parent kept as written") << "../y.txt"
                                                << "/w/h/../y.txt";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void absoluteNames()
    {
        QFETCH(QString, arg);
        QFETCH(QString, expected);
        // With one name the result must be exactly that one name.
        QCOMPARE(absoluteHandOverNames({arg}, "/w/h"), QStringList{expected});
        // `handOverText` ends each name with CRLF, so two copies of "/x/y.txt" give
        // "/x/y.txt\r\n/x/y.txt\r\n", and an empty name gives "\r\n\r\n".
        QCOMPARE(handOverText(absoluteHandOverNames({arg, arg}, "/w/h")),
                 expected + "\r\n" + expected + "\r\n");
    }

    void createEmptyFile_data()
    {
        // `error` is the errno the call must return, with 0 for success.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("new file") << "new.txt" << 0;
        QTest::newRow("existing file is left alone") << "plain.txt" << int(EEXIST);
        QTest::newRow("dangling link is not followed") << "dangling" << int(EEXIST);
        // Refused even for root: the reason is the system's, not a permission check.
        QTest::newRow("below a regular file") << "plain.txt/new.txt" << int(ENOTDIR);
        // The folder "nofolder" is never made, so its file cannot be created.
        QTest::newRow("missing folder") << "nofolder/new.txt" << int(ENOENT);
    }
    void createEmptyFile()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        // Each row starts in a fresh folder holding the 7-byte plain.txt and the dangling link.
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("keep me");
        plain.close();
        QVERIFY(QFile::link(dir.filePath("target.txt"), dir.filePath("dangling")));

        // The umask is fixed only around the call, so the mode check below does not depend on the
        // process's umask, and it is restored at once for the tests that follow.
        const mode_t oldMask = ::umask(027);
        const int got = Zun::createEmptyFile(dir.filePath(name));
        ::umask(oldMask);
        QCOMPARE(got, error);
        // In every row plain.txt keeps its 7 bytes: no case may truncate an existing file.
        QCOMPARE(QFileInfo(dir.filePath("plain.txt")).size(), 7);
        QVERIFY(!QFileInfo::exists(dir.filePath("target.txt")));
        if (error == 0) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
            QCOMPARE(st.st_size, off_t(0));
            // With umask 027 the mode is 0666 & ~027 = 0640.
            QCOMPARE(st.st_mode & 0777, mode_t(0640)); // 0666 less the umask
        }
    }

    // The hand-over's message and a save's message give the system's reason in the
    // same words.
    void creationAndSaveShareTheReason()
    {
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // An empty regular file is used as a folder, so the path can never be created.
        const QString path = dir.filePath("plain.txt/new.txt");
        const int err = Zun::createEmptyFile(path);
        QCOMPARE(err, int(ENOTDIR));
        const WriteResult saved = writeFileAtomically(path, "x");
        QVERIFY(!saved.ok);
        // The save's message must contain the same text that `systemErrorText` gives for the
        // ENOTDIR the creation returned.
        QVERIFY2(saved.message.contains(systemErrorText(err)), qPrintable(saved.message));
    }
};

// Adds this class's meta-object and a factory to the registry before main runs.
ZUN_TEST(TestHandedOverFiles)
#include "tst_handedoverfiles.moc"
