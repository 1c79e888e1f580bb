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

void setMessageHook(MessageHook h) { hook() = std::move(h); }

QMessageBox::StandardButton showMessage(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon, const QString& caption)
{
    if (hook())
        return hook()(MessageRequest{caption, text, buttons});
    QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationDisplayName() : caption,
                    text, buttons, parent);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace Zun
