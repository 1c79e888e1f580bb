#pragma once
// What a regular expression's matches must contain, read from the pattern's text: a set of
// strings such that every match holds at least one of them. A search over many files looks
// for these bytes first and runs the engine only where they are. Whatever this reader does
// not understand gives no literal at all: a missing literal costs speed, a wrong one hits.
#include <QByteArray>
#include <QList>
#include <QString>

namespace Zun {

struct RequiredLiterals {
    // UTF-8. Empty when no literal is known; never holds an empty string.
    QList<QByteArray> alternatives;
    // The ASCII letters of the alternatives stand for either case; other bytes are exact.
    bool foldCase = false;
    // No match can hold a CR or an LF, so every match lies inside one line.
    bool lineLocal = false;

    bool known() const { return !alternatives.isEmpty(); }
    qsizetype shortest() const;
};

// `caseless` is the search's own option (the pattern's "(?i)" is read from the text).
RequiredLiterals requiredLiterals(const QString& pattern, bool caseless);

} // namespace Zun
