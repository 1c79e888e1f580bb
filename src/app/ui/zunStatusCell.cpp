#include "app/ui/zunStatusCell.h"

#include <QEvent>
#include <QPainter>

TZunStatusCell::TZunStatusCell(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TZunStatusCell::textWidth(const QString& text) const
{
    // Measuring shapes the text, a cost on every key for the caret's panel: the ASCII texts
    // the panels mostly show are summed from a table of advances instead.
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f) {
            int& advance = m_advances[u - 0x20];
            if (advance < 0)
                advance = fontMetrics().horizontalAdvance(c);
            width += advance;
        } else {
            width = fontMetrics().horizontalAdvance(text);
            break;
        }
    }
    // The indent a framed QLabel leaves on the left, and as much on the right.
    return width + fontMetrics().horizontalAdvance(u'x') + 2 * frameWidth();
}

void TZunStatusCell::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    const int before = sizeHint().width();
    m_width = text.isEmpty() ? 0 : qMax(m_width, textWidth(text));
    if (sizeHint().width() != before)
        updateGeometry();
    update();
}

QSize TZunStatusCell::sizeHint() const
{
    const int height = fontMetrics().height() + 2 * frameWidth();
    return QSize(qMax(m_width, minimumWidth()), height);
}

QSize TZunStatusCell::minimumSizeHint() const
{
    return QSize(minimumWidth(), sizeHint().height());
}

void TZunStatusCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    drawFrame(&painter);
    const int indent = fontMetrics().horizontalAdvance(u'x') / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect().adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}

void TZunStatusCell::changeEvent(QEvent* event)
{
    // Another font measures the texts again.
    if (event->type() == QEvent::FontChange) {
        m_advances.fill(-1);
        if (!m_text.isEmpty()) {
            m_width = textWidth(m_text);
            updateGeometry();
        }
    }
    QFrame::changeEvent(event);
}
