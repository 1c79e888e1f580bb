#include "tools/ui/zunMessage.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>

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
    // The box sizes itself from its layout, so room goes in as a spacer across it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = qMin(box.fontMetrics().horizontalAdvance(shown) + 120, 900);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return QMessageBox::StandardButton(box.exec());
}

} // namespace Zun
