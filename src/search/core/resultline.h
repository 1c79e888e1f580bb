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
// The same written at `out`, which has room for `resultLineBound` characters; returns the
// line's end. A run in files writes its lines into a few strings per file rather than
// making a string of each.
qsizetype resultLineBound(const QString& path, qsizetype textSize);
char16_t* writeResultLine(char16_t* out, const QString& path, int line, int column,
                          QStringView text);
// `utf8Text` takes no more characters than it has bytes.
char16_t* writeResultLine(char16_t* out, const QString& path, int line, int column,
                          QByteArrayView utf8Text);

// The file name is everything before the first " (<digits>,<digits>):" group, so paths
// with "(", "," or ")" of their own are read whole; numbers too large to use mean line 1,
// column 1. A line without the group (a message of the run) is no result: nullopt.
std::optional<ResultTarget> parseResultLine(QStringView line);

} // namespace Zun
