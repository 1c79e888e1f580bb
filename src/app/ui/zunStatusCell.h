#pragma once
// One panel of the status bar. A QLabel asks its layout to run again on every new text,
// and the status bar answers by laying out and repainting every panel and the window
// behind them: on each key, for the caret's panel. A cell asks only when its text needs
// more room than it has; it paints its own background, so a new text repaints the cell
// alone. A cell keeps the width of its widest text until its text is emptied: the panels
// do not shift while the caret moves.
#include <QFrame>
#include <QString>

#include <array>

class TZunStatusCell : public QFrame {
    Q_OBJECT
public:
    explicit TZunStatusCell(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textWidth(const QString& text) const;

    QString m_text;
    int m_width = 0; // the width of the widest text since the cell was last emptied
    mutable std::array<int, 0x5f> m_advances = filledAdvances(); // printable ASCII, -1 unknown

    static std::array<int, 0x5f> filledAdvances()
    {
        std::array<int, 0x5f> a;
        a.fill(-1);
        return a;
    }
};
