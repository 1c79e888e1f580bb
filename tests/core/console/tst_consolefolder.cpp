// The folder a console starts in, from a document or a project item.
#include "console/core/consolefolder.h"

#include "zuntest.h"

class TestConsoleFolder : public QObject {
    Q_OBJECT

private slots:
    void document_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        // An empty name gives an empty folder; choosing the program's directory then falls to the
        // caller.
        QTest::newRow("unsaved document: the program's directory") << ""
                                                                   << "";
        // A file's folder is returned with its trailing separator.
        QTest::newRow("file: its folder") << "/w/src/a.txt"
                                          << "/w/src/";
        QTest::newRow("file at the top: the root") << "/a.txt"
                                                   << "/";
    }
    void document()
    {
        QFETCH(QString, fileName);
        QTEST(Zun::consoleFolderOfDocument(fileName), "expected");
    }

    void projectItem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file item: its folder") << "/w/src/a.txt" << true << "/w/src/";
        // A directory gets exactly one trailing separator, whether or not it already had one.
        QTest::newRow("directory item: itself") << "/w/src" << false << "/w/src/";
        QTest::newRow("directory item with its separator") << "/w/src/" << false << "/w/src/";
        QTest::newRow("the root directory") << "/" << false << "/";
        QTest::newRow("root and trash have no path") << "" << false << "";
        // A path that does not start with "/" is not taken as a folder, even when it contains a
        // slash, so a group gives an empty result.
        QTest::newRow("group: its name is no folder") << "sources" << false << "";
        QTest::newRow("group named like a path") << "src/old" << false << "";
    }
    void projectItem()
    {
        QFETCH(QString, path);
        QFETCH(bool, isFile);
        QTEST(Zun::consoleFolderOfProjectItem(path, isFile), "expected");
    }
};

ZUN_TEST(TestConsoleFolder)
#include "tst_consolefolder.moc"
