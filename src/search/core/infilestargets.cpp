/*
 * Checks the find-in-files targets before a run and fills in what the filter implies. An empty
 * filter is refused with its targets unchanged. A filter without "*" becomes one file, whose
 * folder, or the working directory for a bare name, fills the directory box.
 */
#include "search/core/infilestargets.h"

namespace Zun {

InFilesCheck checkInFilesTargets(InFilesTargets t, const QString& workingDirectory)
{
    InFilesCheck check;
    if (t.filter.isEmpty()) {
        check.message = QStringLiteral("検索フィルターを指定して下さい。");
        check.targets = t;
        return check;
    }
    t.singleFile = !t.filter.contains(QLatin1Char('*'));
    if (t.singleFile) {
        t.project = false;
        const qsizetype slash = t.filter.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) {
            // A filter like "/a.txt" has its slash at 0, where left(0) would give an empty text,
            // so the root "/" is used instead.
            t.directoryText = slash == 0 ? QStringLiteral("/") : t.filter.left(slash);
            t.directory = true;
        } else {
            t.directoryText = workingDirectory;
            t.directory = false;
        }
    }
    check.targets = t;
    if (!t.project && !t.directory)
        check.message = QStringLiteral("検索グループを選択して下さい。");
    else if (t.directoryText.isEmpty())
        check.message = QStringLiteral("検索ディレクトリを指定して下さい。");
    return check;
}

} // namespace Zun
