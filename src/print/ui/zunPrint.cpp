/*
 * Provides the font-size dialog and the printing path. execPrintDialog prepares a QPrinter and
 * then shows a QPrintDialog or calls a replaceable hook. printRangeOf reads the chosen range back,
 * and printDocument lays the job out with the printlayout functions and paints it page by page.
 * The dialog ends through done() codes, 1 for OK and 2 for Cancel, and its result stays 0 until
 * then. The hook is one process-wide function object; while it is empty, the real dialog is shown.
 */
#include "print/ui/zunPrint.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

TForm11ZunPrint::TForm11ZunPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form11ZunPrint"));
    setWindowTitle(QStringLiteral("印刷設定"));
    auto* label = new QLabel(QStringLiteral("フォントサイズ"), this);
    ComboBoxFontSize = new QComboBox(this);
    ComboBoxFontSize->setObjectName(QStringLiteral("ComboBoxFontSize"));
    ComboBoxFontSize->setEditable(true);
    // The box is editable, so any text can be typed; the list only offers choices.
    ComboBoxFontSize->addItems({"6", "7", "8", "9", "10", "11", "12", "14"});
    ComboBoxFontSize->setCurrentText(QStringLiteral("10"));
    // The editable box's keys reach its line edit, so the filter is put on both.
    ComboBoxFontSize->installEventFilter(this);
    if (ComboBoxFontSize->lineEdit())
        ComboBoxFontSize->lineEdit()->installEventFilter(this);
    label->setBuddy(ComboBoxFontSize);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Enter in the size box is handled by the filter; no button is the default.
    ButtonOK->setAutoDefault(false);
    ButtonCancel->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, &TForm11ZunPrint::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TForm11ZunPrint::ButtonCancelClick);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(ComboBoxFontSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(row);
    box->addLayout(buttons);
    // Stays 0 until OK or Cancel sets 1 or 2.
    setResult(0);
}

void TForm11ZunPrint::ButtonOKClick()
{
    done(1);
}

void TForm11ZunPrint::ButtonCancelClick()
{
    done(2);
}

void TForm11ZunPrint::reject()
{
    // The window's close button and Esc end here: both mean Cancel.
    done(2);
}

bool TForm11ZunPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps Return from reaching the box or any button.
            ButtonOKClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ButtonCancelClick();
            return true;
        }
    }
    // All other events take their usual path.
    return QDialog::eventFilter(watched, event);
}

