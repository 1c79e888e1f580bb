// Each fixture's outline against its ".outline" file. A mismatch writes "<fixture>.outline.new"
// beside it; ZUN_OUTLINE_REGENERATE=1 rewrites the ".outline" files instead (check the diff).
#include "outlinedump.h"
#include "zungolden.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>

using namespace Zun;

class TestOutlineGolden : public QObject {
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
};

void TestOutlineGolden::golden_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char* name :
         {"sample.c", "sample.cpp", "sample.java", "sample.pas", "sample.vb", "sample.txt",
          // Faults once seen: each of these used to loop for ever, lose members or list
          // them twice.
          "nested_struct_one_line.cs", "forward_classes.pas", "procedure_send.pas",
          "namespace_members.vb"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestOutlineGolden::golden()
{
    QFETCH(QString, fixture);
    const QDir dir(ZunTest::dataDir() + "/explorer");
    QFile source(dir.filePath(fixture));
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    const QStringList lines = ZunTest::editorLines(QString::fromUtf8(source.readAll()));
    const QByteArray actual = ZunTest::dumpOutline(ZunTest::outlineOf(fixture, lines)).toUtf8();

    ZunTest::compareWithGolden(actual, dir.filePath(fixture + ".outline"), "outline",
                               "ZUN_OUTLINE_REGENERATE");
}

ZUN_TEST(TestOutlineGolden)
#include "tst_outlinegolden.moc"
