#pragma once
// Character classes of words and the word delimiters, shared by the editor's word selection
// and completion's word splitting, so that both agree on what a word is.
#include <QChar>
#include <QStringView>

#include <utility>

namespace Zun {

// Character classes of word selection: a word is a run of one class. Full-width letters,
// digits and half-width katakana count with the ideographs (every character from U+4E00).
enum class WordClass {
    None, // blanks, ASCII punctuation and everything else: never part of a word
    AsciiLetter,
    AsciiDigit,
    LatinCyrillic, // Latin-1 letters and the Cyrillic letters of the case table
    Hiragana,
    Katakana,
    Ideograph,
    Symbol, // U+00A7 to U+301F except U+3000, when no class above holds it
};
WordClass wordClass(QChar c);

// [start, end) of the word at `index` of `line` (characters), empty when there is none:
// at the end of the line the word before the caret, at the start the word after it.
std::pair<qsizetype, qsizetype> wordRange(QStringView line, qsizetype index);
// [start, end) of the run of characters around `index` that are no word delimiters.
std::pair<qsizetype, qsizetype> wordRangeExtended(QStringView line, qsizetype index);
bool isWordDelimiter(QChar c);

} // namespace Zun
