#pragma once
// All message boxes go through here so that tests can answer them.
#include <QMessageBox>
#include <functional>

namespace Zun {

// A message as the user would see it.
struct MessageRequest {
    QString caption; // window caption; the program's name when empty
    QString text;
    QMessageBox::StandardButtons buttons;
};
// Returns one of the given buttons; used instead of a dialog while set.
using MessageHook = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
void setMessageHook(MessageHook hook);

// The caption of boxes that name none (the main window keeps it equal to its own caption).
void setApplicationTitle(const QString& title);
QString applicationTitle();

QMessageBox::StandardButton showMessage(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::Information,
                                        const QString& caption = QString());

} // namespace Zun
