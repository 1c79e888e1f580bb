// The line-number margin keeps every number whole, however the lines arrive.
#include "editor/ui/zunEditPage.h"
#include "zuntest.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>

#include <memory>

using Sci = QsciScintillaBase;

namespace {

long textWidth(const TZunEdit& e, const QByteArray& text)
{
    return e.SendScintilla(Sci::SCI_TEXTWIDTH, uintptr_t(Sci::STYLE_LINENUMBER), text.constData());
}

// The width of the widest number with as many digits as the last line's number, plus the
// padding the component keeps to the right of the numbers.
long neededWidth(const TZunEdit& e)
{
    const int digits = int(QByteArray::number(e.lines()).size());
    long widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = qMax(widest, textWidth(e, QByteArray(digits, digit)));
    constexpr long kNumberPadding = 3;
    return widest + kNumberPadding;
}

QByteArray numberedLines(int count)
{
    QByteArray text;
    text.reserve(count * 2);
    for (int i = 1; i < count; ++i)
        text += "x\n";
    return text + "x";
}

std::unique_ptr<TZunEdit> shownEditor()
{
    auto e = std::make_unique<TZunEdit>();
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    e->resize(600, 400);
    e->show();
    return e;
}

} // namespace

class TestLineNumberMargin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void numbersStayWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("lines");
        QTest::newRow("file of 6-digit lines") << "load" << 163912;
        QTest::newRow("file of 7-digit lines") << "load" << 1234567;
        QTest::newRow("output appended up to 6 digits") << "append" << 163912;
        QTest::newRow("output appended up to 7 digits") << "append" << 1000001;
        QTest::newRow("paste up to 6 digits") << "paste" << 100000;
        QTest::newRow("5 digits") << "load" << 10000;
        QTest::newRow("zoomed in after loading") << "zoom" << 163912;
    }
    void numbersStayWhole()
    {
        QFETCH(QString, how);
        QFETCH(int, lines);
        auto e = shownEditor();
        const QByteArray text = numberedLines(lines);
        if (how == "load" || how == "zoom") {
            e->loadUtf8(text);
        } else if (how == "append") {
            // As a console writes: slices at the end, each its own change.
            constexpr qsizetype kSlice = 64 * 1024;
            e->loadUtf8("x");
            for (qsizetype at = 1; at < text.size(); at += kSlice) {
                const QByteArray slice = text.mid(at, kSlice);
                e->SendScintilla(Sci::SCI_INSERTTEXT, e->SendScintilla(Sci::SCI_GETLENGTH),
                                 slice.constData());
            }
        } else {
            e->loadUtf8("x");
            e->SendScintilla(Sci::SCI_DOCUMENTEND);
            QApplication::clipboard()->setText(QString::fromLatin1(text.mid(1)));
            e->CommandDispatcher(TZunEdit::cmPaste);
        }
        if (how == "zoom")
            e->zoomIn(6);
        QCoreApplication::processEvents();
        QCOMPARE(e->lines(), lines);
        QVERIFY2(e->marginWidth(0) >= neededWidth(*e),
                 qPrintable(QStringLiteral("%1 < %2").arg(e->marginWidth(0)).arg(neededWidth(*e))));
    }

    // Fewer lines give the room back (down to four digits), and the width follows the font.
    void widthFollowsTheLineCountBothWays()
    {
        auto e = shownEditor();
        e->loadUtf8("x\n");
        const int small = e->marginWidth(0);
        QVERIFY(small >= neededWidth(*e));
        e->loadUtf8(numberedLines(1234567));
        const int large = e->marginWidth(0);
        QVERIFY(large > small);
        e->selectAll();
        e->removeSelectedText();
        QCoreApplication::processEvents();
        QCOMPARE(e->marginWidth(0), small);
        // A larger font widens the same four digits.
        QFont font = e->font();
        font.setPointSize(font.pointSize() * 3);
        e->setFont(font);
        QVERIFY(e->marginWidth(0) > small);
        QVERIFY(e->marginWidth(0) >= neededWidth(*e));
    }
};

ZUN_TEST(TestLineNumberMargin)
#include "tst_linenumbers.moc"
