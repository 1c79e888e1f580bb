/*
 * Shows the dialog through the hook installed by setDialogExecHook when one is set, otherwise
 * through its own modal exec().
 */
#include "tools/ui/zunDialogExec.h"

#include <QDialog>

namespace Zun {

namespace {
DialogExecHook& hook()
{
    static DialogExecHook h;
    return h;
}
} // namespace

void setDialogExecHook(DialogExecHook h)
{
    hook() = std::move(h);
}

int execDialog(QDialog* dialog)
{
    if (hook())
        return hook()(dialog);
    return dialog->exec();
}

} // namespace Zun
