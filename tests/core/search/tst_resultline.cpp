// Result lines of a search in files, written and read back.
#include "search/core/resultline.h"
#include "zuntest.h"

using namespace Zun;

class TestResultLine : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a line of output and whether it reads as a result; file, line and column are
    // checked only for result rows. The file name is everything before the first " (line,column):"
    // group, so brackets, commas and blanks inside a path stay in the name.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isResult");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("plain") << "/src/a.c (12,5):  int x;" << true << "/src/a.c" << 12 << 5;
        QTest::newRow("path with brackets and commas")
            << "C:\\Program Files (x86)\\t,1\\a.txt (2,3):x (4,5):" << true
            << "C:\\Program Files (x86)\\t,1\\a.txt" << 2 << 3;
        QTest::newRow("the text holds a group too") << "/a b/c.txt (1,9):f (7,7):" << true
                                                    << "/a b/c.txt" << 1 << 9;
        // A number that does not fit, and a zero, still give a result, with line and column set to
        // 1.
        QTest::newRow("numbers too large") << "/a.txt (99999999999,3):x" << true << "/a.txt" << 1 << 1;
        QTest::newRow("zero") << "/a.txt (0,0):x" << true << "/a.txt" << 1 << 1;
        QTest::newRow("a message of the run") << "検索終了 : 3 件 (2 ファイル)" << false << "" << 0 << 0;
        // The group must follow a blank and a non-empty file name; without either the line is not
        // a result.
        QTest::newRow("no blank before the group") << "/a.txt(1,2):x" << false << "" << 0 << 0;
        QTest::newRow("no file name") << " (1,2):x" << false << "" << 0 << 0;
        QTest::newRow("empty") << "" << false << "" << 0 << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, isResult);
        const auto r = parseResultLine(text);
        QCOMPARE(r.has_value(), isResult);
        // Rows that are not results stop here, so their empty file and zero numbers are never
        // compared.
        if (!r)
            return;
        QCOMPARE(r->fileName, ZUN_DATA(QString, file));
        QCOMPARE(r->line, ZUN_DATA(int, line));
        QCOMPARE(r->column, ZUN_DATA(int, column));
    }

    void formatReadsBack()
    {
        // The path mixes a bracketed number, a comma, a percent sign with a digit, a blank and
        // Japanese, and the matched text starts with a tab; formatting then parsing must give back
        // the path and both numbers unchanged.
        const QString path = QStringLiteral("/tmp/x (1)/a,b/%2 日本.txt");
        const QString line = formatResultLine(path, 40, 7, u"\tあいう検索x");
        QCOMPARE(line, QStringLiteral("/tmp/x (1)/a,b/%2 日本.txt (40,7):\tあいう検索x"));
        const auto r = parseResultLine(line);
        QVERIFY(r);
        QCOMPARE(r->fileName, path);
        QCOMPARE(r->line, 40);
        QCOMPARE(r->column, 7);
    }
};

ZUN_TEST(TestResultLine)
#include "tst_resultline.moc"
