#pragma once
// Recognition of an encoding from the bytes alone, independent of the locale. The guess
// in encoding.cpp asks it twice: before the valid-UTF-8 test (7-bit ISO-2022-JP and
// UTF-16 whose ASCII leaves NUL bytes would both pass that test) and after it, before
// falling back to the locale's code page. It answers nothing when the evidence is weak,
// so that short files and ASCII with a stray high byte keep the locale's answer.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Zun {

// "ISO-2022-JP" for 7-bit text with its escape sequences, "UTF-16LE"/"UTF-16BE" for
// mark-less UTF-16 whose ASCII characters leave NUL bytes on one side; empty otherwise.
QString detectBeforeUtf8(QByteArrayView bytes);

// For bytes that are not valid UTF-8: "EUC-JP", "cp932", "UTF-16LE", "UTF-16BE" or a
// single-byte page of the encoding table when the text reads clearly as one of them;
// empty when the evidence is weak or points at the family of `fallback` already.
QString detectLegacyEncoding(QByteArrayView bytes, QStringView fallback);

namespace Internal {

// How well the bytes read as Japanese text in one encoding, over the sampled part.
struct JapaneseReading {
    double logLikelihood = 0; // of the characters under a model of Japanese text
    qsizetype characters = 0; // decoded in the sample
    qsizetype nonAscii = 0;   // of which not ASCII
    qsizetype hallmark = 0;   // kana, Japanese punctuation and the most common kanji
    qsizetype halfWidth = 0;  // half-width katakana and its punctuation
    qsizetype bad = 0;        // undecodable, unassigned, private use, stray controls
};
enum class JapaneseCandidate { Cp932, EucJp, Utf16Le, Utf16Be };
JapaneseReading readAsJapanese(QByteArrayView bytes, JapaneseCandidate candidate);

} // namespace Internal
} // namespace Zun
