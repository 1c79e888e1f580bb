// Where a link of the manual leads: pages and places inside the help folder only.
#include "tools/core/helplink.h"
#include "zuntest.h"

#include <QTemporaryDir>

using namespace Zun;

// One temporary tree serves every row. initTestCase builds it once and it lives until the object
// is destroyed.
class TestHelpLinks : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    // The absolute help folder. It is the base handed to resolveHelpLink and the prefix that every
    // accepted path is expected to carry.
    QString m_help;

private slots:
    // help-other shares its name's start with help, so a containment check that only compares
    // string prefixes would wrongly accept it. outside/ is the target of every escape attempt.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QDir root(m_root.path());
        QVERIFY(root.mkpath("help/sub"));
        QVERIFY(root.mkpath("help-other"));
        QVERIFY(root.mkpath("outside"));
        m_help = root.filePath("help");
        // The files are opened for writing only to create them empty; no row reads their contents.
        for (const char* f : {"help/index.html", "help/intro.html", "help/sub/a.html",
                              "help-other/x.html", "outside/secret.html"}) {
            QFile file(root.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A link in the folder that leads out of it.
        QVERIFY(QFile::link(root.filePath("outside"), root.filePath("help/escape")));
    }

    // current and path are relative to help/. An empty path marks a refused link, and then
    // fragment is not checked. An accepted link need not exist ("gone.html"), but a bare place
    // with no current page is refused.
    void resolve_data()
    {
        QTest::addColumn<QString>("current"); // relative to help/, empty: no page yet
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path"); // relative to help/, empty: refused
        QTest::addColumn<QString>("fragment");
        QTest::newRow("relative page") << "index.html"
                                       << "intro.html"
                                       << "intro.html"
                                       << "";
        QTest::newRow("page and place") << "index.html"
                                        << "intro.html#s2"
                                        << "intro.html"
                                        << "s2";
        QTest::newRow("place on this page") << "intro.html"
                                            << "#top"
                                            << "intro.html"
                                            << "top";
        QTest::newRow("place before any page") << ""
                                               << "#top"
                                               << ""
                                               << "";
        QTest::newRow("no page yet: the folder") << ""
                                                 << "intro.html"
                                                 << "intro.html"
                                                 << "";
        QTest::newRow("missing page is still a page") << "index.html"
                                                      << "gone.html"
                                                      << "gone.html"
                                                      << "";
        QTest::newRow("into a subfolder") << "index.html"
                                          << "sub/a.html"
                                          << "sub/a.html"
                                          << "";
        // The target is taken relative to the current page's folder, here help/sub, so ".." lands
        // back in help/.
        QTest::newRow("relative to the page's folder") << "sub/a.html"
                                                       << "../intro.html"
                                                       << "intro.html"
                                                       << "";
        QTest::newRow("backslashes") << "index.html"
                                     << "sub\\a.html"
                                     << "sub/a.html"
                                     << "";
        // Percent escapes are decoded before the path is judged, so the same decoding must also
        // catch the escaped ".." row below.
        QTest::newRow("escaped name") << "index.html"
                                      << "intro%2Ehtml"
                                      << "intro.html"
                                      << "";
        // A placeholder. resolve() swaps it for a file address built from m_help, because the
        // temporary path is unknown when the rows are built.
        QTest::newRow("file address inside") << "index.html"
                                             << "FILE-INSIDE"
                                             << "intro.html"
                                             << "";
        QTest::newRow("up and out") << "index.html"
                                    << "../../etc/passwd"
                                    << ""
                                    << "";
        QTest::newRow("up and out, backslashes") << "index.html"
                                                 << "..\\outside\\secret.html"
                                                 << ""
                                                 << "";
        QTest::newRow("up and out, escaped") << "index.html"
                                             << "%2E%2E/outside/secret.html"
                                             << ""
                                             << "";
        // Refusing this row requires comparing whole path components: "help-other" begins with the
        // text "help".
        QTest::newRow("sibling folder sharing the name's start") << "index.html"
                                                                 << "../help-other/x.html"
                                                                 << ""
                                                                 << "";
        QTest::newRow("absolute path") << "index.html"
                                       << "/etc/passwd"
                                       << ""
                                       << "";
        QTest::newRow("file address outside") << "index.html"
                                              << "file:///etc/passwd"
                                              << ""
                                              << "";
        // help/escape is a symbolic link to outside/. The path is inside the folder as text, so
        // refusing it requires resolving links.
        QTest::newRow("symbolic link out") << "index.html"
                                           << "escape/secret.html"
                                           << ""
                                           << "";
        // From sub/a.html, ".." names help/ itself. That is a folder, not a page, and it is
        // refused.
        QTest::newRow("the folder itself") << "sub/a.html"
                                           << ".."
                                           << ""
                                           << "";
        QTest::newRow("network address") << "index.html"
                                         << "https://example.org/x.html"
                                         << ""
                                         << "";
        QTest::newRow("drive letter") << "index.html"
                                      << "C:/Windows/win.ini"
                                      << ""
                                      << "";
    }
    // An empty current becomes a null page, which stands for "no page shown yet". Relative targets
    // are then taken from the help folder.
    void resolve()
    {
        QFETCH(QString, current);
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFETCH(QString, fragment);
        if (target == QLatin1String("FILE-INSIDE"))
            target = QUrl::fromLocalFile(m_help + "/intro.html").toString();
        const QString page = current.isEmpty() ? QString() : m_help + "/" + current;
        const HelpLink r = resolveHelpLink(m_help, page, target);
        // For refusals only the kind and a non-empty error text are required; path and fragment
        // may hold anything.
        if (path.isEmpty()) {
            QCOMPARE(r.kind, HelpLink::Kind::Refused);
            QVERIFY(!r.error.isEmpty());
            return;
        }
        QCOMPARE(r.kind, HelpLink::Kind::Page);
        // The expected path is absolute and normalized: backslashes turned to slashes, ".." and
        // escapes resolved, with no trailing fragment.
        QCOMPARE(r.path, m_help + "/" + path);
        QCOMPARE(r.fragment, fragment);
    }
};

ZUN_TEST(TestHelpLinks)
#include "tst_helplinks.moc"
