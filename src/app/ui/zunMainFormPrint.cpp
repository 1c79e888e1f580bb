// File menu: printing the focused text document.
#include "app/ui/zunMainForm.h"

#include "editor/ui/zunEditPage.h"
#include "print/ui/zunPrint.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunMessage.h"

#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QPrinter>

using namespace Zun;

namespace {
// The printer lives as long as the window, so the dialog's choices (printer, paper,
// output file) carry over from one run to the next. Found by name: it needs no member.
class PrinterHolder : public QObject {
public:
    explicit PrinterHolder(QObject* parent) : QObject(parent), printer(QPrinter::HighResolution)
    {
        setObjectName(QStringLiteral("PrintDialogZun"));
        // The page furniture is placed in printer pixels meant for 600 dpi.
        printer.setResolution(600);
    }
    QPrinter printer;
};

QPrinter& windowPrinter(QObject* window)
{
    for (QObject* child : window->children())
        if (auto* holder = dynamic_cast<PrinterHolder*>(child))
            return holder->printer;
    return (new PrinterHolder(window))->printer;
}
} // namespace

void TForm1Zunfor::menuFilePrintClick()
{
    procRefresh();
    // Only a focused text editor prints; the hex editor or no editor does nothing.
    if (!qobject_cast<TZunEdit*>(funcGetFocusedEditObj()))
        return;
    procGoPrint();
}

void TForm1Zunfor::procGoPrint()
{
    TZunEdit* edit = qobject_cast<TZunEdit*>(funcGetFocusedEditObj());
    if (!edit)
        edit = focusedEdit();
    if (!edit)
        return;
    TForm11ZunPrint settingsBox(this);
    if (execDialog(&settingsBox) != 1)
        return;
    const PrintFontSize size = parsePrintFontSize(settingsBox.ComboBoxFontSize->currentText());
    if (!size.error.isEmpty()) {
        showMessage(this, size.error, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }

    QPrinter& printer = windowPrinter(this);
    const QPrinter::PrintRange savedRange = printer.printRange();
    const int savedFrom = printer.fromPage();
    const int savedTo = printer.toPage();

    const bool selection = edit->hasSelectedText();
    int firstLine = 0, firstIndex = 0, lastLine = 0, lastIndex = 0;
    edit->getSelection(&firstLine, &firstIndex, &lastLine, &lastIndex);
    // A selection that ends at the start of a line does not take that line in.
    if (selection && lastIndex == 0 && lastLine > firstLine)
        --lastLine;

    QString error;
    if (execPrintDialog(this, printer, selection)) {
        PrintJob job;
        // The file's lines: the display rows of a long line are printed as one line (the
        // layout wraps it), and a selection's rows count as the lines they belong to.
        QString pending;
        int firstPrinted = 0, lastPrinted = 0;
        for (int i = 0, n = edit->lines(); i < n; ++i) {
            QString line = edit->text(i);
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (i == firstLine)
                firstPrinted = int(job.lines.size());
            if (i == lastLine)
                lastPrinted = int(job.lines.size());
            if (edit->isSoftBreakLine(i)) {
                pending += line;
                continue;
            }
            job.lines << pending + line;
            pending.clear();
        }
        if (!pending.isEmpty())
            job.lines << pending;
        job.fileName = edit->FileName();
        job.date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        job.fontSize = size.value;
        job.tabWidth = settings().tabWidth;
        job.range = printRangeOf(printer, firstPrinted, lastPrinted);
        error = printDocument(printer, job);
    }
    printer.setPrintRange(savedRange);
    printer.setFromTo(savedFrom, savedTo);
    if (!error.isEmpty())
        showMessage(this, error, QMessageBox::Ok, QMessageBox::Warning);
}
