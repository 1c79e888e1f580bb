/*
 * Classifies characters for word selection and finds word ranges in a line. wordRange grows a
 * range over neighbours of one class, so "abc123" holds two words, "abc" and "123".
 * wordRangeExtended instead grows across everything isWordDelimiter does not reject, and takes
 * "abc123" whole.
 */
#include "navigation/core/words.h"

namespace Zun {

WordClass wordClass(QChar ch)
{
    const char16_t c = ch.unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return WordClass::AsciiLetter;
    if (c >= u'0' && c <= u'9')
        return WordClass::AsciiDigit;
    // The multiplication and division signs (U+00D7, U+00F7) are excluded from the letters.
    if ((c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || (c >= 0x400 && c <= 0x45F))
        return WordClass::LatinCyrillic;
    if (c >= 0x3042 && c <= 0x3093)
        return WordClass::Hiragana;
    if (c >= 0x30A1 && c <= 0x30FF)
        return WordClass::Katakana;
    // Full-width digits and letters and half-width katakana lie above U+4E00 too: the
    // ideograph test comes last and so decides for them.
    if (c >= 0x4E00 && !ch.isSurrogate())
        return WordClass::Ideograph;
    // U+3000 is excluded so that the ideographic space stays None, like the ASCII blanks.
    if (c >= 0xA7 && c <= 0x301F && c != 0x3000)
        return WordClass::Symbol;
    return WordClass::None;
}

std::pair<qsizetype, qsizetype> wordRange(QStringView line, qsizetype index)
{
    index = qBound(qsizetype(0), index, line.size());
    // At the end of the line the character before the caret decides.
    const bool atEnd =
        index == line.size() || (index > 0 && wordClass(line[index]) == WordClass::None &&
                                 wordClass(line[index - 1]) != WordClass::None);
    // In "foo bar" at index 3 (the space), the 'o' before it decides, so the range is {0,3}.
    const qsizetype at = atEnd ? index - 1 : index;
    // at < 0 only for an empty line, which yields the empty range {0,0}.
    if (at < 0 || wordClass(line[at]) == WordClass::None)
        return {index, index};
    const WordClass cls = wordClass(line[at]);
    qsizetype start = at, end = at + 1;
    // Both loops compare with the class at `at`, so "abc123" at index 1 gives {0,3}.
    while (start > 0 && wordClass(line[start - 1]) == cls)
        --start;
    while (end < line.size() && wordClass(line[end]) == cls)
        ++end;
    return {start, end};
}

bool isWordDelimiter(QChar ch)
{
    const char16_t c = ch.unicode();
    // In ASCII, '.', '_', '-', '#' and '@' are not delimiters, so "a.b" is one run.
    if (c < 0x80)
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' ||
               QStringView(u"!\"'(),/:;<=>?[\\]{|}").contains(ch);
    // The remaining delimiters are full-width punctuation ranges, half-width voicing marks, small
    // form variants, CJK punctuation U+3000 to U+301F and U+3097.
    return (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF1F) ||
           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF64) || c == 0xFF9E ||
           c == 0xFF9F || (c >= 0xFE50 && c <= 0xFE6B) || (c >= 0x3000 && c <= 0x301F) ||
           c == 0x3097;
}

std::pair<qsizetype, qsizetype> wordRangeExtended(QStringView line, qsizetype index)
{
    index = qBound(qsizetype(0), index, line.size());
    qsizetype start = index, end = index;
    // In "x=a.b(c)" at index 3, start stops after '=' and end stops at '(', which gives {2,5},
    // "a.b".
    while (start > 0 && !isWordDelimiter(line[start - 1]))
        --start;
    while (end < line.size() && !isWordDelimiter(line[end]))
        ++end;
    return {start, end};
}

} // namespace Zun
