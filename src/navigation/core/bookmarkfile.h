#pragma once
// A project's bookmark file: line k holds the bookmarks of item k as pairs
// "line,number," ("12,0,40,3,"). The file is never created and never grows: only an
// existing line is replaced, and the whole file is written again atomically.
#include <QList>
#include <QString>
#include <QStringView>

namespace Zun {

struct Bookmark {
    int line = 0;   // 1-based
    int number = 0; // 0 … 9
    bool operator==(const Bookmark&) const = default;
};

QString bookmarkText(const QList<Bookmark>& marks);

// Pairs from the left; reading ends at the first pair with an empty or non-numeric field.
// A last pair without its closing "," still counts.
QList<Bookmark> parseBookmarkLine(QStringView text);

enum class BookmarkFileStatus {
    Done,
    NotLinked,   // item number 0 or below: the document belongs to no project item
    NoFile,      // the file does not exist: nothing is written or read
    TooFewLines, // the file has no line for the item: left as it is
    ReadFailed,
    WriteFailed,
};

struct BookmarkFileResult {
    BookmarkFileStatus status = BookmarkFileStatus::Done;
    QString message; // for ReadFailed and WriteFailed: the path and the system's reason
    QString text;    // what was read
};

// Line `itemNo` of the file.
BookmarkFileResult readBookmarkLine(const QString& path, int itemNo);
// Replaces line `itemNo` with `text`; every line ends in CR LF afterwards and the other
// lines keep their bytes.
BookmarkFileResult writeBookmarkLine(const QString& path, int itemNo, const QString& text);

} // namespace Zun
