#pragma once
// All message boxes go through here so that tests can answer them.
#include <QMessageBox>
#include <functional>

namespace Zun {

// Return one of the given buttons; used instead of a dialog while set.
using MessageHook = std::function<QMessageBox::StandardButton(
    const QString& text, QMessageBox::StandardButtons buttons)>;
void setMessageHook(MessageHook hook);

QMessageBox::StandardButton showMessage(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::Information);

} // namespace Zun
