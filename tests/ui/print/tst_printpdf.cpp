// Printing the focused document to a PDF file, read back with pdftotext.
#include "hex/ui/zunEditPageHex.h"
#include "print/ui/zunPrint.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace Zun;

namespace {
// Ten-millimetre margins on every side. They are shared by the printer setup and by the
// header-band position in headerTextsInsideTheBand.
const QMarginsF kMargins(10, 10, 10, 10);

// A4 portrait PDF written to pdf with kMargins. The print hook and the page-size helpers both call
// this, so their geometry agrees.
void setUpPrinter(QPrinter& printer, const QString& pdf)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(kMargins, QPageLayout::Millimeter);
}

// Text lines a page holds with the printers the tests use (A4, 10 mm margins, 600 dpi).
int slotsPerPage()
{
    // HighResolution is followed by an explicit 600 dpi, so the pixel heights below are in 600-dpi
    // printer pixels.
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    setUpPrinter(printer, QDir::temp().filePath("unused.pdf"));
    // The line pitch, converted to device pixels at the printer's vertical dpi.
    const int pitch = cmToDevicePixels(kPrintLinePitchCm, printer.logicalDpiY());
    // The printable height less 500 pixels, divided by the pitch and rounded, counts the slots;
    // minus 1 gives the last slot index. Say 6500 pixels and a 100-pixel pitch: lround(60.0) - 1 =
    // 59, and a first text slot of 4 then leaves 56 lines.
    const int lastSlot = int(std::lround(double(printer.height() - 500) / pitch)) - 1;
    return lastSlot - kPrintFirstTextSlot + 1;
}

// The text of each page of the PDF (pdftotext ends every page with a form feed).
QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    // -layout keeps columns in place, so a line number and its text stay on one row. "-" sends the
    // text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // On a timeout or a non-zero exit it warns and returns a single page of marker text.
    // Page-count and content checks then fail instead of reading nothing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed (package poppler-utils):" << p.errorString()
                   << p.readAllStandardError();
        return {QStringLiteral("<pdftotext failed>")};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The form feed after the last page leaves a blank final piece, dropped here. Empty output
    // therefore gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<int> lineNumbersOn(const QString& page)
{
    // Matches rows that start with a five-digit number followed by "line", as printed before each
    // document line. Continuation rows of wrapped lines carry no number and are skipped. The
    // static regex is compiled once.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{5})\\s+line"),
                                       QRegularExpression::MultilineOption);
    QList<int> out;
    for (auto it = re.globalMatch(page); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

// Settings read by runPrint's hooks, and flags and messages the hooks and runPrint fill in.
struct PrintRun {
    QString fontSize = QStringLiteral("10");
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0, to = 0;
    QMarginsF margins = kMargins;
    bool acceptPrintDialog = true;
    // Filled by the run.
    bool settingsShown = false;
    bool printDialogShown = false;
    bool selectionOffered = false;
    QStringList messages;
};

void runPrint(TForm1Zunfor& form, const QString& pdf, PrintRun& run)
{
    // Only the print-settings box is handled: it gets the run's font size and is accepted with 1.
    // Any other dialog gets 0.
    setDialogExecHook([&run](QDialog* d) {
        auto* box = qobject_cast<TForm11ZunPrint*>(d);
        if (!box)
            return 0;
        run.settingsShown = true;
        box->ComboBoxFontSize->setCurrentText(run.fontSize);
        return 1;
    });
    // pdf is captured by value and run by reference. The program's printer is set to the run's
    // file, margins and range. Returning false cancels the print.
    setPrintDialogHook([&run, pdf](QPrinter& printer, bool selectionOffered) {
        run.printDialogShown = true;
        run.selectionOffered = selectionOffered;
        setUpPrinter(printer, pdf);
        printer.setPageMargins(run.margins, QPageLayout::Millimeter);
        // When a selection is offered the program's own range is kept. Otherwise the row's range
        // is set, and PageRange also gets its from and to.
        if (!selectionOffered)
            printer.setPrintRange(run.range);
        if (run.range == QPrinter::PageRange)
            printer.setFromTo(run.from, run.to);
        return run.acceptPrintDialog;
    });
    // Catches every box shown during the print. Its log is copied out before it goes out of scope.
    ZunTest::MessageBoxes boxes;
    QAction* print = form.menuAction(QStringLiteral("menuFilePrint"));
    QVERIFY(print);
    print->trigger();
    run.messages = boxes.log;
    // Both hooks are reset to empty functions, so they do not act in later runs.
    setDialogExecHook({});
    setPrintDialogHook({});
}

// Lines "line1" to "lineN", with no newline after the last, so the document holds exactly N lines.
// For 3 that is "line1\nline2\nline3".
QByteArray numberedDocument(int lines)
{
    QByteArray text;
    for (int i = 1; i <= lines; ++i)
        text += "line" + QByteArray::number(i) + (i < lines ? "\n" : "");
    return text;
}
} // namespace

