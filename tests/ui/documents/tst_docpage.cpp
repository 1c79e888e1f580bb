// The page object of a document tab: which page a widget belongs to, which view had the
// focus last, and the caption kept in step with the tab.
#include "documents/core/document.h"
#include "documents/ui/zunDocPage.h"
#include "zuntest.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A text page laid out as the window does: a divided pair of editors in a splitter and
// a byte view below; plain widgets stand in for the views.
struct Fixture {
    QTabWidget tabs;
    TZunDocPage* page = new TZunDocPage(PageKind::Text, std::make_shared<Zun::Document>());
    QSplitter* splitter = new QSplitter(page);
    QLineEdit* main = new QLineEdit(splitter);
    QLineEdit* sub = new QLineEdit(splitter);
    QLineEdit* hex = new QLineEdit(page);
    QLineEdit* outside = new QLineEdit(&tabs);
    Fixture()
    {
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(splitter);
        layout->addWidget(hex);
        page->setMainEdit(main);
        page->setSubEdit(sub);
        page->setHexView(hex);
        tabs.addTab(new QWidget, QStringLiteral("other"));
        tabs.addTab(page, QStringLiteral("a.txt"));
    }
};

} // namespace

class TestDocPage : public QObject {
    Q_OBJECT
private slots:
    void pageOfAWidget_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<bool>("inPage");
        QTest::newRow("the page itself") << "page" << true;
        QTest::newRow("a view inside a splitter") << "sub" << true;
        QTest::newRow("a widget of the tab control") << "outside" << false;
        QTest::newRow("the tab control") << "tabs" << false;
        QTest::newRow("none") << "null" << false;
    }
    void pageOfAWidget()
    {
        QFETCH(QString, widget);
        Fixture f;
        const QHash<QString, QWidget*> widgets = {{"page", f.page},
                                                  {"sub", f.sub},
                                                  {"outside", f.outside},
                                                  {"tabs", &f.tabs},
                                                  {"null", nullptr}};
        QTEST(TZunDocPage::of(widgets.value(widget)) == f.page, "inPage");
    }

    // The views are told apart by the page, not by what they are: the byte view having
    // the focus leaves no text editor focused, and a view that went hands over to the
    // main one.
    void focusedViewFollowsTheViews_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("edit");
        QTest::newRow("none yet: the main editor") << ""
                                                   << "main"
                                                   << "main";
        QTest::newRow("lower pane") << "sub"
                                    << "sub"
                                    << "sub";
        QTest::newRow("byte view") << "hex"
                                   << "hex"
                                   << "";
        QTest::newRow("not a view: ignored") << "outside"
                                             << "main"
                                             << "main";
        QTest::newRow("lower pane gone") << "sub deleted"
                                         << "main"
                                         << "main";
        QTest::newRow("byte view gone") << "hex deleted"
                                        << "main"
                                        << "main";
    }
    void focusedViewFollowsTheViews()
    {
        QFETCH(QString, focused);
        Fixture f;
        QHash<QString, QWidget*> widgets = {
            {"main", f.main}, {"sub", f.sub}, {"hex", f.hex}, {"outside", f.outside}};
        const QStringList step = focused.split(u' ');
        f.page->setFocusedView(widgets.value(step[0]));
        if (step.value(1) == u"deleted")
            delete widgets.take(step[0]);
        QCOMPARE(f.page->focusedView(), widgets.value(ZUN_DATA(QString, view)));
        QCOMPARE(f.page->focusedEdit<QWidget>(), widgets.value(ZUN_DATA(QString, edit)));
    }

    void binaryPageHasNoTextEditor()
    {
        QTabWidget tabs;
        auto* page = new TZunDocPage(PageKind::Binary, std::make_shared<Zun::Document>());
        auto* hex = new QLineEdit(page);
        page->setHexView(hex);
        tabs.addTab(page, QStringLiteral("b.bin"));
        QCOMPARE(page->focusedView(), hex);
        QCOMPARE(page->focusedEdit<QWidget>(), nullptr);
        QCOMPARE(page->mainEdit<QWidget>(), nullptr);
    }

    // One caption, whoever renames: the page renames its tab, and a tab renamed directly
    // is what the page reports.
    void captionIsTheTabText()
    {
        Fixture f;
        QCOMPARE(f.page->caption(), QStringLiteral("a.txt"));
        f.page->setCaption(QStringLiteral("b.txt"));
        QCOMPARE(f.tabs.tabText(1), QStringLiteral("b.txt"));
        QCOMPARE(f.tabs.tabText(0), QStringLiteral("other"));
        f.tabs.tabBar()->moveTab(1, 0);
        f.tabs.setTabText(0, QStringLiteral("c.txt"));
        QCOMPARE(f.page->caption(), QStringLiteral("c.txt"));
        // Out of its tab control the page keeps the caption it was given.
        f.tabs.removeTab(0);
        f.page->setParent(nullptr);
        f.page->setCaption(QStringLiteral("d.txt"));
        QCOMPARE(f.page->caption(), QStringLiteral("d.txt"));
        delete f.page;
    }
};

ZUN_TEST(TestDocPage)
#include "tst_docpage.moc"
