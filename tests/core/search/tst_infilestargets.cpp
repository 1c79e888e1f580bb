/*
 * Checks checkInFilesTargets against a table. Each row gives the filter, the project and directory
 * choices and the directory text, and expects one message plus the targets as the function leaves
 * them. Every call gets "/cwd" as the working folder, so a bare file name shows where it is
 * resolved. Rows that pass expect an empty message.
 */
#include <QtTest/QtTest>

#include "search/core/infilestargets.h"
#include "zuntest.h"

using namespace Zun;

class TestInFilesTargets : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("directoryText");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("singleFile");
        QTest::addColumn<bool>("projectAfter");
        QTest::addColumn<bool>("directoryAfter");
        QTest::addColumn<QString>("directoryAfterText");

        const QString group = QStringLiteral("検索グループを選択して下さい。");
        const QString none;
        // The filter is checked first, so an empty one gives its message even though no target is
        // chosen either.
        QTest::newRow("empty filter comes first")
            << "" << false << false << "" << QStringLiteral("検索フィルターを指定して下さい。")
            << false << false << false << "";
        QTest::newRow("patterns with a directory")
            << "*.cpp *.h" << false << true << "/src" << none << false << false << true << "/src";
        QTest::newRow("patterns with the project only")
            << "*.*" << true << false << "/src" << none << false << true << false << "/src";
        QTest::newRow("no target")
            << "*.*" << false << false << "/src" << group << false << false << false << "/src";
        QTest::newRow("directory checked but empty")
            << "*.*" << false << true << "" << QStringLiteral("検索ディレクトリを指定して下さい。")
            << false << false << true << "";
        // Choosing only the project passes the target check, but an empty directory text still
        // fails.
        QTest::newRow("project alone still needs a directory text")
            << "*.*" << true << false << "" << QStringLiteral("検索ディレクトリを指定して下さい。")
            << false << true << false << "";
        // A filter holding a full path becomes a single-file search. The project is cleared and
        // directory is set, and the text becomes the file's folder: "/home/u/a.txt" gives
        // "/home/u", whatever text was typed.
        QTest::newRow("a full path searches that file in its folder")
            << "/home/u/a.txt" << true << false << "/elsewhere" << none << true << false << true
            << "/home/u";
        // The folder of "/a.txt" is "/", not an empty string.
        QTest::newRow("a file in the root folder")
            << "/a.txt" << false << false << "" << none << true << false << true << "/";
        // A bare name is taken as a file in the working folder, so the text becomes "/cwd". Both
        // targets are still cleared, so the group message comes back.
        QTest::newRow("a bare name leaves no target")
            << "a.txt" << true << true << "/src" << group << true << false << false << "/cwd";
    }
    void check()
    {
        QFETCH(QString, filter);
        QFETCH(bool, project);
        QFETCH(bool, directory);
        QFETCH(QString, directoryText);
        QFETCH(QString, message);
        const InFilesCheck c =
            checkInFilesTargets({filter, project, directory, directoryText, false}, "/cwd");
        QCOMPARE(c.message, message);
        QTEST(c.targets.singleFile, "singleFile");
        QTEST(c.targets.project, "projectAfter");
        QTEST(c.targets.directory, "directoryAfter");
        QTEST(c.targets.directoryText, "directoryAfterText");
    }
};

ZUN_TEST(TestInFilesTargets)
#include "tst_infilestargets.moc"
