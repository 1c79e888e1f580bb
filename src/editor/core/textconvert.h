#pragma once
// Character conversions of the Edit menu, as pure functions on text: case, full and half
// width, hiragana and katakana. Every function walks the text character by character,
// so what comes before a character never changes how it converts.
#include <QString>
#include <QStringView>

namespace Zun {

// A-Z become a-z; nothing else changes.
QString toLowerAscii(QStringView text);
// a-z, the Latin-1 letters à-ö and ø-þ, ÿ (to Ÿ) and the Cyrillic lower-case letters
// U+0430-U+045F become upper case; nothing else changes.
QString toUpperLatinCyrillic(QStringView text);

// ASCII letters, digits and the symbols of the width table become full width; half-width
// katakana and their punctuation (｡｢｣､･) become full width, a letter and its voiced or
// half-voiced mark one letter where there is one ("ｶﾞ" to "ガ", "ｳﾞ" to "ヴ"); a lone
// mark stays.
QString toFullWidth(QStringView text);
// The reverse: full-width letters, digits, table symbols and katakana become half width
// (a voiced katakana becomes a letter and its mark); printable ASCII stays.
QString toHalfWidth(QStringView text);

// Every kana that has a partner in the other script (all hiragana of U+3041-U+3096 with
// their small, voiced and half-voiced letters, ゝ ゞ, and ー as itself) to the other
// script; katakana without a hiragana (ヷ ヸ ヹ ヺ, ㇰ …) stay.
QString toKatakana(QStringView text);
QString toHiragana(QStringView text);

} // namespace Zun
