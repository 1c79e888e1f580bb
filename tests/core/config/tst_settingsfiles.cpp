/*
 * Covers loading and saving config files on disk through loadCfgFile, loadCfgFiles and
 * saveCfgFiles. Each is given a writer callback that returns an empty string on success and a
 * message on failure. A missing file is created from its default lines, and a clean file is read
 * as it stands. A damaged file is copied beside itself before anything may overwrite it, and its
 * readable lines are completed from the defaults. A file with no defaults, the trace, may be empty
 * or absent without counting as damaged. cfgLoadReport turns a load result into text that names
 * the affected paths in native form.
 */
#include "config/core/settings.h"
#include "config/core/settingsfiles.h"
#include "documents/core/atomicwrite.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Zun;

namespace {

// Gives an empty array for a missing file as well as an empty one, so tests check whether a file
// exists separately where that matters.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Any open failure or short write fails the calling test before it goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The program's writer.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    // Matches the writer contract: an empty string means the write succeeded.
    const WriteResult w = writeFileAtomically(path, bytes);
    return w.ok ? QString() : w.message;
}

} // namespace

class TestSettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void missingFileGetsDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zunforo.zus");
        const QStringList defaults = defaultUserTextLines();
        const CfgFileLoad r = loadCfgFile(path, &defaults, writeFile);
        QVERIFY(r.created && r.writable && !r.damaged());
        QCOMPARE(r.lines, defaults);
        // The created file holds exactly the default bytes.
        QCOMPARE(readAll(path), cfgBytesFromLines(defaults));
        QVERIFY(cfgLoadReport(path, r).isEmpty());
    }

    void cleanFileReadsAsItIs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zunforo.zus");
        const QByteArray bytes("[sentence]\r\n0=a\r\nb;\r\n");
        writeAll(path, bytes);
        const QStringList defaults = defaultUserTextLines();
        const CfgFileLoad r = loadCfgFile(path, &defaults, writeFile);
        QVERIFY(!r.damaged() && r.writable && !r.created);
        // Missing keys of a clean file stay missing: only damage is completed.
        QCOMPARE(cfgBytesFromLines(r.lines), bytes);
        // No kept copy or other file appears beside a clean file.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList{"zunforo.zus"});
    }

    // A damaged file's bytes are kept beside it before anything may write over it; the
    // lines that read cleanly are completed from the defaults.
    void damagedFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hasDefaults");
        QTest::addColumn<QStringList>("lines");
        QByteArray binary(4096, '\0');
        for (int i = 0; i < binary.size(); ++i) {
            const int b = (i * 7919 + 13) % 256;
            // CR and LF become NUL, so the 4096 bytes form one line and no part of them reads as a
            // usable config line; the result is all defaults.
            binary[i] = char(b == '\r' || b == '\n' ? 0 : b); // one line, NULs and all
        }
        QTest::newRow("binary") << binary << true << defaultUserTextLines();
        QTest::newRow("cut user text")
            << QByteArray("[sentence]\r\n0=kept;\r\n1=half a te") << true
            << (QStringList{"[sentence]", "0=kept;"} + defaultUserTextLines().mid(2));
        QTest::newRow("trace with a foreign byte")
            << QByteArray("/a.txt,1,2,0\r\n/b\xE9.txt,1,1,0\r\n") << false
            << QStringList{"/a.txt,1,2,0"};
    }
    void damagedFileIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hasDefaults);
        QTemporaryDir dir;
        const QString path = dir.filePath("zunforo.zus");
        writeAll(path, bytes);
        const QStringList defaults = defaultUserTextLines();
        // hasDefaults false stands for the trace file, which is loaded with no default lines.
        const CfgFileLoad r = loadCfgFile(path, hasDefaults ? &defaults : nullptr, writeFile);
        QVERIFY(r.damaged());
        QVERIFY(r.writable);
        QCOMPARE(r.lines, ZUN_DATA(QStringList, lines));
        QCOMPARE(r.keptCopy, path + ".damaged");
        QCOMPARE(readAll(path + ".damaged"), bytes);
        // Loading only reads the damaged file and keeps a copy beside it; the original bytes stay
        // in place.
        QCOMPARE(readAll(path), bytes); // loading writes nothing over it
        const QString report = cfgLoadReport(path, r);
        QVERIFY(report.contains(QDir::toNativeSeparators(path)));
        QVERIFY(report.contains(QDir::toNativeSeparators(path + ".damaged")));

        // The same damage found again is not copied twice; another one gets a new name.
        QCOMPARE(loadCfgFile(path, &defaults, writeFile).keptCopy, path + ".damaged");
        writeAll(path, bytes + "\xFF");
        QCOMPARE(loadCfgFile(path, &defaults, writeFile).keptCopy, path + ".damaged2");
        QCOMPARE(readAll(path + ".damaged"), bytes);
    }

    void emptyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zunforo.zcf");
        writeAll(path, QByteArray());
        const QStringList defaults = defaultMainConfigLines();
        const CfgFileLoad r = loadCfgFile(path, &defaults, writeFile);
        QVERIFY(r.damaged() && r.writable);
        QCOMPARE(r.lines, defaults);
        // An empty main file is damaged and gets the defaults, but there are no bytes to copy.
        QVERIFY(r.keptCopy.isEmpty()); // nothing to keep
        // The trace is empty when no position was recorded: that is no damage.
        const CfgFileLoad trace = loadCfgFile(path, nullptr, writeFile);
        QVERIFY(!trace.damaged() && trace.lines.isEmpty());
    }

    void copyThatCannotBeKeptBlocksWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zunforo.zcf");
        const QByteArray bytes("[form dim]\r\nheight=\xFF;\r\n");
        writeAll(path, bytes);
        // A folder the user may read but not write (for root: run as nobody).
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
        // For root the checks run as an unprivileged user, since root would ignore these
        // permissions.
        const bool checked = ZunTest::asUnprivileged([&path, &bytes] {
            const QStringList defaults = defaultMainConfigLines();
            const CfgFileLoad r = loadCfgFile(path, &defaults, writeFile);
            return r.damaged() && !r.writable && !r.error.isEmpty() && r.keptCopy.isEmpty() &&
                   cfgLoadReport(path, r).contains(QStringLiteral("書き込みません")) &&
                   loadSettings(r.lines).formHeight == 600 && readAll(path) == bytes;
        });
        // Write permission is restored before QVERIFY(checked), which returns early on failure, so
        // QTemporaryDir can still remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(checked);
        QVERIFY(!QFileInfo::exists(path + ".damaged"));
    }

    // One start's files: the missing ones are created, a damaged one is reported and
    // kept, and the cursor trace, which has no defaults, stays absent.
    void filesOfOneStart()
    {
        QTemporaryDir dir;
        const QString cfgDir = dir.path() + QLatin1Char('/');
        const QByteArray cut("[sentence]\r\n0=kept;\r\n1=half a te");
        writeAll(cfgDir + "zunforo.zus", cut);
        const QStringList mainDefaults = defaultMainConfigLines();
        const QStringList userTextDefaults = defaultUserTextLines();
        // The main file is missing and gets created; the user-text file is cut short and gets
        // damaged; the trace has no defaults and no file, so its lines stay empty and it is not
        // created.
        const CfgFilesLoad r = loadCfgFiles(cfgDir,
                                            {{kMainCfgFile, &mainDefaults},
                                             {kUserTextFile, &userTextDefaults},
                                             {kTraceFile, nullptr}},
                                            writeFile);
        QCOMPARE(r.lines.size(), 3);
        QCOMPARE(r.lines[0], mainDefaults);
        QCOMPARE(readAll(cfgDir + "zunforo.zcf"), cfgBytesFromLines(mainDefaults));
        QCOMPARE(r.lines[1], (QStringList{"[sentence]", "0=kept;"} + userTextDefaults.mid(2)));
        QCOMPARE(readAll(cfgDir + "zunforo.zus"), cut);
        QVERIFY(r.lines[2].isEmpty());
        QVERIFY(!QFileInfo::exists(cfgDir + "zunforo.zct"));
        // Only the user-text file is damaged, and its report names that file.
        QCOMPARE(r.damagedReports.size(), 1);
        QVERIFY(r.damagedReports[0].contains(QDir::toNativeSeparators(cfgDir + "zunforo.zus")));
        QVERIFY(r.failureReports.isEmpty());
        QVERIFY(r.notWritable.isEmpty());
    }

    // Every save writes each file but those left alone for the run, and says why a
    // write failed without stopping at it.
    void savingSkipsFilesLeftAlone()
    {
        QTemporaryDir dir;
        const QString cfgDir = dir.path() + QLatin1Char('/');
        const QStringList main = defaultMainConfigLines();
        const QStringList userTexts = defaultUserTextLines();
        const QStringList trace{"/a.txt,1,2,0"};
        QStringList tried;
        // Records each file handed to the writer and fails the user-text file, to show that saving
        // goes on after a failure.
        const auto write = [&tried](const QString& path, const QByteArray& bytes) {
            tried << QFileInfo(path).fileName();
            if (path.endsWith(QLatin1String(kUserTextFile)))
                return QStringLiteral("no space left");
            return writeFile(path, bytes);
        };
        const QStringList failures = saveCfgFiles(
            cfgDir, {{kMainCfgFile, &main}, {kUserTextFile, &userTexts}, {kTraceFile, &trace}},
            {QLatin1String(kMainCfgFile)}, write);
        QCOMPARE(tried, (QStringList{kUserTextFile, kTraceFile}));
        // Only the failure message is collected; the trace is still written after it.
        QCOMPARE(failures, QStringList{"no space left"});
        QVERIFY(!QFileInfo::exists(cfgDir + kMainCfgFile));
        QCOMPARE(readAll(cfgDir + kTraceFile), cfgBytesFromLines(trace));
    }
};

ZUN_TEST(TestSettingsFiles)
#include "tst_settingsfiles.moc"
