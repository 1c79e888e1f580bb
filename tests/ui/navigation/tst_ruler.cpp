// The column ruler and its caret marker above an editor.
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "zuntest.h"

#include <QFontDatabase>
#include <QVBoxLayout>

using namespace Zun;
using Sci = QsciScintillaBase;

namespace {

// Builds a shown window with the ruler panel stacked above an editor, so the tests read real
// geometry. The widget owns both children, so they are freed with the Page.
struct Page {
    QWidget widget;
    TZunEdit* edit = nullptr;
    TZunRulerPanel* panel = nullptr;

    explicit Page(int pointSize)
    {
        // Zero margins and spacing keep the panel and editor flush in the window, with no layout
        // padding added between them.
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new TZunEdit(&widget);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(pointSize);
        edit->setFont(font);
        layout->addWidget(edit);
        // The panel is created for the editor and then inserted at index 0, which places it above
        // the editor already in the layout.
        panel = new TZunRulerPanel(edit, &widget);
        layout->insertWidget(0, panel);
        edit->setText(QStringLiteral("日本語 text on the first line\nsecond"));
        widget.resize(600, 300);
        widget.show();
        // Geometry and Scintilla positions are only settled once the window is exposed, so every
        // Page waits for that before a test reads them.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
};

} // namespace

class TestRuler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void rulerText()
    {
        // One unit is a hundred columns: each ten is four dashes, a colon, four dashes and a
        // digit, the digit running from 0 to 9. The ruler's full text is ten units, a thousand
        // columns.
        const QString text = TZunEditRuler::unitText();
        QCOMPARE(text.size(), 100);
        QVERIFY(text.startsWith(u"----:----0----:----1"));
        QVERIFY(text.endsWith(u"----:----9"));
        TZunEditRuler ruler;
        QCOMPARE(ruler.text(), text.repeated(10));
        // The ruler must be read-only and never take focus.
        QVERIFY(ruler.isReadOnly());
        QCOMPARE(ruler.focusPolicy(), Qt::NoFocus);
    }

    void sizesFollowTheFont_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("9 point") << 9;
        QTest::newRow("14 point") << 14;
    }
    void sizesFollowTheFont()
    {
        QFETCH(int, pointSize);
        Page page(pointSize);
        // Every size is derived from the point size. At 14 points the panel is 21 high and the
        // marker 14 wide, at y 21/2 = 10 and 21/4 = 5 high (integer division). At 9 points: 16
        // high, marker 9 wide, y 8, height 4.
        QCOMPARE(page.panel->height(), pointSize + 7);
        QCOMPARE(page.panel->marker()->width(), pointSize);
        QCOMPARE(page.panel->marker()->y(), page.panel->height() / 2);
        QCOMPARE(page.panel->marker()->height(), page.panel->height() / 4);
    }

    void markerFollowsTheCaret_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        QTest::newRow("after Japanese text") << 0 << 5;
        QTest::newRow("line start") << 1 << 0;
        QTest::newRow("end of a line") << 1 << 6;
    }
    void markerFollowsTheCaret()
    {
        QFETCH(int, line);
        QFETCH(int, index);
        Page page(10);
        page.edit->setCursorPosition(line, index);
        // Lets the caret move reach the panel before the marker is read.
        QCoreApplication::processEvents();
        const long caret = page.edit->SendScintilla(Sci::SCI_GETCURRENTPOS);
        // Scintilla gives the caret's x in editor pixels. The marker is expected at that x less
        // the gutter width and 2 more: a caret at 150 with a 40-pixel gutter puts the marker at
        // 108.
        const int x = int(page.edit->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, caret));
        QCOMPARE(page.panel->marker()->x(), x - page.panel->gutterWidth() - 2);
    }

    void rulerStartsWhereTheTextStarts()
    {
        Page page(10);
        // Widens margin 0 to 77 pixels.
        page.edit->setMarginWidth(0, 77);
        // The margin change reaches the panel with Scintilla's next update.
        QTRY_COMPARE(page.panel->ruler()->x(), page.panel->gutterWidth());
        // Checked with >= rather than equality, so the gutter may hold width besides margin 0.
        QVERIFY(page.panel->gutterWidth() >= 77);
    }

    // Scrolled sideways, the ruler starts at the first column the editor shows.
    void rulerScrollsWithTheText()
    {
        Page page(10);
        // The width of '0' in the ruler's font is the column width, used to turn 12 columns into a
        // pixel offset.
        const int charWidth = page.panel->ruler()->fontMetrics().horizontalAdvance('0');
        page.edit->SendScintilla(Sci::SCI_SETXOFFSET, 12L * charWidth);
        // Scrolled by 12 columns, the ruler's text must drop its first 12 characters. QTRY waits
        // for the update to arrive.
        QTRY_COMPARE(page.panel->ruler()->text(),
                     TZunEditRuler::unitText().repeated(10).mid(12));
        page.edit->SendScintilla(Sci::SCI_SETXOFFSET, 0L);
        QTRY_COMPARE(page.panel->ruler()->text(), TZunEditRuler::unitText().repeated(10));
    }

    void colours()
    {
        Page page(10);
        ColourRecord colours = builtinColourSet(kDefaultColourSet);
        // Because the byte order is reversed, 0x0000FF is red and 0xFF0000 is blue. The expected
        // QColors follow from that order.
        colours[int(ColourKey::RulerBg)] = 0x0000FF; // stored as blue·65536 + green·256 + red
        colours[int(ColourKey::RulerFg)] = 0x00FF00;
        colours[int(ColourKey::Marker)] = 0xFF0000;
        page.panel->setColours(colours);
        QCOMPARE(page.panel->ruler()->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(page.panel->ruler()->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(page.panel->marker()->palette().color(QPalette::Window), QColor(0, 0, 255));
    }
};

ZUN_TEST(TestRuler)
#include "tst_ruler.moc"
