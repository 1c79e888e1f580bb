// The texts of the about box.
#include "tools/core/aboutinfo.h"
#include "versioninfo.h"
#include "zuntest.h"

using namespace Zun;

using Values = QList<std::pair<QString, QString>>;
// Registers the list of key and value pairs with the meta-type system so that QTest can store it
// in a data column; without it, addColumn<Values> in texts_data would not compile.
Q_DECLARE_METATYPE(Values)

class TestAboutInfo : public QObject {
    Q_OBJECT
private slots:
    // A break goes in only when an eleventh character follows: exactly ten stays whole. Full-width
    // characters count one each, so the eleven-character Japanese row breaks before its last
    // letter, not by display width.
    void breakAfterTenth_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("short") << "(C) 2026"
                               << "(C) 2026";
        QTest::newRow("ten characters") << "0123456789"
                                        << "0123456789";
        QTest::newRow("eleven characters") << "0123456789A"
                                           << "0123456789\nA";
        QTest::newRow("counted in characters") << "著作権表示ＡＢＣＤＥＦ"
                                               << "著作権表示ＡＢＣＤＥ\nＦ";
    }
    void breakAfterTenth()
    {
        QFETCH(QString, value);
        QTEST(Zun::breakAfterTenth(value), "expected");
    }

    void texts_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("versionLine");
        QTest::addColumn<QString>("copyright");
        QTest::newRow("file version") << Values{{"FileVersion", "1.2.3.4"}} << "ZunforoEE 1.2.3.4"
                                      << "";
        QTest::newRow("product version leaves the line") << Values{{"ProductVersion", "9.9"}} << ""
                                                         << "";
        QTest::newRow("both, product last")
            << Values{{"FileVersion", "1.2"}, {"ProductVersion", "9.9"}} << "ZunforoEE 1.2"
            << "";
        QTest::newRow("short copyright stays whole") << Values{{"LegalCopyright", "(C) Zun"}} << ""
                                                     << "(C) Zun";
        QTest::newRow("long copyright broken")
            << Values{{"LegalCopyright", "Copyright (C) 2026"}} << ""
            << "Copyright \n(C) 2026";
        QTest::newRow("no values") << Values{} << ""
                                   << "";
    }
    void texts()
    {
        QFETCH(Values, values);
        const AboutTexts t = aboutTexts(values);
        QTEST(t.versionLine, "versionLine");
        QTEST(t.copyright, "copyright");
    }

    void compiledInVersion()
    {
        const AboutTexts t = aboutTexts(versionValues());
        QCOMPARE(t.versionLine, QStringLiteral("ZunforoEE " ZUN_VERSION_STRING));
        QVERIFY(!QStringLiteral(ZUN_VERSION_STRING).isEmpty());
        QVERIFY(!t.copyright.isEmpty());
        QCOMPARE(t.supportUrl, QStringLiteral(ZUN_SUPPORT_URL));
    }
};

ZUN_TEST(TestAboutInfo)
#include "tst_aboutinfo.moc"