namespace Zun {

namespace {
PrintDialogHook& hook()
{
    // Created on first use; every caller shares this one object.
    static PrintDialogHook h;
    return h;
}

constexpr QRgb kLightGrey = 0xC0C0C0;

QFont printFont(int pointSize)
{
    QFont f;
    // The Windows family first; a CJK monospace face where it is missing.
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(pointSize);
    return f;
}

int spacesWidth(const QFontMetrics& fm, int n)
{
    // Measures the spaces as one string, so the advance matches what a run of spaces prints.
    return fm.horizontalAdvance(QString(n, QLatin1Char(' ')));
}

// Text at a slot's top edge, as the layout counts y.
void drawTextTop(QPainter& p, int x, int y, const QString& text)
{
    // drawText places text on its baseline; adding the ascent puts the glyph tops at y.
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}
} // namespace

void setPrintDialogHook(PrintDialogHook h)
{
    hook() = std::move(h);
}

bool execPrintDialog(QWidget* parent, QPrinter& printer, bool selectionOffered)
{
    // The range is set before the hook is called, so a hook sees the same starting state as the
    // dialog.
    if (selectionOffered) {
        printer.setPrintRange(QPrinter::Selection);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
    }
    if (hook())
        return hook()(printer, selectionOffered);
    QPrintDialog dialog(&printer, parent);
    // Offering a selection hides the page range choice, and the reverse.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionOffered);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !selectionOffered);
    if (!selectionOffered)
        dialog.setMinMax(1, 10000);
    dialog.setPrintRange(selectionOffered ? QAbstractPrintDialog::Selection
                                          : QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

PrintRange printRangeOf(const QPrinter& printer, int selectionFirstLine, int selectionLastLine)
{
    PrintRange r;
    switch (printer.printRange()) {
    case QPrinter::Selection:
        r.kind = PrintRange::Kind::Selection;
        r.firstLine = selectionFirstLine;
        r.lastLine = selectionLastLine;
        break;
    case QPrinter::PageRange:
        r.kind = PrintRange::Kind::Pages;
        // An unset fromPage of 0 becomes 1; toPage 0 is kept and means no upper limit.
        r.fromPage = qMax(1, printer.fromPage());
        r.toPage = printer.toPage();
        break;
    default:
        r.kind = PrintRange::Kind::All;
        break;
    }
    return r;
}

QString printDocument(QPrinter& printer, const PrintJob& job)
{
    const QFont bodyFont = printFont(job.fontSize);
    const auto row = printTableRow(job.fontSize);
    // Reuses printGeometry's size message; it returns at the font check, so the zero page is never
    // used.
    if (!row)
        return printGeometry({}, 0, 0, job.fontSize, 0).error;
    // Measured on the printer so that textX is in printer pixels, as the layout counts.
    const QFontMetrics bodyMetrics(bodyFont, &printer);
    const PrintGeometryResult geo = printGeometry(
        QSize(printer.width(), printer.height()), printer.logicalDpiX(), printer.logicalDpiY(),
        job.fontSize, spacesWidth(bodyMetrics, row->indentSpaces));
    if (!geo.ok())
        return geo.error;
    const PrintGeometry& g = geo.geometry;
    const QList<PrintedPage> pages =
        layoutPrintPages(job.lines, job.tabWidth, job.range, g.maxUnits, g.lastSlot);
    // For example, a page range that starts after the last page, or a selection outside the
    // document.
    if (pages.isEmpty())
        return QStringLiteral("指定された範囲に印刷するページがありません。");

    QPainter p;
    if (!p.begin(&printer))
        return QStringLiteral("印刷を開始できません。");
    const QString name = QFileInfo(job.fileName).fileName();
    const QColor grey = QColor::fromRgb(kLightGrey);
    // The painter's metrics: those of the printer, which the layout counts in.
    QFont nameFont = bodyFont;
    nameFont.setPointSize(24);
    QFont dateFont = bodyFont;
    dateFont.setPointSize(12);
    p.setFont(bodyFont);
    // fontMetrics follows the current font, so each font is set before it is measured.
    const int spaceWidth = spacesWidth(p.fontMetrics(), 1);
    p.setFont(nameFont);
    const QFontMetrics nameMetrics = p.fontMetrics();
    p.setFont(dateFont);
    const QFontMetrics dateMetrics = p.fontMetrics();
    const PrintFurniture f =
        printFurniture(g, spaceWidth, nameMetrics.height(), dateMetrics.height());
    // Shortened once, as the file name is the same on every page.
    const QString nameShown = nameMetrics.elidedText(name, Qt::ElideMiddle, f.nameRect.width());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PrintedPage& page = pages[i];
        // newPage goes between pages, never before the first, which the printer already provides.
        if (i > 0)
            printer.newPage();
        p.setPen(grey);
        p.setBrush(grey);
        // The grey pen and brush fill the band edge to edge; the frame is then filled white with
        // the same grey outline.
        p.drawRect(f.headerBand);
        p.setBrush(Qt::white);
        p.drawRect(f.bodyFrame);

        p.setBrush(Qt::NoBrush);
        p.setBackgroundMode(Qt::TransparentMode);
        p.setPen(Qt::black);
        p.setFont(nameFont);
        drawTextTop(p, f.nameRect.x(), f.nameRect.y(), nameShown);
        p.setFont(dateFont);
        // Shortened in the middle, the padding goes first: the page number stays.
        drawTextTop(p, f.dateRect.x(), f.dateRect.y(),
                    dateMetrics.elidedText(printHeaderDateLine(job.date, page.number),
                                           Qt::ElideMiddle, f.dateRect.width()));

        p.setFont(bodyFont);
        for (const PrintedPiece& piece : page.pieces) {
            p.setPen(Qt::black);
            // y is slot × pitch; for example, slot 7 with pitch 118 gives 826, just inside the
            // frame's top at 800.
            drawTextTop(p, g.textX, piece.slot * g.pitch, piece.text);
        }
        p.setPen(grey);
        // Drawn after the text, so the rule lies on top of any text that reaches it.
        p.drawLine(QPoint(f.ruleX, f.bodyFrame.top()), QPoint(f.ruleX, f.bodyFrame.bottom()));
    }
    p.end();
    return QString();
}

} // namespace Zun
