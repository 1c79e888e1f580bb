/*
 * Splits a text into completion words and builds the candidate list for a typed prefix.
 * collectWords scans for delimiter characters and passes each run between them to addWord, which
 * drops runs that begin with a leading delimiter or a symbol-class character and removes
 * duplicates through the caller's set. collectionPieces cuts a long text after delimiters, so the
 * pieces can go through collectWords one after another with the same list and set.
 * completionCandidates puts matching used words, newest first, ahead of collected ones, and
 * completionWordStart finds where the prefix begins on the caret's line.
 */
#include "navigation/core/completion.h"

#include "navigation/core/words.h"

namespace Zun {

namespace {

bool isCollectDelimiter(char16_t c)
{
    // ASCII delimiters are tab, line breaks, '/', '`', space to '-', ':' to '?', '[' to '^' and
    // '{' to '~'. So '.', '_', '@', digits and letters stay inside a word, and "a.b_c" is one
    // word.
    if (c < 0x80) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'/' || c == u'`' ||
               (c >= u' ' && c <= u'-') || (c >= u':' && c <= u'?') || (c >= u'[' && c <= u'^') ||
               (c >= u'{' && c <= u'~');
    }
    // Beyond ASCII, only U+3000 to U+3002 and the CJK brackets U+300C to U+3011 split words.
    return (c >= 0x3000 && c <= 0x3002) || (c >= 0x300C && c <= 0x3011);
}

// A word starting with one of these is no candidate, although "." belongs to words.
bool isLeadingDelimiter(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || (c >= u'!' && c <= u',') || c == u'.' ||
           c == u'/' || (c >= u':' && c <= u'?') || (c >= u'[' && c <= u'^') ||
           (c >= u'{' && c <= u'~');
}

void addWord(QStringView word, QStringList& words, QSet<QString>& seen)
{
    // "..foo" is collected as one run because '.' does not split, and it is dropped here because
    // it starts with '.'.
    if (word.isEmpty() || isLeadingDelimiter(word.front().unicode()) ||
        wordClass(word.front()) == WordClass::Symbol)
        return;
    QString w = word.toString();
    // `seen` outlives one call, so a word met in an earlier piece is skipped as well.
    if (seen.contains(w))
        return;
    seen.insert(w);
    words.append(std::move(w));
}

} // namespace

void collectWords(QStringView source, QStringList& words, QSet<QString>& seen)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (!isCollectDelimiter(source[i].unicode()))
            continue;
        // For "ab cd" the space at i=2 yields "ab" and start becomes 3. Adjacent delimiters give
        // empty runs, which addWord ignores.
        addWord(source.mid(start, i - start), words, seen);
        start = i + 1;
    }
    addWord(source.mid(start), words, seen);
}

QList<QStringView> collectionPieces(QStringView source, qsizetype pieceSize)
{
    QList<QStringView> pieces;
    // A size below 1 becomes 1, so each round moves start forward.
    pieceSize = qMax<qsizetype>(1, pieceSize);
    qsizetype start = 0;
    while (start < source.size()) {
        qsizetype end = qMin(source.size(), start + pieceSize);
        // For "abc def" with size 2, end grows from 2 to 4, giving "abc " and then "def". With no
        // delimiter ahead, the piece runs to the end of the text.
        while (end < source.size() && !isCollectDelimiter(source[end - 1].unicode()))
            ++end;
        pieces.append(source.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QString wordCollectionStatus(int step)
{
    // qMax keeps a negative step from giving a negative dot count. Step 5 gives one dot.
    return QStringLiteral("単語取得中") + QString(qMax(0, step) % 4, QLatin1Char('.'));
}

QStringList completionCandidates(const QStringList& usedWords, const QStringList& collected,
                                 QStringView prefix)
{
    QStringList out;
    QSet<QString> taken;
    // Walking backwards puts the newest use first, and `taken` keeps only that one: used
    // ["ab","ac","ab"] with prefix "a" gives "ab", "ac".
    for (auto it = usedWords.crbegin(); it != usedWords.crend(); ++it) {
        if (it->startsWith(prefix) && !taken.contains(*it)) {
            taken.insert(*it);
            out.append(*it);
        }
    }
    // A collected word that is also a used word never appears a second time, lower in the list.
    const QSet<QString> used(usedWords.cbegin(), usedWords.cend());
    for (const QString& w : collected) {
        if (w.startsWith(prefix) && !used.contains(w) && !taken.contains(w)) {
            taken.insert(w);
            out.append(w);
        }
    }
    return out;
}

int completionWordStart(QStringView line, int caretColumn)
{
    // A caret beyond the line is clamped to its end, and a negative one to 0.
    int start = qBound(0, caretColumn, int(line.size()));
    while (start > 0) {
        const QChar c = line[start - 1];
        // Only these three blanks end the prefix, so punctuation such as "." stays in it. In "foo
        // bar" with the caret at 7, start stops at 4.
        if (c == u'\t' || c == u' ' || c == QChar(0x3000))
            break;
        --start;
    }
    return start;
}

} // namespace Zun
