/*
 * Converts bookmark lists to and from "line,number," text, and reads or replaces one line of the
 * bookmark file. readBookmarkLine and writeBookmarkLine both go through readLines, which checks
 * the item number, then whether the file exists, then its line count, and reports the first
 * failure as the status. Only on Done do they touch the line. Writing rebuilds the whole file from
 * the split lines and hands it to writeFileAtomically.
 */
#include "navigation/core/bookmarkfile.h"

#include "documents/core/atomicwrite.h"

#include <QFile>
#include <QFileInfo>

namespace Zun {

// Example: {12,0} and {40,3} give "12,0,40,3,"; an empty list gives an empty string.
QString bookmarkText(const QList<Bookmark>& marks)
{
    QString text;
    for (const Bookmark& m : marks)
        text += QString::number(m.line) + u',' + QString::number(m.number) + u',';
    return text;
}

QList<Bookmark> parseBookmarkLine(QStringView text)
{
    QList<Bookmark> marks;
    QStringView rest = text;
    while (!rest.isEmpty()) {
        // Example "12,0,40,3": the first pair is 12,0 and the rest becomes "40,3"; there second is
        // -1, so the number field runs to the end and 40,3 is kept before the loop stops. A lone
        // "40" with no comma after it is dropped.
        const qsizetype first = rest.indexOf(u',');
        if (first < 0)
            break;
        const qsizetype second = rest.indexOf(u',', first + 1);
        const QStringView lineField = rest.left(first);
        const QStringView numberField =
            second < 0 ? rest.mid(first + 1) : rest.mid(first + 1, second - first - 1);
        bool lineOk = false;
        bool numberOk = false;
        const int line = lineField.toInt(&lineOk);
        const int number = numberField.toInt(&numberOk);
        // A bad field stops reading but keeps the pairs parsed before it.
        if (!lineOk || !numberOk)
            break;
        marks.append(Bookmark{line, number});
        if (second < 0)
            break;
        rest = rest.mid(second + 1);
    }
    return marks;
}

namespace {

// The file's lines without their breaks; a break at the very end starts no new line.
QList<QByteArray> splitFileLines(const QByteArray& bytes)
{
    // Unlike splitLines, a trailing break adds no empty line and an empty file gives no lines, so
    // a file written by writeBookmarkLine reads back with the same line count.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char ch = bytes.at(i);
        if (ch != '\n' && ch != '\r')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (ch == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

struct FileLines {
    BookmarkFileResult result;
    QList<QByteArray> lines;
};

FileLines readLines(const QString& path, int itemNo)
{
    FileLines out;
    if (itemNo <= 0) {
        out.result.status = BookmarkFileStatus::NotLinked;
        return out;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out.result.status = BookmarkFileStatus::NoFile;
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.result.status = BookmarkFileStatus::ReadFailed;
        out.result.message = path + QStringLiteral(" : ") + file.errorString();
        return out;
    }
    out.lines = splitFileLines(file.readAll());
    if (out.lines.size() <= itemNo)
        out.result.status = BookmarkFileStatus::TooFewLines;
    return out;
}

} // namespace

BookmarkFileResult readBookmarkLine(const QString& path, int itemNo)
{
    FileLines f = readLines(path, itemNo);
    if (f.result.status == BookmarkFileStatus::Done)
        f.result.text = QString::fromUtf8(f.lines.at(itemNo));
    return f.result;
}

BookmarkFileResult writeBookmarkLine(const QString& path, int itemNo, const QString& text)
{
    FileLines f = readLines(path, itemNo);
    if (f.result.status != BookmarkFileStatus::Done)
        return f.result;
    f.lines[itemNo] = text.toUtf8();
    QByteArray bytes;
    for (const QByteArray& line : std::as_const(f.lines))
        bytes += line + "\r\n";
    const WriteResult written = writeFileAtomically(path, bytes);
    if (!written.ok) {
        f.result.status = BookmarkFileStatus::WriteFailed;
        f.result.message = written.message;
    }
    return f.result;
}

} // namespace Zun
