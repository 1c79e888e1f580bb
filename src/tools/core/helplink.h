#pragma once
// Where a link of the manual leads. The manual is a folder of local pages; a link may name
// another page (relative to the page it is on), a place on a page ("page.html#s", "#s"),
// or something that must not be opened from the manual (a path or "file:" address outside
// the folder, a network address).
#include <QString>
#include <QUrl>

namespace Zun {

struct HelpLink {
    enum class Kind {
        Page,    // open `path` (inside the help folder) and scroll to `fragment` when set
        Refused, // outside the help folder, or not a local page: `error` says why
    };
    Kind kind = Kind::Refused;
    QString path;     // absolute, cleaned
    QString fragment; // without '#'
    QString error;
};

// `helpDir`: the program's help folder; `currentPage`: the absolute path of the page shown
// (empty when none, then links resolve against the folder itself); `target`: the link as
// written in the page. The page itself need not exist: opening it reports that.
HelpLink resolveHelpLink(const QString& helpDir, const QString& currentPage, const QString& target);

// True when `path` names the folder or something inside it, after symbolic links in the
// existing part of the path are followed.
bool isInsideFolder(const QString& folder, const QString& path);

} // namespace Zun
