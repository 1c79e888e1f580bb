/*
 * Runs an open, save or folder dialog from a FileDialogRequest and returns the chosen files and
 * filter. While a hook is set in the function-local static, the hook answers instead and no window
 * opens.
 */
#include "tools/ui/zunFileDialog.h"

#include <QFileDialog>

namespace Zun {

namespace {
FileDialogHook& hook()
{
    static FileDialogHook h;
    return h;
}
} // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

FileDialogAnswer runFileDialog(QWidget* parent, const FileDialogRequest& r)
{
    if (hook())
        return hook()(r);
    QFileDialog dialog(parent, r.title, r.directory);
    dialog.setNameFilters(r.filters);
    // An index outside the list, such as 0 with no filters, preselects nothing.
    if (r.filterIndex >= 0 && r.filterIndex < r.filters.size())
        dialog.selectNameFilter(r.filters[r.filterIndex]);
    if (r.chooseFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else if (r.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Extensions are completed from the chosen filter by the caller.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
    } else {
        dialog.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    FileDialogAnswer a;
    if (dialog.exec() != QDialog::Accepted)
        return a;
    a.accepted = true;
    a.files = dialog.selectedFiles();
    // If the closing filter is not in the list, as with no filters, indexOf gives -1, which
    // becomes 0.
    a.filterIndex = qMax(0, r.filters.indexOf(dialog.selectedNameFilter()));
    return a;
}

} // namespace Zun
