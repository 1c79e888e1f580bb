// The about box: the compiled-in version, the buttons, the link's hover style, the menu.
#include "tools/ui/zunAboutForm.h"
#include "tools/ui/zunDialogExec.h"
#include "versioninfo.h"
#include "zuninstall.h"
#include "zuntest.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

using namespace Zun;

// Each test builds its own TForm2About. openUrl collects what the box opens, through a URL handler
// that linkClick registers.
class TestAboutBox : public QObject {
    Q_OBJECT
    QList<QUrl> m_opened;

public slots:
    // Stands in for the system browser.
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void texts()
    {
        TForm2About box;
        QCOMPARE(box.windowTitle(), QStringLiteral("バージョン"));
        // ZUN_VERSION_STRING is a string literal, joined at compile time to the program name.
        QCOMPARE(box.LabelVerName->text(), QStringLiteral("ZunforoEE " ZUN_VERSION_STRING));
        QVERIFY(!box.LabelZunCopy->text().isEmpty());
        QCOMPARE(box.LabelSupportURL->text(), QStringLiteral(ZUN_SUPPORT_URL));
    }

    void showsTheProgramIcon()
    {
        TForm2About box;
        const auto* icon = box.findChild<QLabel*>("ImageIcon");
        QVERIFY(icon);
        QVERIFY(!icon->isHidden());
        // The icon must be 48 by 48 and its centre pixel not fully transparent, so an empty pixmap
        // fails.
        const QImage image = icon->pixmap().toImage();
        QCOMPARE(image.size(), QSize(48, 48));
        QVERIFY(image.pixelColor(24, 24).alpha() > 0);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button"); // empty: Esc
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "btnAboutOk" << 1;
        QTest::newRow("Cancel") << "btnAboutCancel" << 2;
        // Esc is expected to close with OK's result 1, not Cancel's 2.
        QTest::newRow("Esc closes as OK") << "" << 1;
    }
    void buttons()
    {
        QFETCH(QString, button);
        TForm2About box;
        // open() shows the box without a nested event loop, so the test can click and then read
        // the result.
        box.open();
        if (button.isEmpty())
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            QTest::mouseClick(box.findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QTEST(box.result(), "result");
    }

    void linkHover()
    {
        TForm2About box;
        const QFont designed = box.LabelSupportURL->font();
        QVERIFY(!designed.underline());
        // Enter and Leave are sent straight to the label, with no mouse movement. After Leave the
        // whole font must equal the designed one, not merely lose its underline.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(box.LabelSupportURL, &enter);
        QVERIFY(box.LabelSupportURL->font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(box.LabelSupportURL, &leave);
        QCOMPARE(box.LabelSupportURL->font(), designed);
    }

    // A click opens the label's address and closes the box a moment later with Cancel's result.
    void linkClick()
    {
        // QDesktopServices calls the named slot for https addresses while it is registered. It is
        // unset at the end so later tests use the normal handler.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        TForm2About box;
        box.LabelSupportURL->setText(QStringLiteral("https://example.org/support"));
        box.open();
        QTest::mouseClick(box.LabelSupportURL, Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/support"))});
        // Right after the click the box is still shown. It closes later, and QTRY waits up to
        // three seconds for that.
        QVERIFY(box.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 3000);
        QCOMPARE(box.result(), 2);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void fromTheMenu()
    {
        ZunTest::Installation inst;
        auto form = inst.start();
        QString shown;
        // Records the version label of whichever about box the menu runs, and returns 1 for every
        // dialog.
        setDialogExecHook([&shown](QDialog* d) {
            if (auto* about = qobject_cast<TForm2About*>(d))
                shown = about->LabelVerName->text();
            return 1;
        });
        QAction* version = form->menuAction(QStringLiteral("menuHelpVersion"));
        QVERIFY(version);
        version->trigger();
        // The hook is reset to an empty function before the comparison, so a failed QCOMPARE does
        // not leave it installed.
        setDialogExecHook({});
        QCOMPARE(shown, QStringLiteral("ZunforoEE " ZUN_VERSION_STRING));
    }
};

ZUN_TEST(TestAboutBox)
#include "tst_aboutbox.moc"
