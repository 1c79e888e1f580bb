// The bookmark file: one item's line read from the file and parsed as a document reads it
// on opening, then written back as a document writes it on closing.
#include "fuzzinput.h"

#include "navigation/core/bookmarkfile.h"

#include <QFile>

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = ZunFuzz::scratchDir() + QStringLiteral("/fuzz.bmk");
    ZunFuzz::Input in(data, size);
    const int itemNo = int(qint8(in.byte()));
    const QByteArray bytes = in.rest().toByteArray();

    const QList<Bookmark> fromInput = parseBookmarkLine(QString::fromUtf8(bytes));
    ZunFuzz::check(parseBookmarkLine(bookmarkText(fromInput)) == fromInput,
                   "bookmarks survive a write and a read");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    const BookmarkFileResult read = readBookmarkLine(path, itemNo);
    if (read.status != BookmarkFileStatus::Done)
        return 0;
    const QList<Bookmark> marks = parseBookmarkLine(read.text);
    const QString text = bookmarkText(marks);
    const BookmarkFileResult written = writeBookmarkLine(path, itemNo, text);
    ZunFuzz::check(written.status == BookmarkFileStatus::Done, "a read line can be written");
    const BookmarkFileResult back = readBookmarkLine(path, itemNo);
    ZunFuzz::check(back.status == BookmarkFileStatus::Done && back.text == text,
                   "the written line reads back");
    ZunFuzz::check(parseBookmarkLine(back.text) == marks, "the written marks read back");
    return 0;
}