class TestPrintPdf : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
                 "pdftotext is missing: install poppler-utils (scripts/deps.sh)");
        // At least 11 lines per page, so rows counted in pages, such as a line past a page, are
        // meaningful.
        QVERIFY(slotsPerPage() > 10);
    }

    void pages_data()
    {
        QTest::addColumn<int>("fullPages"); // the document: this many full pages
        QTest::addColumn<int>("extra");     // and this many lines more
        QTest::addColumn<int>("range");     // QPrinter::PrintRange; Selection selects `from`..`to`
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("pageNumbers"); // as the headers read
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<int>("lastLine"); // negative: counted in full pages
        QTest::newRow("three lines")
            << 0 << 3 << int(QPrinter::AllPages) << 0 << 0 << QList<int>{1} << 1 << 3;
        QTest::newRow("exactly one page: no empty sheet")
            << 1 << 0 << int(QPrinter::AllPages) << 0 << 0 << QList<int>{1} << 1 << -1;
        QTest::newRow("one line past a page")
            << 1 << 1 << int(QPrinter::AllPages) << 0 << 0 << QList<int>{1, 2} << 1 << 0;
        // With three full pages and 5 lines more, pages 2 and 3 print lines perPage+1 to
        // 3·perPage, with headers reading 2 and 3.
        QTest::newRow("pages 2 to 3")
            << 3 << 5 << int(QPrinter::PageRange) << 2 << 3 << QList<int>{2, 3} << 0 << -3;
        // Asking for pages 2 to 9 of a two-page document stops at page 2, with no empty sheets
        // after it.
        QTest::newRow("range to the end ending on a full page")
            << 2 << 0 << int(QPrinter::PageRange) << 2 << 9 << QList<int>{2} << 0 << -2;
        QTest::newRow("selection of lines 3 and 4")
            << 0 << 10 << int(QPrinter::Selection) << 3 << 4 << QList<int>{1} << 3 << 4;
    }
    void pages()
    {
        QFETCH(int, fullPages);
        QFETCH(int, extra);
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, pageNumbers);
        QFETCH(int, firstLine);
        QFETCH(int, lastLine);
        const int perPage = slotsPerPage();
        const int lines = fullPages * perPage + extra;
        // Zero or negative line numbers are counted from page ends: 0 = first of page 2,
        // -n = last of page n.
        if (firstLine == 0)
            firstLine = perPage + 1;
        // With 56 lines a page, 0 becomes 57 and -3 becomes 168.
        if (lastLine == 0)
            lastLine = perPage + 1;
        else if (lastLine < 0)
            lastLine = -lastLine * perPage;

        ZunTest::OpenedPage page;
        QVERIFY(page.open("doc.txt", numberedDocument(lines)));
        PrintRun run;
        run.range = QPrinter::PrintRange(range);
        run.from = from;
        run.to = to;
        if (run.range == QPrinter::Selection) {
            // setSelection takes 0-based lines, hence from - 1. It runs from the start of line
            // from to column 6 of line to.
            page.edit->setSelection(from - 1, 0, to - 1, 6);
            QVERIFY(page.edit->hasSelectedText());
        }
        // Each PDF is named after its data tag, so the rows do not overwrite each other's files.
        const QString pdf = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        runPrint(*page.form, pdf, run);
        QVERIFY(run.settingsShown);
        QVERIFY(run.printDialogShown);
        // The print dialog must offer Selection exactly when the editor has a selection.
        QCOMPARE(run.selectionOffered, run.range == QPrinter::Selection);
        QCOMPARE(run.messages, QStringList());

        const QStringList pages = pdfPages(pdf);
        // One PDF page for each expected header number.
        QCOMPARE(pages.size(), pageNumbers.size());
        QList<int> printed;
        for (int i = 0; i < pages.size(); ++i) {
            const QString& text = pages[i];
            QVERIFY2(text.contains("doc.txt"), qPrintable(text));
            // The header row holds "Date : ", some text, then "Page." and the page number, which
            // must match pageNumbers.
            static const QRegularExpression header(
                QStringLiteral("Date : \\S.*\\S +Page\\.(\\d+)"));
            const auto m = header.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QCOMPARE(m.captured(1).toInt(), pageNumbers[i]);
            const QList<int> numbers = lineNumbersOn(text);
            QVERIFY2(!numbers.isEmpty(), qPrintable(text));
            printed += numbers;
        }
        // The numbers across all pages must run without gaps or repeats from firstLine to
        // lastLine, so no line is lost or doubled at a page break.
        QCOMPARE(printed.first(), firstLine);
        QCOMPARE(printed.last(), lastLine);
        for (int i = 1; i < printed.size(); ++i)
            QCOMPARE(printed[i], printed[i - 1] + 1);
    }

    void wrapping_data()
    {
        QTest::addColumn<QString>("longLine");
        QTest::addColumn<int>("minRows"); // printed lines it needs at least, at 10 points
        QTest::newRow("ASCII") << QString(250, 'x') + "END" << 3;
        // A kanji counts as two width units, so 120 of them fill the width of 240 narrow
        // characters and wrap to three rows or more.
        QTest::newRow("kanji count two units") << QString(120, QChar(u'漢')) << 3;
        // Characters above U+FFFF are left to the layout test: Qt's PDF writer gives them
        // no text mapping, so pdftotext cannot read them back.
    }
    void wrapping()
    {
        QFETCH(QString, longLine);
        QFETCH(int, minRows);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("wide.txt", "short\n" + longLine.toUtf8() + "\nlast"));
        PrintRun run;
        const QString pdf = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        runPrint(*page.form, pdf, run);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QStringList rows = pages[0].split('\n');
        const int first = rows.indexOf(QRegularExpression("^\\s*00002\\s+\\S+$"));
        QVERIFY2(first >= 0, qPrintable(pages[0]));
        // The continuations carry no line number and hold the rest of the line, in order.
        QString joined = rows[first].trimmed().mid(5).trimmed();
        int i = first + 1;
        for (; i < rows.size() && !rows[i].contains("00003"); ++i) {
            QVERIFY2(!rows[i].contains(QRegularExpression("\\d{5}")), qPrintable(rows[i]));
            joined += rows[i].trimmed();
        }
        QVERIFY2(i - first >= minRows, qPrintable(pages[0]));
        // pdftotext may put spaces between glyphs, so they are removed before the comparison with
        // the original line.
        QCOMPARE(joined.remove(' '), longLine);
        QVERIFY(rows[i].contains(QRegularExpression("00003\\s+last")));
    }

    // The header texts lie inside the grey band, the file name too at every size: placed in
    // spaces of the body font, it began left of the band. Positions in PDF points, read
    // back with pdftotext; the band is fixed at printer pixels 300-800 (600 dpi) inside
    // the page margins.
    void headerTextsInsideTheBand_data()
    {
        QTest::addColumn<QString>("fontSize");
        QTest::newRow("size 6") << "6";
        QTest::newRow("size 10") << "10";
        QTest::newRow("size 14") << "14";
    }
    void headerTextsInsideTheBand()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("doc.txt", "one\ntwo"));
        PrintRun run;
        run.fontSize = ZUN_DATA(QString, fontSize);
        const QString pdf = m_out.filePath("band" + run.fontSize + ".pdf");
        runPrint(*page.form, pdf, run);
        QCOMPARE(run.messages, QStringList());
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
        const auto word = [&boxes](const QString& text) {
            static const QRegularExpression re(QStringLiteral(
                "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                "yMax=\"([\\d.]+)\">([^<]*)</word>"));
            for (auto it = re.globalMatch(boxes); it.hasNext();) {
                const auto m = it.next();
                if (m.captured(5) == text)
                    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            }
            return QRectF();
        };
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        setUpPrinter(printer, QDir::temp().filePath("unused.pdf"));
        // Millimetres to PDF points at 72 per inch, and 600-dpi printer pixels to points.
        const double mm = 72 / 25.4;
        const double px = 72.0 / 600;
        const QPointF origin(kMargins.left() * mm, kMargins.top() * mm);
        // The band runs from printer pixel (300, 300) to (width - 110, 800), measured from the
        // margin corner and converted to points.
        const QRectF band(origin + QPointF(300, 300) * px,
                          origin + QPointF(printer.width() - 10 - 100, 800) * px);
        for (const QString& text : {QStringLiteral("doc.txt"), QStringLiteral("Date")}) {
            const QRectF box = word(text);
            QVERIFY2(!box.isNull(), qPrintable(text + "\n" + boxes.left(3000)));
            // A visible margin: a millimetre at least.
            QVERIFY2(band.adjusted(mm, mm, -mm, -mm).contains(box),
                     qPrintable(QStringLiteral("%1 at %2,%3-%4,%5, band %6,%7-%8,%9")
                                    .arg(text)
                                    .arg(box.left())
                                    .arg(box.top())
                                    .arg(box.right())
                                    .arg(box.bottom())
                                    .arg(band.left())
                                    .arg(band.top())
                                    .arg(band.right())
                                    .arg(band.bottom())));
        }
    }

    // A line long enough to be shown in display rows is printed as the file's one line: the
    // line numbers count the file's lines.
    void longLineShownInRows()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("long.txt", "short\n" + QByteArray(9000, 'x') + "END\nlast"));
        // Confirms that the 9003-character line is shown in display rows.
        QVERIFY(page.edit->doc().softBreakRows() > 0);
        PrintRun run;
        const QString pdf = m_out.filePath(QStringLiteral("rows.pdf"));
        runPrint(*page.form, pdf, run);
        const QString all = pdfPages(pdf).join(QString());
        QVERIFY2(all.contains(QRegularExpression("00003\\s+last")), qPrintable(all.right(300)));
        QVERIFY(!all.contains(QStringLiteral("00004")));
        QVERIFY(all.contains(QStringLiteral("END")));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("fontSize");
        QTest::addColumn<double>("margin"); // millimetres on every side
        QTest::addColumn<bool>("acceptPrintDialog");
        QTest::addColumn<QString>("message"); // a part of the message; empty: none
        QTest::newRow("size not a number") << "ten" << 10.0 << true << "数値ではありません";
        QTest::newRow("size outside the tables") << "20" << 10.0 << true << "6 から 14";
        // 95 mm on each side of a 210 mm wide A4 sheet leaves 20 mm, which the program must refuse
        // as having no room to print.
        QTest::newRow("margins leave no column")
            << "14" << 95.0 << true << "印刷する場所がありません";
        QTest::newRow("print dialog cancelled") << "10" << 10.0 << false << "";
    }
    void refused()
    {
        QFETCH(QString, fontSize);
        QFETCH(double, margin);
        QFETCH(bool, acceptPrintDialog);
        QFETCH(QString, message);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("doc.txt", "one\ntwo"));
        PrintRun run;
        run.fontSize = fontSize;
        run.margins = QMarginsF(margin, margin, margin, margin);
        run.acceptPrintDialog = acceptPrintDialog;
        const QString pdf = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        runPrint(*page.form, pdf, run);
        // No refused case may leave a PDF behind.
        QVERIFY(!QFileInfo::exists(pdf));
        if (message.isEmpty()) {
            QCOMPARE(run.messages, QStringList());
        } else {
            QCOMPARE(run.messages.size(), 1);
            QVERIFY2(run.messages[0].contains(message), qPrintable(run.messages[0]));
        }
    }

    // Only a focused text editor prints: no dialog, no file otherwise.
    void notATextEditor_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::newRow("hex editor focused") << true;
        QTest::newRow("no editor focused") << false;
    }
    void notATextEditor()
    {
        QFETCH(bool, hex);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("doc.txt", "one"));
        if (hex) {
            // A binary file is opened in the hex view and focused. Printing must then show neither
            // dialog.
            page.inst.write("b.bin", QByteArray(16, 'x'));
            QVERIFY(page.form->procOpenBinaryFile(page.inst.path("b.bin")));
            QVERIFY(ZunTest::hexView(page.form));
            QWidget* hexEdit = ZunTest::hexView(page.form);
            hexEdit->setFocus();
            QTRY_VERIFY(hexEdit->hasFocus());
        } else {
            page.edit->clearFocus();
            QTRY_VERIFY(!page.edit->hasFocus());
        }
        PrintRun run;
        const QString pdf = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        runPrint(*page.form, pdf, run);
        QVERIFY(!run.settingsShown);
        QVERIFY(!run.printDialogShown);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void settingsBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter is OK") << int(Qt::Key_Return) << 1;
        QTest::newRow("keypad Enter is OK") << int(Qt::Key_Enter) << 1;
        QTest::newRow("Esc is Cancel") << int(Qt::Key_Escape) << 2;
    }
    void settingsBoxKeys()
    {
        QFETCH(int, key);
        TForm11ZunPrint box;
        // The settings box starts at font size 10.
        QCOMPARE(box.ComboBoxFontSize->currentText(), QStringLiteral("10"));
        box.open();
        box.ComboBoxFontSize->setFocus();
        // The key goes to the focused combo box, and the box must still close: Return and keypad
        // Enter accept, Esc rejects.
        QTest::keyClick(box.ComboBoxFontSize, Qt::Key(key));
        QVERIFY(!box.isVisible());
        QTEST(box.result(), "result");
    }
    void settingsBoxClosed()
    {
        TForm11ZunPrint box;
        box.open();
        // Closing the box without a button gives Cancel's result, 2.
        box.close();
        QCOMPARE(box.result(), 2);
    }
};

ZUN_TEST(TestPrintPdf)
#include "tst_printpdf.moc"
