#pragma once
// The print settings dialog, the system print dialog behind a seam that tests can answer,
// and the painting of a laid-out document onto a printer.
#include "print/core/printlayout.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPrinter;
class QPushButton;

// Asks for the font size. Result 1 for OK, 2 for Cancel and for any other way of closing.
class TForm11ZunPrint : public QDialog {
    Q_OBJECT
public:
    explicit TForm11ZunPrint(QWidget* parent = nullptr);

    QComboBox* ComboBoxFontSize = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

public slots:
    void ButtonOKClick();
    void ButtonCancelClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace Zun {

// Called instead of the system print dialog while set: it may change the printer (output
// file, range) and returns false for Cancel. `selectionOffered` says which range the
// dialog offered: the selection, or page numbers.
using PrintDialogHook = std::function<bool(QPrinter& printer, bool selectionOffered)>;
void setPrintDialogHook(PrintDialogHook hook);

// The system print dialog, offering the selection or page numbers 1 to 10000.
bool execPrintDialog(QWidget* parent, QPrinter& printer, bool selectionOffered);

// The range the printer was left with by the dialog, in the layout's terms.
PrintRange printRangeOf(const QPrinter& printer, int selectionFirstLine, int selectionLastLine);

struct PrintJob {
    QStringList lines; // the document's lines without their line breaks
    QString fileName;  // shown without its folder
    QString date;      // the header's date text
    int fontSize = 10;
    int tabWidth = 4;
    PrintRange range;
};

// Lays out and prints; returns a message for the user when nothing was printed
// (the page leaves no room, the range holds no page, the printer cannot start).
QString printDocument(QPrinter& printer, const PrintJob& job);

} // namespace Zun
