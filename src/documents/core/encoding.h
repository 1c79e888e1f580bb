#pragma once
// Text encodings and line endings of documents: the only door into this part of the
// documents room besides atomicwrite.h. Everything the editor holds is UTF-8; bytes
// in a file's own encoding exist only between these functions and the disk.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

namespace Zun {

// ---- tables and names -----------------------------------------------------------

// Encoding menu rows; the row index is the menu item's tag. Captions are UTF-8.
inline constexpr std::array<const char*, 16> EncodingNames{
    "utf8",   "iso88591", "iso885915", "iso88592", "cp1250", "cp1251", "cp1252", "cp1253",
    "cp1254", "cp1255",   "cp1256",    "cp1257",   "cp1258", "cp437",  "cp874",  "cp932"};
inline constexpr std::array<const char*, 16> EncodingCaptions{
    "UTF-8",           "西欧(Latin-1)",    "西欧(Latin-9)",  "東欧(Latin-2)",
    "中欧(cp1250)",    "Cyrillic(cp1251)", "西欧(cp1252)",   "Greek(cp1253)",
    "Trukish(cp1254)", "Hebrew(cp1255)",   "Arabic(cp1256)", "Baltic(cp1257)",
    "Vietnam(cp1258)", "米･ｶﾅﾀﾞ(cp437)",   "Thai(cp874)",    "SJIS(cp932)"};

// Line-ending menu rows; the row index is the menu item's tag.
inline constexpr std::array<const char*, 3> LineEndingNames{"CR", "LF", "CRLF"};
// Recorded for a file in which no line break was found; never offered in a menu.
inline constexpr const char* NoLineEndingName = "NONE";

// Values of a new document.
inline constexpr const char* NewDocumentEncodingName = "UTF8";
inline constexpr const char* NewDocumentLineEndingName = "CRLF";
// What the status bar names as the encoding while a byte view has the focus.
inline constexpr const char* BinaryEncodingName = "BIN";

// Fixed user texts of this room.
inline constexpr const char* ReadOnlyStatusText = "読み取り専用";
inline constexpr const char* ConvertErrorStatusText = "文字コード変換エラー！";
inline constexpr const char* ConvertReadOnlyMessage =
    "ファイルが読み取り専用の為、変換できませんでした。";

// The short name this module uses for `name` ("utf8", "utf8bom", "ucs2le", "ucs2be",
// a table name, or "iso88591" for "ISO-8859-1"), matched without regard to case,
// hyphens and underscores; an empty name means "utf8". Empty when unsupported.
QString canonicalEncoding(QStringView name);

// The value a document records in `EncodingName` and the status bar shows: the upper
// case of the name, except for the encodings read and written in their own encoding but
// not offered as conversion targets, which keep their usual spelling ("EUC-JP",
// "ISO-2022-JP", "UTF-16LE", "UTF-16BE").
QString encodingNameFor(QStringView name);

// Every encoding a file can be read in, for choosing one by hand ("reopen with"): the rows
// of the encoding table, then the ones that are read and saved but are no conversion
// targets. Captions are UTF-8.
struct EncodingChoice {
    const char* shortName;
    const char* caption;
};
inline constexpr std::array<EncodingChoice, 23> ReopenEncodingChoices{{
    {"utf8", "UTF-8"},
    {"iso88591", "西欧(Latin-1)"},
    {"iso885915", "西欧(Latin-9)"},
    {"iso88592", "東欧(Latin-2)"},
    {"cp1250", "中欧(cp1250)"},
    {"cp1251", "Cyrillic(cp1251)"},
    {"cp1252", "西欧(cp1252)"},
    {"cp1253", "Greek(cp1253)"},
    {"cp1254", "Trukish(cp1254)"},
    {"cp1255", "Hebrew(cp1255)"},
    {"cp1256", "Arabic(cp1256)"},
    {"cp1257", "Baltic(cp1257)"},
    {"cp1258", "Vietnam(cp1258)"},
    {"cp437", "米･ｶﾅﾀﾞ(cp437)"},
    {"cp874", "Thai(cp874)"},
    {"cp932", "SJIS(cp932)"},
    {"eucjp", "EUC-JP"},
    {"iso2022jp", "JIS(ISO-2022-JP)"},
    {"utf8bom", "UTF-8 (BOM付き)"},
    {"ucs2le", "UTF-16LE (BOM付き)"},
    {"ucs2be", "UTF-16BE (BOM付き)"},
    {"utf16le", "UTF-16LE (BOMなし)"},
    {"utf16be", "UTF-16BE (BOMなし)"},
}};

// ---- the guess ------------------------------------------------------------------

// The POSIX locale of this process for character handling (LC_ALL, LC_CTYPE, LANG).
QString processLocale();

// The Windows ANSI code page of the locale's language as a short name of the table
// ("ja_JP.UTF-8" -> "cp932", "ru" -> "cp1251"); "ISO-8859-1" for the C/POSIX locale
// and for languages whose code page the table lacks.
QString systemCodePage(QStringView locale);

// Guesses the encoding of file bytes, in this order: marks EF BB BF "utf8bom",
// FF FE "ucs2le", FE FF "ucs2be"; a leading "{%encoding NAME}" naming a supported
// encoding; "ISO-2022-JP" and mark-less "UTF-16LE"/"UTF-16BE" recognised by their
// structure; "utf8" for valid UTF-8 (pure ASCII and empty included); what the bytes
// clearly read as ("EUC-JP", "cp932", a single-byte page, mark-less UTF-16); else
// systemCodePage(locale).
QString guessEncoding(QByteArrayView bytes, QStringView locale);

// ---- line endings ---------------------------------------------------------------

// "CR", "LF" or "CRLF" after the first line break of UTF-8 text, "NONE" without one.
QString detectLineEnding(QByteArrayView utf8Text);

// ---- reading ----------------------------------------------------------------------

struct DecodeResult {
    bool ok = false;    // false only for an encoding this module cannot convert
    QByteArray text;    // UTF-8, without a byte-order mark
    QString encoding;   // short name used: guessed or as given ("utf8bom", "cp932", ...)
    QString lineEnding; // detected on the decoded text: "CR", "LF", "CRLF", "NONE"
    // The text also holds line breaks of another kind than `lineEnding` (a lone LF in a
    // CR LF file, ...): a save writes them all as `lineEnding`.
    bool mixedLineEndings = false;
    // Input the encoding does not define: ill-formed UTF-8, unpaired surrogates and an odd
    // last byte of UCS-2, bytes and pairs a code page lacks. Each undecodable unit (one
    // byte, a cut or broken UTF-8 sequence, a UCS-2 code unit, a well-formed pair without
    // a character) became one U+FFFD, so saving changes the file there: ask first.
    qsizetype invalidBytes = 0;
    // Where the first undecodable unit was: its 1-based line in `text`, and its byte
    // offset in the bytes given (a byte-order mark included). 0 and -1 when there is none.
    qsizetype firstInvalidLine = 0;
    qsizetype firstInvalidOffset = -1;
    QString message;
};

// Guesses the encoding, decodes and detects the line ending. Takes the bytes by value:
// move them in, so that at most the file and its decoded text are alive at once (UTF-8
// files are not copied at all). Empty bytes give "utf8": a document keeps its own
// EncodingName when its file is empty.
DecodeResult decodeFileBytes(QByteArray bytes, QStringView locale);
// Decodes from a named encoding, any of ReopenEncodingChoices (a leading mark of
// utf8bom/ucs2le/ucs2be is dropped).
DecodeResult decodeFileBytesAs(QByteArray bytes, QStringView encoding);

// ---- writing ----------------------------------------------------------------------

enum class UnmappablePolicy {
    Report,  // stop at the first character the encoding cannot represent
    Replace, // write "?" for it (after the user agreed): one per character, also above
             // U+FFFF, as the system's converters do
};

struct Unmappable {
    char32_t character = 0;
    qsizetype line = 0;    // 1-based line of the UTF-8 text given
    qsizetype offset = -1; // byte offset of the character in the UTF-8 text given
};

struct EncodeResult {
    bool ok = false;
    QByteArray bytes;
    Unmappable unmappable; // set (offset >= 0) when Report stopped at a character
    QString message;
};

// Turns editor text, which may hold any mix of CR LF, LF and CR, into file bytes:
// every line break becomes `lineEnding` ("CR", "LF", "CRLF"; "NONE" and any other
// value write CR LF) and the text is encoded in `encoding`. utf8bom, ucs2le and ucs2be
// are written with their byte-order mark; characters above U+FFFF become surrogate
// pairs in UCS-2.
EncodeResult encodeText(const QByteArray& utf8Text, QStringView lineEnding, QStringView encoding,
                        UnmappablePolicy policy = UnmappablePolicy::Report);

// Converts between two named encodings, leaving line breaks as they are (for text
// that is rewritten rather than edited, e.g. replacing in files). Equal names return
// the bytes unchanged. Unmappable offsets and lines refer to the text decoded from
// `from`.
EncodeResult convertEncoding(const QByteArray& bytes, QStringView from, QStringView to,
                             UnmappablePolicy policy = UnmappablePolicy::Report);

// ---- console text ---------------------------------------------------------------

// The character set a command interpreter started in `locale` talks in: the codeset
// the locale names ("ja_JP.eucJP" -> "EUC-JP"), UTF-8 when it names none.
QString consoleEncoding(QStringView locale);

// Decodes what the command interpreter writes, chunk by chunk: a character or a
// CR CR pair split between two reads is kept until the next one. Every CR CR becomes
// one CR. In a UTF-8 console, output that is not valid UTF-8 is read in the locale's
// system code page (programs that still write Shift_JIS on a Japanese system).
class ConsoleTextDecoder {
public:
    explicit ConsoleTextDecoder(QStringView locale);
    ~ConsoleTextDecoder();
    ConsoleTextDecoder(const ConsoleTextDecoder&) = delete;
    ConsoleTextDecoder& operator=(const ConsoleTextDecoder&) = delete;

    QByteArray toUtf8(QByteArrayView chunk);
    // What is still held back, for when the interpreter has ended.
    QByteArray flush();

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

// Text typed for the command interpreter: every CR CR becomes one CR, then UTF-8 is
// converted to consoleEncoding(locale); characters it lacks become its replacement.
QByteArray utf8ToConsoleText(QByteArrayView utf8Text, QStringView locale);

} // namespace Zun
