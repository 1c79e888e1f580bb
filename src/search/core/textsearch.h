#pragma once
// Plain and regular-expression search over a document's text, the one engine of the find
// dialog and of the search in files. Positions are QString indexes (UTF-16), so a match
// never starts or ends inside a character.
#include "documents/core/textedits.h"

#include <QRegularExpression>
#include <QString>
#include <QStringMatcher>
#include <QStringView>

#include <functional>

namespace Zun {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false; // no word character right before or after the match
    bool regExp = false;
    bool multiLine = false; // regular expressions: ^ and $ at every line
};

struct SearchMatch {
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
    qsizetype end() const { return start + length; }
};

class TextSearch {
public:
    TextSearch(const QString& pattern, const SearchOptions& options);

    // False for an empty pattern or a regular expression that does not compile: such a
    // search finds and replaces nothing on every path.
    bool isValid() const { return m_valid; }
    // False when the replacement names a group the pattern lacks ("$3" with two groups).
    bool replacementValid(const QString& replacement) const;

    // Regular expressions take a line break (CR LF, LF, or a lone CR) as one line end: "$",
    // "^", ".", "\s" and "\n" see it whole, and no match starts or ends between a CR and
    // its LF. An empty match where the previous match ended is no match of its own.

    // The first match starting at `from` or later. An empty match at exactly `from` is
    // skipped when `afterMatch` (`from` is the end of a match or the caret), so that
    // finding again moves on.
    SearchMatch findNext(QStringView text, qsizetype from, bool afterMatch = false) const;
    // Every match from `from` on, in order, until `onMatch` returns false. One pass over the
    // text: finding match after match with findNext would check the whole text each time.
    void findAll(QStringView text, qsizetype from,
                 const std::function<bool(const SearchMatch&)>& onMatch) const;
    // The last match that ends at `before` or earlier and starts before it.
    SearchMatch findPrevious(QStringView text, qsizetype before) const;

    // What a match is replaced by: the replacement as it stands for a plain search; for a
    // regular expression "$n", "${n}" and "\n" name groups, "$$" and "\\" stand for "$"
    // and "\".
    QString replacementFor(QStringView text, const SearchMatch& match,
                           const QString& replacement) const;

    // Every replacement a replace all from `from` on makes, in order: the match and what
    // it becomes. Nothing for a pattern or replacement that is not valid.
    void forEachReplacement(
        QStringView text, qsizetype from, const QString& replacement,
        const std::function<void(const SearchMatch&, const QString&)>& onMatch) const;

    struct Replaced {
        QString text;
        qsizetype count = 0;
    };
    // Every match starting at `from` or later replaced; text before `from` stays as it is.
    // An empty match is replaced once where it stands, unless a match ends there ("a*" →
    // "-" on "baac" gives "-b-c-").
    Replaced replaceAll(QStringView text, qsizetype from, const QString& replacement) const;
    // The same replacements as stretches of the text, in order, for a caller that changes
    // only them: what lies between the matches is no part of any.
    QList<TextEdit> replacements(QStringView text, qsizetype from,
                                 const QString& replacement) const;

    // The engine's own pattern and options, what the user typed wrapped as above; a
    // caller that runs PCRE2 on UTF-8 bytes compiles this to find the same matches.
    QString enginePattern() const { return m_re.pattern(); }
    QRegularExpression::PatternOptions engineOptions() const { return m_re.patternOptions(); }
    // Plain words without the whole-word rule, looked for without the engine.
    bool isPlainWord() const { return m_useLiteral; }
    bool isRegExp() const { return m_regExp; }

private:
    QRegularExpression m_re;
    // Plain words without the whole-word rule are looked for without the regex engine:
    // a run in files finds hundreds of thousands of them.
    QStringMatcher m_literal;
    bool m_useLiteral = false;
    bool m_valid = false;
    bool m_regExp = false;
};

} // namespace Zun
