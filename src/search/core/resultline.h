#pragma once
// The line a search in files writes for each match, and reading it back when the user
// opens a result: "path (line,column):text".
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace Zun {

struct ResultTarget {
    QString fileName;
    int line = 1;   // 1-based
    int column = 1; // 1-based, in characters (a tab counts one)
};

QString formatResultLine(const QString& path, int line, int column, QStringView text);
// The same with the line's text in UTF-8.
QString formatResultLine(const QString& path, int line, int column, QByteArrayView utf8Text);
// The same added to the end of `out`: a run writes its lines into one string per file
// rather than making a string of each.
void appendResultLine(QString& out, const QString& path, int line, int column, QStringView text);
void appendResultLine(QString& out, const QString& path, int line, int column,
                      QByteArrayView utf8Text);

// The file name is everything before the first " (<digits>,<digits>):" group, so paths
// with "(", "," or ")" of their own are read whole; numbers too large to use mean line 1,
// column 1. A line without the group (a message of the run) is no result: nullopt.
std::optional<ResultTarget> parseResultLine(QStringView line);

} // namespace Zun
