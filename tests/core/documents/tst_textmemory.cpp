// Whether a file would take more memory as text than the machine has.
#include "documents/core/textmemory.h"
#include "zuntest.h"

using namespace Zun;

class TestTextMemory : public QObject {
    Q_OBJECT
private slots:
    void availableMemoryIn_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("bytes");
        // Only the MemAvailable line is used, counted in kB and multiplied by 1024, so 23383244 kB
        // gives 23944441856 bytes whatever MemTotal and MemFree say.
        QTest::newRow("kernel's text")
            << QByteArray("MemTotal:       24576000 kB\nMemFree:         1000 kB\n"
                          "MemAvailable:   23383244 kB\nBuffers:  10 kB\n")
            << qint64(23383244) * 1024;
        // -1 stands for unknown and comes back for a missing line, a value that is not a number, a
        // unit other than kB, and empty input.
        QTest::newRow("older kernel without the line")
            << QByteArray("MemTotal: 1000 kB\nMemFree: 500 kB\n") << qint64(-1);
        QTest::newRow("not a number") << QByteArray("MemAvailable: lots kB\n") << qint64(-1);
        QTest::newRow("another unit") << QByteArray("MemAvailable: 5 MB\n") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        // The last line is parsed even without its newline: 2 kB gives 2048 bytes.
        QTest::newRow("last line without break")
            << QByteArray("MemAvailable: 2 kB") << qint64(2048);
    }
    void availableMemoryIn()
    {
        QCOMPARE(Zun::availableMemoryIn(ZUN_DATA(QByteArray, meminfo)), ZUN_DATA(qint64, bytes));
    }

    void runsShort_data()
    {
        QTest::addColumn<qint64>("file");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("shortOfMemory");
        const qint64 gb = qint64(1) << 30;
        QTest::newRow("1 GB on this machine") << gb << 23 * gb << false;
        // The text takes more memory than the file's own size: 1 GB fits into 23 GB available, 10
        // GB does not.
        QTest::newRow("10 GB on this machine") << 10 * gb << 23 * gb << true;
        // The bound is inclusive: exactly memoryForText(file) is enough, one byte less is short.
        QTest::newRow("exactly enough") << gb << memoryForText(gb) << false;
        QTest::newRow("a byte short") << gb << memoryForText(gb) - 1 << true;
        // An unknown amount (-1) never reports a shortage, however big the file.
        QTest::newRow("memory unknown") << 100 * gb << qint64(-1) << false;
        QTest::newRow("empty file, no memory left") << qint64(0) << qint64(0) << false;
    }
    void runsShort()
    {
        QCOMPARE(textWouldRunShort(ZUN_DATA(qint64, file), ZUN_DATA(qint64, available)),
                 ZUN_DATA(bool, shortOfMemory));
    }
};

ZUN_TEST(TestTextMemory)
#include "tst_textmemory.moc"
