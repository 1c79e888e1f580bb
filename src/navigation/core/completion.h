#pragma once
// Completion words: splitting a text into candidate words, and the list offered for a
// prefix. Pure functions: the collecting thread works on a copy of the text taken on the
// user-interface thread, never on the editor.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Zun {

// Adds the words of `source` to `words` in their order, each once (`seen` holds what
// `words` holds, so that a long list costs no linear search per word). A word is a run
// without delimiters; words that start with a delimiter of the select-word set (such as
// ".") or with a symbol character (U+00A7 … U+301F) are left out.
void collectWords(QStringView source, QStringList& words, QSet<QString>& seen);

// `source` cut into pieces of about `pieceSize` characters, so that a long collection can
// say how far it got: every piece but the last ends just after a delimiter, so no word is
// cut in two, and collecting the pieces one after the other gives the words of the whole.
QList<QStringView> collectionPieces(QStringView source, qsizetype pieceSize);

// The status text while the first collection runs: "単語取得中" followed by `step` % 4
// dots, so that the dots grow by one at each step of progress and then start again.
QString wordCollectionStatus(int step);

// The list for prefix `prefix` (case-sensitive): the used words, newest (last) first, then
// the collected words in their order that were not used.
QStringList completionCandidates(const QStringList& usedWords, const QStringList& collected,
                                 QStringView prefix);

// Where the word being completed starts: left from `caretColumn` to just after a tab, a
// space or an ideographic space. Columns are QString indexes, never bytes.
int completionWordStart(QStringView line, int caretColumn);

} // namespace Zun
