// A file that would take more memory as text than the machine has: the window offers a
// binary page instead, and opens it as text when the user says No.
#include "app/ui/zunMainForm.h"
#include "documents/core/textmemory.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zuntest.h"

using namespace Zun;

namespace {
// The figure smallMachine reports as available memory. Each row sets it before the window starts.
qint64 g_available = -1;
qint64 smallMachine()
{
    return g_available;
}
} // namespace

class TestLargeFiles : public QObject {
    Q_OBJECT
private:
    // Records the boxes the window shows in asked and answers them from the queued answers. init
    // empties it for each row.
    ZunTest::MessageBoxes m_boxes;

private slots:
    void init() { m_boxes.clear(); }
    // Unsets the memory source after each row.
    void cleanup() { setAvailableMemorySource(nullptr); }

    void binaryPageOffered_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("binary");
        // Matches the file written below: "text line\n" is 10 bytes, and 400 repeats give 4000.
        // memoryForText of that size is just enough, and one byte less makes the window ask.
        const qint64 size = 4000;
        QTest::newRow("enough memory")
            << memoryForText(size) << QMessageBox::NoButton << false << false;
        QTest::newRow("short, Yes") << memoryForText(size) - 1 << QMessageBox::Yes << true << true;
        QTest::newRow("short, No opens as text")
            << memoryForText(size) - 1 << QMessageBox::No << true << false;
    }
    void binaryPageOffered()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        g_available = ZUN_DATA(qint64, available);
        // From here the window takes its available memory from smallMachine.
        setAvailableMemorySource(smallMachine);
        const QByteArray bytes = QByteArray("text line\n").repeated(400);
        ZunTest::Installation inst;
        inst.write("big.txt", bytes);
        const auto form = inst.start();
        // The enough-memory row queues no answer, since no box is expected.
        if (answer != QMessageBox::NoButton)
            m_boxes.answers << answer;
        QVERIFY(form->procOpenFile(inst.path("big.txt")));
        QCOMPARE(m_boxes.asked.size(), ZUN_DATA(bool, asked) ? 1 : 0);
        if (!m_boxes.asked.isEmpty()) {
            const MessageRequest& box = m_boxes.asked.first();
            QCOMPARE(box.caption, QStringLiteral("ファイルを開く"));
            QVERIFY(box.text.endsWith(QStringLiteral("バイナリモードで開きますか？")));
            QVERIFY(box.text.contains(QStringLiteral("big.txt")));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        }
        QVERIFY(form->currentPage());
        QCOMPARE(form->currentPage()->kind() == PageKind::Binary, ZUN_DATA(bool, binary));
        // Answering No must load the whole file as text, byte for byte.
        if (form->currentPage()->kind() == PageKind::Text)
            QCOMPARE(ZunTest::focusedEdit(form)->text().toUtf8(), bytes);
    }
};

ZUN_TEST(TestLargeFiles)
#include "tst_largefiles.moc"
