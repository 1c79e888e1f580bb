#pragma once
// Which files a find or replace in files runs over, as the dialog's project group,
// directory box and filter choose them, and the checks before a run starts.
#include <QString>

namespace Zun {

struct InFilesTargets {
    QString filter;          // "*.cpp *.h", or one file's path
    bool project = false;    // the project is a target
    bool directory = false;  // the directory is a target
    QString directoryText;   // the directory box's text
    bool singleFile = false; // the filter names one file instead of patterns
};

struct InFilesCheck {
    QString message; // why nothing may start; empty when the run may start
    InFilesTargets targets;
    bool ok() const { return message.isEmpty(); }
};

// A filter without "*" names one file: the project is no target then, and the file's
// folder becomes the directory target (a bare name leaves only the working directory in
// the box, unchecked, so the check asks for a target).
InFilesCheck checkInFilesTargets(InFilesTargets targets, const QString& workingDirectory);

} // namespace Zun
