// The output histories: newest first, no line twice (letter case ignored).
#include "tools/core/history.h"
#include "zuntest.h"

using namespace Zun;

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // Rows give the list before, the text added, the returned flag and the list after. A line
    // already present in any letter case, or empty text, leaves the list unchanged and returns
    // false.
    void add_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first") << QStringList{} << "a" << true << QStringList{"a"};
        QTest::newRow("newest first") << QStringList{"a"} << "b" << true << QStringList{"b", "a"};
        QTest::newRow("again") << QStringList{"b", "a"} << "a" << false << QStringList{"b", "a"};
        QTest::newRow("other letter case") << QStringList{"Abc"} << "aBC" << false << QStringList{"Abc"};
        QTest::newRow("empty") << QStringList{"a"} << "" << false << QStringList{"a"};
        // Text with CR LF or LF breaks adds each line as its own entry, keeping their order, ahead
        // of the older entries.
        QTest::newRow("lines of a text") << QStringList{"z"} << "x\r\ny\nw" << true
                                         << QStringList{"x", "y", "w", "z"};
    }
    void add()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        // addToHistory changes the list in place.
        QCOMPARE(addToHistory(before, text), ZUN_DATA(bool, added));
        QCOMPARE(before, ZUN_DATA(QStringList, after));
    }
};

ZUN_TEST(TestHistory)
#include "tst_history.moc"
