#pragma once
// Private to documents/core: byte-level building blocks of encoding.cpp and
// consoletext.cpp. Nothing outside this folder includes this header.

#include "documents/core/encoding.h"

#include <QByteArray>
#include <QString>

#include <unicode/ucnv.h>

#include <memory>

namespace Zun::Internal {

// Ucs2Le/Ucs2Be are written with a byte-order mark, Utf16Le/Utf16Be (files that came
// without one) without. Stateful: converters that are neither a byte table nor
// stateless (EUC-JP has three-byte characters, ISO-2022-JP shifts between sets).
enum class Codec { Utf8, Utf8Bom, Ucs2Le, Ucs2Be, Utf16Le, Utf16Be, CodePage, Stateful };

struct EncodingEntry {
    const char* shortName; // canonical short name (lower case, as in the menus)
    Codec codec;
    const char* icuName; // for Codec::CodePage and Codec::Stateful: ICU's converter
    // What a document records and the status bar shows; null: the upper-cased name.
    const char* recordedName = nullptr;
};

// Looks a name up without regard to case, hyphens and underscores; empty = utf8.
const EncodingEntry* findEncoding(QStringView name);

// ---- ICU ------------------------------------------------------------------------

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;
// Null with `*error` set when ICU does not know the name.
ConverterPtr openConverter(const char* icuName, QString* error);

// ---- locales ------------------------------------------------------------------

struct LocaleParts {
    QString language; // lower case
    QString codeset;  // as written
    QString modifier; // lower case
};
// POSIX form language[_territory][.codeset][@modifier]; BCP 47 "ja-JP" is read too.
LocaleParts splitLocale(QStringView locale);

// ---- line breaks --------------------------------------------------------------

// What a line break becomes on the way out; Keep leaves CR, LF and CR LF as they are.
enum class Break { Keep, CR, LF, CRLF };
Break breakFromName(QStringView lineEnding); // "NONE" and unknown names give CRLF

// ---- UTF-8 --------------------------------------------------------------------

struct Utf8Scan {
    qsizetype validLength = 0; // length of the longest well-formed prefix
    bool truncated = false;    // the rest is a well-formed sequence cut off by the end
};
Utf8Scan scanUtf8(const char* s, qsizetype n);
inline bool isValidUtf8(const char* s, qsizetype n)
{
    return scanUtf8(s, n).validLength == n;
}

// Index of the first CR or LF, or -1.
qsizetype findLineBreak(const char* s, qsizetype n);

// The kind of the first line break; Keep when there is none.
Break firstBreak(const char* s, qsizetype n);

struct LineBreaks {
    Break first = Break::Keep; // the first line break; Keep when there is none
    bool mixed = false;        // some other break is not of the same kind
};
// One pass, eight bytes at a time: a whole file is scanned on every load.
LineBreaks scanLineBreaks(const char* s, qsizetype n);
// The document's name of a break kind: "CR", "LF", "CRLF", or NoLineEndingName for Keep.
QString lineEndingName(Break br);

// Editor text with its line breaks replaced; shares `text` when nothing changes.
QByteArray normalizeBreaks(const QByteArray& text, Break br);

// Lines before `offset`: CR LF, a lone CR and a lone LF each end one line.
qsizetype lineBreaksBefore(const char* s, qsizetype offset);

// ---- decoding and encoding ----------------------------------------------------

struct Decoded {
    QByteArray text;
    qsizetype invalidBytes = 0;
    qsizetype firstInvalidInput = -1;  // byte offset of the first undecodable unit
    qsizetype firstInvalidOutput = -1; // offset of its U+FFFD in `text`
};
// Consumes `bytes` (moved in) so that it is freed before the decoded text is returned.
// `validUtf8`: the caller has checked the whole input already (utf8 only).
Decoded decode(const EncodingEntry& enc, QByteArray&& bytes, bool validUtf8 = false);

struct Encoded {
    bool ok = false;
    QByteArray bytes;
    Unmappable unmappable;
    QString error; // a converter that would not open
};
Encoded encode(const EncodingEntry& enc, const QByteArray& utf8Text, Break br,
               UnmappablePolicy policy);

} // namespace Zun::Internal
