// The manual viewer: links between local pages, places on a page, pictures, and the
// refusal of anything outside the help folder with the viewer's error box.
#include "tools/ui/zunHelpForm.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zuntest.h"

#include <QImage>
#include <QScrollBar>

using namespace Zun;

namespace {
// Creates the parent folders, then writes the file from scratch. A failed QVERIFY returns only
// from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds a minimal UTF-8 page whose h1 repeats the title, so the view's plain text begins with the
// title as links() checks.
QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
           title + "</h1>" + body + "</body></html>";
}
} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_help;
    // Every message box is answered with Cancel. Each box's caption and text are logged together,
    // separated by '|' as links() expects.
    ZunTest::MessageBoxes m_messages{ZunTest::always(QMessageBox::Cancel),
                                     ZunTest::MessageBoxes::Log::CaptionAndText};
    // Members are initialised in declaration order, so this reference is bound after m_messages
    // exists.
    QStringList& m_boxes = m_messages.log; // captions and texts of the error boxes shown

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The help folder sits inside the temporary root. outside.html and outside.png go in the
        // root itself, one level above help, for the refusal cases.
        m_help = m_root.filePath("help");
        QByteArray filler;
        // Two hundred filler paragraphs before and after anchor s2 make intro.html tall enough
        // that jumping to s2 moves the scroll bar off 0.
        for (int i = 0; i < 200; ++i)
            filler += "<p>filler " + QByteArray::number(i) + "</p>";
        writeFile(m_help + "/index.html",
                  page("目次", "<a href=\"intro.html\">intro</a> <img src=\"pic.png\">"));
        writeFile(m_help + "/intro.html",
                  page("はじめに", filler + "<a name=\"s2\"></a><h2>second section</h2>" + filler));
        // sub/a.html climbs with ../ but stays inside the help folder, which must be allowed,
        // unlike ../outside.html.
        writeFile(m_help + "/sub/a.html", page("sub page", "<a href=\"../intro.html\">up</a>"));
        writeFile(m_root.filePath("outside.html"), page("secret", ""));
        QImage pic(4, 4, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QVERIFY(pic.save(m_help + "/pic.png"));
        QVERIFY(pic.save(m_root.filePath("outside.png")));
    }
    // QtTest runs init before every test function and every data row, so each row starts with an
    // empty box log.
    void init() { m_messages.clear(); }

    void links_data()
    {
        QTest::addColumn<QString>("from"); // page shown before the click, relative to help/
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");   // page shown after it
        QTest::addColumn<QString>("title");   // heading text the view shows
        QTest::addColumn<bool>("scrolled");   // moved to a place below the top
        QTest::addColumn<QString>("refused"); // path named in the error box; empty: no box
        QTest::newRow("relative page") << "index.html"
                                       << "intro.html"
                                       << "intro.html"
                                       << "はじめに" << false << "";
        QTest::newRow("page and place") << "index.html"
                                        << "intro.html#s2"
                                        << "intro.html"
                                        << "はじめに" << true << "";
        QTest::newRow("place on this page") << "intro.html"
                                            << "#s2"
                                            << "intro.html"
                                            << "はじめに" << true << "";
        QTest::newRow("up from a subfolder") << "sub/a.html"
                                             << "../intro.html"
                                             << "intro.html"
                                             << "はじめに" << false << "";
        // A missing page inside the folder is refused too, and the box names its full path under
        // help.
        QTest::newRow("missing page") << "index.html"
                                      << "missing.html"
                                      << "index.html"
                                      << "目次" << false << "/help/missing.html";
        QTest::newRow("outside the folder") << "index.html"
                                            << "../outside.html"
                                            << "index.html"
                                            << "目次" << false << "/outside.html";
        // Enough ../ parts to climb past the root. The box is expected to name the resolved path,
        // /etc/passwd.
        QTest::newRow("far outside") << "index.html"
                                     << "../../../../etc/passwd"
                                     << "index.html"
                                     << "目次" << false << "/etc/passwd";
        // An absolute file: address is refused just as a relative climb out of the folder is.
        QTest::newRow("file address") << "index.html"
                                      << "file:///etc/passwd"
                                      << "index.html"
                                      << "目次" << false << "/etc/passwd";
    }
    void links()
    {
        QFETCH(QString, from);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        QFETCH(bool, scrolled);
        QFETCH(QString, refused);
        // The viewer is given the help folder and opens index.html there as its start page.
        TForm12ZunHelp form(m_help);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.currentPage(), m_help + "/index.html");
        // Any other starting page is loaded first, and the load must succeed.
        if (from != QLatin1String("index.html"))
            QVERIFY(form.procOpenPage(m_help + "/" + from));
        QScrollBar* bar = form.IpHtmlPanel1->verticalScrollBar();
        // The bar is reset to the top, so that scrolled compares against a known position.
        bar->setValue(0);
        // Emitting anchorClicked runs the viewer's link handling as a click would, without needing
        // a link position on screen.
        emit form.IpHtmlPanel1->anchorClicked(QUrl(link));
        QCOMPARE(form.currentPage(), m_help + "/" + shown);
        QVERIFY2(form.IpHtmlPanel1->toPlainText().startsWith(title),
                 qPrintable(form.IpHtmlPanel1->toPlainText().left(40)));
        // Lets the jump to an anchor settle before the scroll position is read.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value() > 0, scrolled);
        if (refused.isEmpty()) {
            QCOMPARE(m_boxes, QStringList());
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY2(m_boxes[0].startsWith("Unable to open HTML file|HTML File: "),
                     qPrintable(m_boxes[0]));
            QVERIFY2(m_boxes[0].contains(refused), qPrintable(m_boxes[0]));
            // A CR LF and "Error: " follow the path, so each box carries the path and an error
            // text.
            QVERIFY2(m_boxes[0].contains("\r\nError: "), qPrintable(m_boxes[0]));
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("beside the page") << "pic.png" << true;
        QTest::newRow("missing") << "nothing.png" << false;
        QTest::newRow("outside the folder") << "../outside.png" << false;
        // The absolute address depends on the temporary root, which is only known at run time.
        // This name is swapped for it in the test body.
        QTest::newRow("absolute outside") << "OUTSIDE-ABSOLUTE" << false;
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(bool, loaded);
        if (name == QLatin1String("OUTSIDE-ABSOLUTE"))
            name = QUrl::fromLocalFile(m_root.filePath("outside.png")).toString();
        TForm12ZunHelp form(m_help);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QVariant v =
            form.IpHtmlPanel1->loadResource(QTextDocument::ImageResource, QUrl(name));
        QCOMPARE(v.isValid() && !v.toByteArray().isEmpty(), loaded);
        // The start page's own picture reached the document.
        const QVariant shown = form.IpHtmlPanel1->document()->resource(
            QTextDocument::ImageResource, QUrl::fromLocalFile(m_help + "/pic.png"));
        // Whatever the row, index.html's own img must already be in the document, keyed by its
        // absolute file URL.
        QVERIFY(shown.isValid());
    }

    void missingStartPage()
    {
        QTemporaryDir empty;
        // A folder without index.html gives no current page and an empty view, and shows no error
        // box.
        TForm12ZunHelp form(empty.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.currentPage().isEmpty());
        QVERIFY(form.IpHtmlPanel1->toPlainText().isEmpty());
        QCOMPARE(m_boxes, QStringList());
    }

    // The menu opens the program's own help folder, whatever the current folder is.
    void fromTheMenu()
    {
        ZunTest::Installation inst;
        inst.write("help/index.html", page("installed", ""));
        const QString before = QDir::currentPath();
        // The current folder is moved to temp, so a help path resolved against the current folder
        // would miss the installed one. It is restored at the end.
        QDir::setCurrent(QDir::tempPath());
        auto form = inst.start();
        ZunTest::showActive(form.get());
        QAction* manual = form->menuAction(QStringLiteral("menuHelpManualOnline"));
        QVERIFY(manual);
        manual->trigger();
        auto* viewer = form->findChild<TForm12ZunHelp*>(QStringLiteral("Form12ZunHelp"));
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("マニュアル"));
        // Canonical paths are compared, since either path may reach the file through relative
        // parts or links.
        QCOMPARE(QFileInfo(viewer->currentPage()).canonicalFilePath(),
                 QFileInfo(inst.path("help/index.html")).canonicalFilePath());
        // Triggering the menu again must reuse the open viewer: still exactly one TForm12ZunHelp
        // child.
        manual->trigger();
        QCOMPARE(form->findChildren<TForm12ZunHelp*>().size(), 1);
        QDir::setCurrent(before);
    }
};

ZUN_TEST(TestHelpViewer)
#include "tst_helpviewer.moc"
