#pragma once
// The about box: the version values compiled into the program and the support page link.
#include <QDialog>
#include <QFont>

class QLabel;
class QPushButton;

class TForm2About : public QDialog {
    Q_OBJECT
public:
    explicit TForm2About(QWidget* parent = nullptr);

    QLabel* LabelVerName = nullptr;
    QLabel* LabelZunCopy = nullptr;
    QLabel* LabelSupportURL = nullptr;
    QPushButton* btnAboutOk = nullptr;
    QPushButton* btnAboutCancel = nullptr;

    // Milliseconds between opening the support page and closing the box.
    static constexpr int kCloseDelayMs = 1000;

public slots:
    void btnAboutOkClick();
    void btnAboutCancelClick();
    void LabelSupportURLClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont m_linkFont; // the link's style as designed, restored when the pointer leaves
};
