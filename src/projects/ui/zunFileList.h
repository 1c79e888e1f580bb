#pragma once
// A numbered list to pick one entry from: the open document tabs (mode 0, the dialog
// switches the tab itself through `activateTab`) or candidate files (mode 1, the caller
// reads ChosenPath afterwards).
#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;
class QWidget;

class TForm3FileList : public QDialog {
    Q_OBJECT
public:
    explicit TForm3FileList(QWidget* parent = nullptr);

    // Rows of (key, value); `current` is the 0-based row selected when shown.
    void procFill(const QList<std::pair<QString, QString>>& rows, int mode, int current);
    int rowCount() const;
    int currentRow() const;

    int ListMode = 0;
    QString ChosenPath;
    // Mode 0: called with the chosen tab's index.
    std::function<void(int)> activateTab;

    QTableWidget* ValueListFilePath = nullptr;
    QWidget* PanelFileListForm = nullptr;
    QPushButton* btnClose = nullptr;

    // Enter or double-click on the current row.
    void procChoose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The digit rule: from the current row on, the next row whose number starts with
    // `digit`, once around.
    void selectByDigit(QChar digit);
};
