/*
 * Matches file extensions against a fixed list of pattern groups and keeps a most-recent-first
 * list of paths. The pattern list and the dialog filter list are ordered alike, so one index picks
 * the same file type in both; index 0 is the catch-all.
 */
#include "documents/core/filetypes.h"

#include <QFileInfo>

namespace Zun {

const QStringList& fileTypePatterns()
{
    static const QStringList patterns = {
        "*.*",     "*.txt *.log", "*.pas *.pp",        "*.lpi *.lpr *.lps *.lfm",
        "*.dpr *.dfm *.dproj",    "*.c *.cpp *.cs *.h", "*.bat *.cmd", "*.html *.htm *.css",
        "*.xml",   "*.sql",       "*.ini",             "*.java",
        "*.vb *.bas *.cls",       "*.php",             "*.py"};
    return patterns;
}

QStringList dialogFilters(bool saveDialog)
{
    return {"*.* (*)",
            "txt (*.txt *.log)",
            "pascal source (*.pas *.pp *.inc)",
            "pascal resource(*.lpi *.lpr *.lps *.lfm)",
            "delphi resource (*.dpr *.dfm *.dproj)",
            "c/c++ (*.c *.cpp *.cs *.h)",
            "bat file (*.bat *.cmd)",
            "web file (*.html *.htm *.css)",
            "xml file (*.xml)",
            "database file (*.sql)",
            "ini file (*.ini)",
            "java (*.java)",
            saveDialog ? "vb (*.bas *.cls)" : "vb (*.vb *.bas *.cls)",
            "php (*.php)",
            "python (*.py)"};
}

int openFilterForExtension(const QString& extension)
{
    const QString ext = extension.startsWith('.') ? extension : '.' + extension;
    const QStringList& all = fileTypePatterns();
    // Starts at 1 so the catch-all "*.*" never matches; 0 is still what an unknown extension gets.
    for (int i = 1; i < all.size(); ++i)
        for (QString p : all[i].split(' ', Qt::SkipEmptyParts))
            if (p.remove('*').compare(ext, Qt::CaseInsensitive) == 0)
                return i;
    return 0;
}

int saveFilterForExtension(const QString& extension)
{
    if (extension.isEmpty())
        return 0;
    const QString ext = extension.startsWith('.') ? extension : '.' + extension;
    const QStringList& all = fileTypePatterns();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].contains(ext))
            return i;
    return 0;
}

QString completeExtension(const QString& fileName, int filterIndex)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const QStringList& all = fileTypePatterns();
    if (filterIndex <= 0 || filterIndex >= all.size())
        return fileName;
    const QString first = all[filterIndex].section(' ', 0, 0);
    const qsizetype dot = first.indexOf('.');
    // For index 5 the first pattern "*.c" yields ".c", so "main" becomes "main.c"; a ".*" pattern
    // adds nothing.
    if (dot < 0 || first.mid(dot) == QLatin1String(".*"))
        return fileName;
    return fileName + first.mid(dot);
}

void addRecent(QStringList& list, const QString& path)
{
    // Walks backwards so removeAt does not skip the entry after a removed one.
    for (int i = list.size() - 1; i >= 0; --i)
        if (list[i].compare(path, Qt::CaseInsensitive) == 0)
            list.removeAt(i);
    list.prepend(path);
    while (list.size() > kRecentMax)
        list.removeLast();
}

} // namespace Zun
