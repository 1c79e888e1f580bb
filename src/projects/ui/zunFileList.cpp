/*
 * Shows a two-column table of numbered rows and returns one choice, either by calling
 * `activateTab` with the row (mode 0) or by leaving the row's second-column text in ChosenPath
 * (mode 1). The caller fills it with procFill and then runs it modally. An event filter on the
 * table turns Enter into procChoose and digit keys into a jump to the next row whose 1-based
 * number starts with that digit. A double-click also calls procChoose, and procChoose accepts the
 * dialog once it has acted on the chosen row.
 */
#include "projects/ui/zunFileList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TForm3FileList::TForm3FileList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3FileList"));
    setWindowTitle(QStringLiteral("ファイル一覧"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(560, 320);

    ValueListFilePath = new QTableWidget(0, 2, this);
    ValueListFilePath->setObjectName(QStringLiteral("ValueListFilePath"));
    ValueListFilePath->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("File")});
    ValueListFilePath->verticalHeader()->hide();
    ValueListFilePath->setColumnWidth(0, 64);
    ValueListFilePath->setColumnWidth(1, 392);
    ValueListFilePath->horizontalHeader()->setStretchLastSection(true);
    ValueListFilePath->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueListFilePath->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueListFilePath->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With Tab navigation off inside the table, Tab moves the focus on to the close button instead
    // of from cell to cell.
    ValueListFilePath->setTabKeyNavigation(false);
    // The filter is what gives Enter and the digit keys their meaning here, so without it they
    // would fall through to the table's own key handling.
    ValueListFilePath->installEventFilter(this);

    PanelFileListForm = new QWidget(this);
    PanelFileListForm->setObjectName(QStringLiteral("PanelFileListForm"));
    btnClose = new QPushButton(QStringLiteral("閉じる(&C)"), PanelFileListForm);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Without auto-default, Enter in the table does not press the button, so it reaches the event
    // filter and chooses the row instead of closing the dialog.
    btnClose->setAutoDefault(false);
    auto* panel = new QVBoxLayout(PanelFileListForm);
    panel->addStretch();
    panel->addWidget(btnClose);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ValueListFilePath, 1);
    layout->addWidget(PanelFileListForm);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ValueListFilePath, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { procChoose(); });
}

void TForm3FileList::procFill(const QList<std::pair<QString, QString>>& rows, int mode, int current)
{
    ListMode = mode;
    // ChosenPath is cleared for mode 1 only, so a cancelled list leaves it empty instead of
    // holding the previous choice.
    if (mode == 1)
        ChosenPath.clear();
    ValueListFilePath->clearContents();
    ValueListFilePath->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        ValueListFilePath->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        ValueListFilePath->setItem(r, 1, new QTableWidgetItem(rows[r].second));
    }
    // `current` is clamped to the rows that exist: with 3 rows, -1 selects row 0 and 10 selects
    // row 2. With no rows, nothing is selected.
    if (!rows.isEmpty())
        ValueListFilePath->selectRow(qBound(0, current, int(rows.size()) - 1));
}

int TForm3FileList::rowCount() const
{
    return ValueListFilePath->rowCount();
}
int TForm3FileList::currentRow() const
{
    return ValueListFilePath->currentRow();
}

void TForm3FileList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ValueListFilePath->setFocus();
}

void TForm3FileList::procChoose()
{
    const int row = currentRow();
    // With no current row the dialog stays open.
    if (row < 0)
        return;
    if (ListMode == 0) {
        if (activateTab)
            activateTab(row);
    } else if (QTableWidgetItem* item = ValueListFilePath->item(row, 1)) {
        ChosenPath = item->text();
    }
    accept();
}

void TForm3FileList::selectByDigit(QChar digit)
{
    const int n = rowCount();
    if (n == 0)
        return;
    // The search begins after the current row, so the current row itself is checked last. With 12
    // rows, the current row 0 and the digit 1, rows 1 to 8 (numbers 2 to 9) fail and row 9, whose
    // number is 10, is selected.
    int row = qMax(0, currentRow());
    for (int step = 0; step < n; ++step) {
        row = (row + 1) % n;
        // The number tested is the row position plus one, not the text shown in column 0.
        if (QString::number(row + 1).startsWith(digit)) {
            ValueListFilePath->selectRow(row);
            return;
        }
    }
}

bool TForm3FileList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ValueListFilePath && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            procChoose();
            return true;
        }
        // Ctrl and Alt are left alone so that shortcuts such as Alt+C for the close button still
        // work.
        if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9 &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Qt's key codes for 0 to 9 equal the character codes, so the cast yields the digit
            // itself. Returning true keeps the table from acting on the key as well.
            selectByDigit(QChar(char16_t(key->key())));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
