#include "tools/ui/zunMessage.h"

#include <QApplication>

namespace Zun {

namespace {
MessageHook& hook()
{
    static MessageHook h;
    return h;
}
} // namespace

QString& title()
{
    static QString t = QStringLiteral("ZunforoEE");
    return t;
}

void setMessageHook(MessageHook h) { hook() = std::move(h); }
void setApplicationTitle(const QString& t) { title() = t; }
QString applicationTitle() { return title(); }

QMessageBox::StandardButton showMessage(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon, const QString& caption)
{
    const QString shown = caption.isEmpty() ? title() : caption;
    if (hook())
        return hook()(MessageRequest{shown, text, buttons});
    QMessageBox box(icon, shown, text, buttons, parent);
    // A box is as wide as its text; a long caption (a file name) would be cut to "…".
    const int captionWidth = box.fontMetrics().horizontalAdvance(shown) + 160;
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }")
                          .arg(qMin(captionWidth, 900)));
    return QMessageBox::StandardButton(box.exec());
}

} // namespace Zun
