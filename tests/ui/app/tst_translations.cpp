/*
 * Tests installQtTranslations, which loads Qt's own translation for a locale and returns the
 * language it loaded, and removeQtTranslations, which takes it away again. Qt's standard texts are
 * read through QCoreApplication::translate and from the buttons of a fresh QMessageBox.
 */
#include "app/ui/zunTranslations.h"
#include "zuntest.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Zun;

// Qt's standard buttons follow the user's language where Qt has it, and are Japanese,
// like the program's own texts, everywhere else.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // Removes whatever translation the last row loaded, so later test cases see Qt's untranslated
    // texts.
    void cleanupTestCase() { removeQtTranslations(); }

    void standardButtons_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("yes");
        const QString jaCancel = QString::fromUtf8("キャンセル");
        const QString jaYes = QString::fromUtf8("はい(&Y)");
        QTest::newRow("Japanese") << "ja_JP"
                                  << "ja" << jaCancel << jaYes;
        // The C, English and Swahili rows all expect the Japanese file to be loaded and Japanese
        // texts.
        QTest::newRow("C locale falls back to Japanese") << "C"
                                                         << "ja" << jaCancel << jaYes;
        // Qt ships an English file too; English still means Japanese here.
        QTest::newRow("English falls back to Japanese") << "en_US"
                                                        << "ja" << jaCancel << jaYes;
        QTest::newRow("no Qt translation (Swahili) falls back to Japanese")
            << "sw_KE"
            << "ja" << jaCancel << jaYes;
        QTest::newRow("German has its own") << "de_DE"
                                            << "de"
                                            << "Abbrechen"
                                            << "&Ja";
    }
    void standardButtons()
    {
        QFETCH(QString, locale);
        QFETCH(QString, loaded);
        QFETCH(QString, cancel);
        QFETCH(QString, yes);
        // The returned language code tells which file was loaded, for example "ja" for sw_KE.
        QCOMPARE(installQtTranslations(QLocale(locale)), loaded);
        // The Cancel text is read in Qt's QPlatformTheme context, where standard button texts are
        // translated.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        // Buttons take their texts when they are made: after the translation is loaded.
        QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
    }

    // Loading German and then Japanese leaves only Japanese in effect, and after removal the
    // source text "Cancel" comes back.
    void laterCallReplacesTheEarlier()
    {
        QCOMPARE(installQtTranslations(QLocale("de_DE")), QStringLiteral("de"));
        QCOMPARE(installQtTranslations(QLocale("ja_JP")), QStringLiteral("ja"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QString::fromUtf8("キャンセル"));
        removeQtTranslations();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
};

ZUN_TEST(TestTranslations)
#include "tst_translations.moc"
