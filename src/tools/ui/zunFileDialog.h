#pragma once
// Open and save dialogs go through here so that tests can answer them.
#include <QStringList>
#include <functional>

class QWidget;

namespace Zun {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString directory;
    QString fileName;    // proposed name (save dialog)
    QStringList filters; // dialog filter strings
    int filterIndex = 0; // preselected filter
    bool multiple = false;
    bool chooseFolder = false; // a folder chooser starting in `directory`
};

struct FileDialogAnswer {
    bool accepted = false;
    QStringList files;
    int filterIndex = 0; // the filter chosen when the dialog closed
};

using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void setFileDialogHook(FileDialogHook hook);
FileDialogAnswer runFileDialog(QWidget* parent, const FileDialogRequest& request);

} // namespace Zun
