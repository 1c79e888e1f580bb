#pragma once
// Modal dialogs of our own are shown through here so that tests can drive the real
// dialog (fill its fields, click its buttons) without a nested event loop.
#include <functional>

class QDialog;

namespace Zun {

// Called instead of exec() while set; returns the dialog's result code.
using DialogExecHook = std::function<int(QDialog*)>;
void setDialogExecHook(DialogExecHook hook);

int execDialog(QDialog* dialog);

} // namespace Zun
