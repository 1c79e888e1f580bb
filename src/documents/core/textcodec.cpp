#include "documents/core/textcodec_p.h"

#include <QtEndian>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace Zun::Internal {

namespace {

constexpr EncodingEntry Encodings[] = {
    {"utf8", Codec::Utf8, nullptr},
    {"utf8bom", Codec::Utf8Bom, nullptr},
    {"ucs2le", Codec::Ucs2Le, nullptr},
    {"ucs2be", Codec::Ucs2Be, nullptr},
    {"iso88591", Codec::CodePage, "ISO-8859-1"},
    {"iso885915", Codec::CodePage, "ISO-8859-15"},
    {"iso88592", Codec::CodePage, "ISO-8859-2"},
    {"cp1250", Codec::CodePage, "windows-1250"},
    {"cp1251", Codec::CodePage, "windows-1251"},
    {"cp1252", Codec::CodePage, "windows-1252"},
    {"cp1253", Codec::CodePage, "windows-1253"},
    {"cp1254", Codec::CodePage, "windows-1254"},
    {"cp1255", Codec::CodePage, "windows-1255"},
    {"cp1256", Codec::CodePage, "windows-1256"},
    {"cp1257", Codec::CodePage, "windows-1257"},
    {"cp1258", Codec::CodePage, "windows-1258"},
    // ICU's table is IBM's: it maps bytes 1A, 1C, 7F to U+001C, U+007F, U+001A. Both
    // directions put them back where every other program has them.
    {"cp437", Codec::CodePage, "ibm-437"},
    // Not "cp874"/"ibm-874": those name the older TIS-620 table.
    {"cp874", Codec::CodePage, "windows-874"},
    // Never "ibm-943": it reads 5C as the yen sign and 8160 as U+301C.
    {"cp932", Codec::CodePage, "windows-31j"},
    // Read and written in their own encoding, never offered as conversion targets.
    {"utf16le", Codec::Utf16Le, nullptr, "UTF-16LE"},
    {"utf16be", Codec::Utf16Be, nullptr, "UTF-16BE"},
    {"eucjp", Codec::Stateful, "EUC-JP", "EUC-JP"},
    {"iso2022jp", Codec::Stateful, "ISO-2022-JP", "ISO-2022-JP"},
};

constexpr qsizetype EncodeChunk = 1 << 16;

struct SetCloser {
    void operator()(USet* s) const { uset_close(s); }
};
using SetPtr = std::unique_ptr<USet, SetCloser>;

bool isCp437(const EncodingEntry& enc)
{
    return std::strcmp(enc.shortName, "cp437") == 0;
}
bool isCp1258(const EncodingEntry& enc)
{
    return std::strcmp(enc.shortName, "cp1258") == 0;
}

// ICU writes U+001C, U+007F, U+001A as 1A, 1C, 7F; feed it what gives the identity.
void remapIbmControlsEncoding(char16_t* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        switch (s[i]) {
        case 0x1A:
            s[i] = 0x1C;
            break;
        case 0x1C:
            s[i] = 0x7F;
            break;
        case 0x7F:
            s[i] = 0x1A;
            break;
        default:
            break;
        }
    }
}

// Growable output written through raw pointers (ICU's interface); the buffer grows by
// doubling and is trimmed once at the end.
class Output {
public:
    explicit Output(qsizetype initial) : m_buf(std::max<qsizetype>(initial, 16), Qt::Uninitialized)
    {
    }
    char* room(qsizetype extra)
    {
        if (m_buf.size() - m_used < extra)
            m_buf.resize(std::max(m_buf.size() * 2, m_used + extra));
        return m_buf.data() + m_used;
    }
    char* end() { return m_buf.data() + m_buf.size(); }
    void setUsed(const char* upTo) { m_used = upTo - m_buf.constData(); }
    QByteArray take()
    {
        m_buf.resize(m_used);
        m_buf.squeeze();
        return std::move(m_buf);
    }

private:
    QByteArray m_buf;
    qsizetype m_used = 0;
};

inline bool hasByte(quint64 w, quint64 repeated)
{
    const quint64 x = w ^ repeated;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// A UTF-8 lead byte: the length of its sequence and the range its second byte must
// fall in (narrower after E0, ED, F0, F4: no overlong forms, surrogates or values above
// U+10FFFF). Length 0 for a byte that starts no sequence.
struct Utf8Lead {
    int length;
    uchar lo, hi;
};
constexpr Utf8Lead utf8Lead(uchar c)
{
    if (c >= 0xC2 && c <= 0xDF)
        return {2, 0x80, 0xBF};
    if (c >= 0xE0 && c <= 0xEF)
        return {3, uchar(c == 0xE0 ? 0xA0 : 0x80), uchar(c == 0xED ? 0x9F : 0xBF)};
    if (c >= 0xF0 && c <= 0xF4)
        return {4, uchar(c == 0xF0 ? 0x90 : 0x80), uchar(c == 0xF4 ? 0x8F : 0xBF)};
    return {0, 0, 0};
}

// Length of the ill-formed UTF-8 at `p`: the longest start of a well-formed sequence
// ("maximal subpart"), at least one byte. One U+FFFD stands for it, as in ICU and the
// browsers, so that a sequence cut short costs one replacement and not one per byte.
int illFormedLength(const uchar* p, const uchar* end)
{
    const Utf8Lead lead = utf8Lead(*p);
    int i = 1;
    for (; i < lead.length && end - p > i; ++i) {
        const uchar t = p[i];
        if (i == 1 ? (t < lead.lo || t > lead.hi) : (t & 0xC0) != 0x80)
            break;
    }
    return i;
}

// One code point of UTF-8; ill-formed input gives one U+FFFD per maximal subpart.
inline char32_t nextCodePoint(const uchar*& p, const uchar* end)
{
    const uchar c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    const Utf8Lead lead = utf8Lead(c);
    if (lead.length == 0 || end - p < lead.length || p[1] < lead.lo || p[1] > lead.hi) {
        p += illFormedLength(p, end);
        return 0xFFFD;
    }
    char32_t cp = c & (0x7F >> lead.length);
    for (int i = 1; i < lead.length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            p += illFormedLength(p, end);
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += lead.length;
    return cp;
}

// Walks UTF-8 text as UTF-16 code units with the line breaks replaced as asked;
// sink(unit, start of the character in the input). Both the encoders and the search
// for the offset of an unmappable character go through here, so they cannot disagree.
template <class Sink> void walkUtf16(const uchar* p, const uchar* end, Break br, Sink&& sink)
{
    while (p < end) {
        const uchar* at = p;
        const uchar c = *p;
        if (c == '\r' || c == '\n') {
            const bool crlf = c == '\r' && end - p > 1 && p[1] == '\n';
            p += crlf ? 2 : 1;
            switch (br) {
            case Break::Keep:
                sink(char16_t(c), at);
                if (crlf)
                    sink(u'\n', at + 1);
                break;
            case Break::CR:
                sink(u'\r', at);
                break;
            case Break::LF:
                sink(u'\n', at);
                break;
            case Break::CRLF:
                sink(u'\r', at);
                sink(u'\n', at);
                break;
            }
            continue;
        }
        if (c < 0x80) {
            ++p;
            sink(char16_t(c), at);
            continue;
        }
        const char32_t cp = nextCodePoint(p, end);
        if (cp >= 0x10000) {
            sink(char16_t(U16_LEAD(cp)), at);
            sink(char16_t(U16_TRAIL(cp)), at);
        } else {
            sink(char16_t(cp), at);
        }
    }
}

// End of an encoding chunk: never inside a UTF-8 sequence nor between CR and LF.
qsizetype chunkEnd(const char* s, qsizetype pos, qsizetype n, qsizetype want)
{
    qsizetype e = pos + want;
    if (e >= n)
        return n;
    for (int k = 0; k < 3 && e > pos + 1 && (uchar(s[e]) & 0xC0) == 0x80; ++k)
        --e;
    if (s[e - 1] == '\r' && s[e] == '\n')
        ++e;
    return e;
}

// ---- ICU callbacks --------------------------------------------------------------

struct FromUContext {
    UnmappablePolicy policy = UnmappablePolicy::Report;
    // ISO-2022-JP: a raw "?" byte written while the converter sits in a double-byte set
    // would pair up with the next byte; the "?" must go through the converter, which
    // shifts back to ASCII first.
    bool shifting = false;
    // cp1258 only: its letters are a base letter plus a combining tone mark, so
    // precomposed Vietnamese (what input methods produce) is written decomposed.
    USet* roundTrip = nullptr;
    const UNormalizer2* nfd = nullptr;
    const UNormalizer2* nfc = nullptr;
};

// A sequence of characters of the code page canonically equivalent to `c`: a
// precomposed letter of the page carrying one of the marks, the other marks after it.
int32_t equivalentSequence(const FromUContext& ctx, UChar32 c, UChar* out, int32_t capacity)
{
    UChar buf[16];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = unorm2_getDecomposition(ctx.nfd, c, buf, 16, &err);
    if (U_FAILURE(err) || len <= 0)
        return 0;
    UChar32 cps[8];
    int count = 0;
    for (int32_t i = 0; i < len && count < 8; ++count)
        U16_NEXT(buf, i, len, cps[count]);
    const auto mappable = [&](UChar32 x) { return uset_contains(ctx.roundTrip, x) != 0; };
    const auto sequenceOf = [&](const UChar32* seq, int n) {
        int32_t written = 0;
        for (int i = 0; i < n; ++i) {
            if (!mappable(seq[i]) || written + 2 > capacity)
                return 0;
            U16_APPEND_UNSAFE(out, written, seq[i]);
        }
        return int(written);
    };
    for (int i = 1; i < count; ++i) {
        const UChar32 composed = unorm2_composePair(ctx.nfc, cps[0], cps[i]);
        if (composed < 0)
            continue;
        UChar32 seq[8];
        int n = 0;
        seq[n++] = composed;
        for (int j = 1; j < count; ++j)
            if (j != i)
                seq[n++] = cps[j];
        if (const int w = sequenceOf(seq, n))
            return w;
    }
    return sequenceOf(cps, count);
}

void U_CALLCONV fromUCallback(const void* context, UConverterFromUnicodeArgs* args,
                              const UChar* codeUnits, int32_t length, UChar32 codePoint,
                              UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    const auto& ctx = *static_cast<const FromUContext*>(context);
    if (ctx.roundTrip && reason == UCNV_UNASSIGNED) {
        UChar seq[16];
        if (const int32_t n = equivalentSequence(ctx, codePoint, seq, 16)) {
            *err = U_ZERO_ERROR;
            const UChar* from = seq;
            ucnv_cbFromUWriteUChars(args, &from, seq + n, 0, err);
            return;
        }
    }
    if (ctx.policy == UnmappablePolicy::Replace) {
        // Not ICU's substitute: it is FC FC in cp932 (no character there, the file would
        // not read back) and 1A in the ISO and Windows pages (Ctrl-Z, the end of a file
        // to DOS tools). "?" is in every page of the table, at 3F.
        *err = U_ZERO_ERROR;
        if (ctx.shifting) {
            static constexpr UChar question[] = {u'?'};
            const UChar* from = question;
            ucnv_cbFromUWriteUChars(args, &from, question + 1, 0, err);
        } else {
            ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
        }
    }
    // Report: the error stays set and ucnv_fromUnicode stops behind the character.
}

// The decoded text ends at `end` inside `out`: the input is freed first, then the text
// gives back the room it did not need.
Decoded finishDecoded(Decoded result, QByteArray& bytes, QByteArray& out, const char* end)
{
    const qsizetype written = end - out.constData();
    bytes = QByteArray();
    out.resize(written);
    out.squeeze();
    result.text = std::move(out);
    return result;
}

// ---- codecs ---------------------------------------------------------------------

Decoded decodeUtf16(QByteArray&& bytes, bool bigEndian)
{
    const auto* s = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    if (n >= 2 && ((bigEndian && s[0] == 0xFE && s[1] == 0xFF) ||
                   (!bigEndian && s[0] == 0xFF && s[1] == 0xFE)))
        i = 2;
    Decoded result;
    // Two bytes give at most three of UTF-8, a surrogate pair four of four.
    QByteArray out((n - i) / 2 * 3 + 4, Qt::Uninitialized);
    auto* d = reinterpret_cast<uchar*>(out.data());
    const int hiByte = bigEndian ? 0 : 1;
    const int loByte = 1 - hiByte;
    const auto unitAt = [&](qsizetype k) { return char16_t(s[k + hiByte] << 8 | s[k + loByte]); };
    const auto putReplacement = [&](qsizetype at, qsizetype length) {
        if (result.invalidBytes == 0) {
            result.firstInvalidInput = at;
            result.firstInvalidOutput = d - reinterpret_cast<const uchar*>(out.constData());
        }
        result.invalidBytes += length;
        *d++ = 0xEF;
        *d++ = 0xBF;
        *d++ = 0xBD;
    };
    while (n - i >= 2) {
        const char16_t u = unitAt(i);
        i += 2;
        if (u < 0x80) {
            *d++ = uchar(u);
        } else if (u < 0x800) {
            *d++ = uchar(0xC0 | (u >> 6));
            *d++ = uchar(0x80 | (u & 0x3F));
        } else if (U16_IS_LEAD(u) && n - i >= 2 && U16_IS_TRAIL(unitAt(i))) {
            const char32_t cp = U16_GET_SUPPLEMENTARY(u, unitAt(i));
            i += 2;
            *d++ = uchar(0xF0 | (cp >> 18));
            *d++ = uchar(0x80 | ((cp >> 12) & 0x3F));
            *d++ = uchar(0x80 | ((cp >> 6) & 0x3F));
            *d++ = uchar(0x80 | (cp & 0x3F));
        } else if (U16_IS_SURROGATE(u)) {
            putReplacement(i - 2, 2);
        } else {
            *d++ = uchar(0xE0 | (u >> 12));
            *d++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *d++ = uchar(0x80 | (u & 0x3F));
        }
    }
    if (i < n)
        putReplacement(i, 1);
    return finishDecoded(std::move(result), bytes, out, reinterpret_cast<char*>(d));
}

// ---- byte tables ----------------------------------------------------------------

// UTF-8 of one character of a code page; len 0 = not a character.
struct Utf8Seq {
    char bytes[3];
    quint8 len;
};
static_assert(sizeof(Utf8Seq) == 4);

// Decoding tables of a single- or double-byte code page, made once from ICU's own
// conversion so that reading agrees with ICU's writing. A table lookup per character
// decodes several times faster than ICU's converter loop through UTF-16.
struct ByteTable {
    std::array<Utf8Seq, 256> single{};
    std::array<qint16, 256> leadIndex{}; // row in `pairs`, -1 when no lead byte
    std::array<bool, 256> trail{};       // second byte of some pair
    std::vector<std::array<Utf8Seq, 256>> pairs;
    bool asciiIdentity = true;
};

Utf8Seq toUtf8Seq(const UChar* units, qsizetype count)
{
    Utf8Seq seq{};
    if (count != 1 || U16_IS_SURROGATE(units[0]))
        return seq; // only BMP characters fit; the caller gives up on the table
    const char16_t u = units[0];
    if (u < 0x80) {
        seq.bytes[0] = char(u);
        seq.len = 1;
    } else if (u < 0x800) {
        seq.bytes[0] = char(0xC0 | (u >> 6));
        seq.bytes[1] = char(0x80 | (u & 0x3F));
        seq.len = 2;
    } else {
        seq.bytes[0] = char(0xE0 | (u >> 12));
        seq.bytes[1] = char(0x80 | ((u >> 6) & 0x3F));
        seq.bytes[2] = char(0x80 | (u & 0x3F));
        seq.len = 3;
    }
    return seq;
}

// One character from `bytes`, all of them consumed, or none.
bool decodeOne(UConverter* cnv, const char* bytes, int length, Utf8Seq* seq, bool* truncated)
{
    ucnv_resetToUnicode(cnv);
    UChar out[4];
    UChar* target = out;
    const char* src = bytes;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &target, out + 4, &src, bytes + length, nullptr, true, &err);
    *truncated = err == U_TRUNCATED_CHAR_FOUND;
    if (U_FAILURE(err) || src != bytes + length)
        return false;
    *seq = toUtf8Seq(out, target - out);
    return seq->len != 0;
}

std::unique_ptr<ByteTable> buildByteTable(const EncodingEntry& enc)
{
    QString error;
    ConverterPtr cnv = openConverter(enc.icuName, &error);
    if (!cnv)
        return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (ucnv_getMaxCharSize(cnv.get()) > 2 || U_FAILURE(err))
        return nullptr;
    auto table = std::make_unique<ByteTable>();
    table->leadIndex.fill(-1);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        bool truncated = false;
        if (decodeOne(cnv.get(), &byte, 1, &table->single[size_t(b)], &truncated))
            continue;
        if (!truncated)
            continue;
        table->leadIndex[size_t(b)] = qint16(table->pairs.size());
        auto& row = table->pairs.emplace_back();
        for (int t = 0; t < 256; ++t) {
            const char pair[2] = {byte, char(t)};
            if (decodeOne(cnv.get(), pair, 2, &row[size_t(t)], &truncated))
                table->trail[size_t(t)] = true;
        }
    }
    if (isCp437(enc))
        for (const int b : {0x1A, 0x1C, 0x7F})
            table->single[size_t(b)] = Utf8Seq{{char(b), 0, 0}, 1};
    for (int b = 0; b < 0x80; ++b) {
        const Utf8Seq& seq = table->single[size_t(b)];
        if (seq.len != 1 || seq.bytes[0] != char(b))
            table->asciiIdentity = false;
    }
    return table;
}

// Null when the code page does not fit a table; ICU decodes it then.
const ByteTable* byteTable(const EncodingEntry& enc)
{
    constexpr size_t count = std::size(Encodings);
    static std::once_flag once[count];
    static std::unique_ptr<ByteTable> tables[count];
    const size_t i = size_t(&enc - Encodings);
    Q_ASSERT(i < count);
    std::call_once(once[i], [&] { tables[i] = buildByteTable(enc); });
    return tables[i].get();
}

Decoded decodeWithTable(const ByteTable& table, QByteArray&& bytes)
{
    Decoded result;
    const qsizetype n = bytes.size();
    // At most three bytes per input byte; each character is stored as four bytes
    // (the last overwritten by the next), hence the slack.
    QByteArray out(n * 3 + 16, Qt::Uninitialized);
    char* d = out.data();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = p + n;
    static constexpr Utf8Seq Replacement{{'\xEF', '\xBF', '\xBD'}, 3};
    const auto put = [&d](const Utf8Seq& seq) {
        std::memcpy(d, &seq, sizeof seq);
        d += seq.len;
    };
    const auto putReplacement = [&](qsizetype length) {
        if (result.invalidBytes == 0) {
            result.firstInvalidInput = p - reinterpret_cast<const uchar*>(bytes.constData());
            result.firstInvalidOutput = d - out.constData();
        }
        result.invalidBytes += length;
        put(Replacement);
        p += length;
    };
    while (p < end) {
        if (table.asciiIdentity && *p < 0x80) {
            // Eight bytes at a time; past the first non-ASCII byte the copy is garbage
            // that the next character overwrites.
            while (end - p >= 8) {
                std::memcpy(d, p, 8);
                const quint64 high = qFromLittleEndian<quint64>(p) & 0x8080808080808080ull;
                const qsizetype ascii = high ? qCountTrailingZeroBits(high) / 8 : 8;
                d += ascii;
                p += ascii;
                if (high)
                    break;
            }
            if (p == end)
                break;
        }
        const Utf8Seq& one = table.single[*p];
        if (one.len) {
            put(one);
            ++p;
            continue;
        }
        const int row = table.leadIndex[*p];
        if (row >= 0 && end - p >= 2) {
            const Utf8Seq& two = table.pairs[size_t(row)][p[1]];
            if (two.len) {
                put(two);
                p += 2;
                continue;
            }
            if (table.trail[p[1]]) {
                // A well-formed pair without a character: one replacement for both.
                putReplacement(2);
                continue;
            }
        }
        putReplacement(1);
    }
    return finishDecoded(std::move(result), bytes, out, d);
}

// Well-formed UTF-8 is passed on as it is (no copy); otherwise each maximal subpart of
// ill-formed input becomes U+FFFD. `base`: offset of `bytes` in the file (after a mark).
Decoded decodeUtf8(QByteArray&& bytes, qsizetype base)
{
    const auto* s = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype valid = scanUtf8(bytes.constData(), n).validLength;
    if (valid == n)
        return {std::move(bytes)};
    Decoded result;
    // A replacement is three bytes for at least one of input.
    QByteArray out(n * 3, Qt::Uninitialized);
    char* d = out.data();
    qsizetype pos = 0;
    for (;;) {
        std::memcpy(d, s + pos, size_t(valid));
        d += valid;
        pos += valid;
        if (pos == n)
            break;
        const int bad = illFormedLength(s + pos, s + n);
        if (result.invalidBytes == 0) {
            result.firstInvalidInput = base + pos;
            result.firstInvalidOutput = d - out.constData();
        }
        result.invalidBytes += bad;
        std::memcpy(d, "\xEF\xBF\xBD", 3);
        d += 3;
        pos += bad;
        valid = scanUtf8(bytes.constData() + pos, n - pos).validLength;
    }
    return finishDecoded(std::move(result), bytes, out, d);
}

Decoded decodeCodePage(const EncodingEntry& enc, QByteArray&& bytes)
{
    if (const ByteTable* table = byteTable(enc))
        return decodeWithTable(*table, std::move(bytes));
    // Only a broken ICU installation gets here: keep the bytes rather than lose the file.
    qWarning("no conversion table for %s", enc.icuName);
    return {std::move(bytes)};
}

struct ToUContext {
    const char* base = nullptr; // start of the input of the current call
    qsizetype chunkOffset = 0;  // offset of `base` in the file
    qsizetype invalid = 0;
    qsizetype firstInvalid = -1;
};

// One U+FFFD per undecodable unit, counted; ICU's own substitute for these converters is
// U+001A in places, which a save would write back as a control character.
void U_CALLCONV toUCallback(const void* context, UConverterToUnicodeArgs* args,
                            const char*, int32_t length, UConverterCallbackReason reason,
                            UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    auto& ctx = *static_cast<ToUContext*>(const_cast<void*>(context));
    if (ctx.invalid == 0)
        ctx.firstInvalid =
            std::max<qsizetype>(0, ctx.chunkOffset + (args->source - ctx.base) - length);
    ctx.invalid += std::max(length, 1);
    *err = U_ZERO_ERROR;
    static constexpr UChar replacement[] = {0xFFFD};
    ucnv_cbToUWriteUChars(args, replacement, 1, 0, err);
}

// Through ICU, in chunks: the input is stateful (shifts, three-byte characters), so the
// chunks share one converter and only the last call flushes it.
Decoded decodeStateful(const EncodingEntry& enc, QByteArray&& bytes)
{
    QString error;
    ConverterPtr cnv = openConverter(enc.icuName, &error);
    if (!cnv) {
        qWarning("%s", qPrintable(error));
        return {std::move(bytes)};
    }
    ToUContext ctx;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), toUCallback, &ctx, nullptr, nullptr, &err);
    const char* s = bytes.constData();
    const qsizetype n = bytes.size();
    Output out(n + n / 2);
    std::vector<UChar> units(size_t(EncodeChunk + 64));
    UChar pendingLead = 0; // a lead surrogate at the end of one chunk's output
    qsizetype pos = 0;
    do {
        const qsizetype end = std::min(n, pos + EncodeChunk);
        const char* src = s + pos;
        ctx.base = src;
        ctx.chunkOffset = pos;
        const bool flush = end == n;
        for (;;) {
            UChar* target = units.data();
            if (pendingLead)
                *target++ = pendingLead;
            pendingLead = 0;
            err = U_ZERO_ERROR;
            ucnv_toUnicode(cnv.get(), &target, units.data() + units.size(), &src, s + end,
                           nullptr, flush, &err);
            qsizetype count = target - units.data();
            if (count > 0 && U16_IS_LEAD(units[size_t(count - 1)]) && !flush) {
                pendingLead = units[size_t(count - 1)];
                --count;
            }
            char* d = out.room(count * 3 + 4);
            int32_t written = 0;
            UErrorCode utf8Err = U_ZERO_ERROR;
            u_strToUTF8WithSub(d, int32_t(out.end() - d), &written, units.data(), int32_t(count),
                               0xFFFD, nullptr, &utf8Err);
            out.setUsed(d + written);
            if (err == U_BUFFER_OVERFLOW_ERROR)
                continue;
            break;
        }
        pos = end;
    } while (pos < n);
    Decoded result;
    QByteArray text = out.take();
    bytes = QByteArray();
    result.invalidBytes = ctx.invalid;
    if (ctx.invalid > 0) {
        result.firstInvalidInput = ctx.firstInvalid;
        // Neither encoding has U+FFFD: the first one in the text is the first replacement.
        result.firstInvalidOutput = text.indexOf("\xEF\xBF\xBD");
    }
    result.text = std::move(text);
    return result;
}

Unmappable locateUnmappable(const QByteArray& text, qsizetype chunkStart, qsizetype chunkEnd,
                            Break br, qsizetype unitIndex, char32_t character)
{
    const auto* base = reinterpret_cast<const uchar*>(text.constData());
    qsizetype count = 0;
    const uchar* found = base + chunkStart;
    walkUtf16(base + chunkStart, base + chunkEnd, br, [&](char16_t, const uchar* at) {
        if (count++ == unitIndex)
            found = at;
    });
    Unmappable u;
    u.character = character;
    u.offset = found - base;
    u.line = 1 + lineBreaksBefore(text.constData(), u.offset);
    return u;
}

Encoded encodeIcu(const EncodingEntry& enc, const QByteArray& text, Break br,
                  UnmappablePolicy policy)
{
    Encoded result;
    ConverterPtr cnv = openConverter(enc.icuName, &result.error);
    if (!cnv)
        return result;
    FromUContext ctx;
    ctx.policy = policy;
    ctx.shifting = enc.codec == Codec::Stateful && ucnv_getType(cnv.get()) == UCNV_ISO_2022;
    SetPtr roundTrip;
    UErrorCode err = U_ZERO_ERROR;
    if (isCp1258(enc)) {
        roundTrip.reset(uset_openEmpty());
        ucnv_getUnicodeSet(cnv.get(), roundTrip.get(), UCNV_ROUNDTRIP_SET, &err);
        ctx.nfd = unorm2_getNFDInstance(&err);
        ctx.nfc = unorm2_getNFCInstance(&err);
        if (U_SUCCESS(err))
            ctx.roundTrip = roundTrip.get();
        err = U_ZERO_ERROR;
    }
    ucnv_setFromUCallBack(cnv.get(), fromUCallback, &ctx, nullptr, nullptr, &err);

    const bool ibmControls = isCp437(enc);
    const int maxCharSize = ucnv_getMaxCharSize(cnv.get());
    const char* s = text.constData();
    const qsizetype n = text.size();
    Output out(n + n / 8);
    // A line break can become two units; every other byte gives at most one.
    std::vector<char16_t> units(size_t(2 * EncodeChunk + 16));
    qsizetype pos = 0;
    do {
        const qsizetype end = chunkEnd(s, pos, n, EncodeChunk);
        if (units.size() < size_t(2 * (end - pos)))
            units.resize(size_t(2 * (end - pos)));
        qsizetype count = 0;
        walkUtf16(reinterpret_cast<const uchar*>(s + pos), reinterpret_cast<const uchar*>(s + end),
                  br, [&](char16_t u, const uchar*) { units[size_t(count++)] = u; });
        if (ibmControls)
            remapIbmControlsEncoding(units.data(), count);
        const UChar* src = reinterpret_cast<const UChar*>(units.data());
        const UChar* const srcEnd = src + count;
        for (;;) {
            char* target = out.room((srcEnd - src) * maxCharSize + 16);
            err = U_ZERO_ERROR;
            ucnv_fromUnicode(cnv.get(), &target, out.end(), &src, srcEnd, nullptr, end == n, &err);
            out.setUsed(target);
            if (err == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(err)) {
                UChar bad[4];
                int8_t badLength = 4;
                UErrorCode badErr = U_ZERO_ERROR;
                ucnv_getInvalidUChars(cnv.get(), bad, &badLength, &badErr);
                char32_t character = bad[0];
                if (badLength == 2 && U16_IS_LEAD(bad[0]) && U16_IS_TRAIL(bad[1]))
                    character = U16_GET_SUPPLEMENTARY(bad[0], bad[1]);
                const qsizetype unitIndex =
                    (src - reinterpret_cast<const UChar*>(units.data())) - badLength;
                result.unmappable = locateUnmappable(text, pos, end, br, unitIndex, character);
                return result;
            }
            break;
        }
        pos = end;
    } while (pos < n);
    result.ok = true;
    result.bytes = out.take();
    return result;
}

Encoded encodeUtf16(const QByteArray& text, Break br, bool bigEndian, bool mark)
{
    const qsizetype n = text.size();
    // The mark, then at most two bytes per input byte, four where LF becomes CR LF.
    QByteArray out(2 + n * (br == Break::CRLF ? 4 : 2), Qt::Uninitialized);
    auto* d = reinterpret_cast<uchar*>(out.data());
    const auto put = [&](char16_t u, const uchar*) {
        d[bigEndian ? 0 : 1] = uchar(u >> 8);
        d[bigEndian ? 1 : 0] = uchar(u & 0xFF);
        d += 2;
    };
    if (mark)
        put(0xFEFF, nullptr);
    const auto* s = reinterpret_cast<const uchar*>(text.constData());
    walkUtf16(s, s + n, br, put);
    out.resize(reinterpret_cast<char*>(d) - out.constData());
    out.squeeze();
    Encoded result;
    result.ok = true;
    result.bytes = std::move(out);
    return result;
}

} // namespace

// ---- public within the room -----------------------------------------------------

ConverterPtr openConverter(const char* name, QString* error)
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr cnv(ucnv_open(name, &err));
    if (U_FAILURE(err)) {
        *error = QStringLiteral("変換表 %1 を開けませんでした (%2)")
                     .arg(QLatin1StringView(name), QLatin1StringView(u_errorName(err)));
        return nullptr;
    }
    return cnv;
}

LocaleParts splitLocale(QStringView locale)
{
    LocaleParts parts;
    const qsizetype at = locale.indexOf(u'@');
    if (at >= 0) {
        parts.modifier = locale.mid(at + 1).toString().toLower();
        locale = locale.left(at);
    }
    const qsizetype dot = locale.indexOf(u'.');
    if (dot >= 0) {
        parts.codeset = locale.mid(dot + 1).toString();
        locale = locale.left(dot);
    }
    qsizetype end = 0;
    while (end < locale.size() && locale[end] != u'_' && locale[end] != u'-')
        ++end;
    parts.language = locale.left(end).toString().toLower();
    return parts;
}

const EncodingEntry* findEncoding(QStringView name)
{
    char key[24];
    int len = 0;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c == u'-' || c == u'_')
            continue;
        if (c > 0x7F || len == int(sizeof key) - 1)
            return nullptr;
        key[len++] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    key[len] = 0;
    if (len == 0)
        return &Encodings[0];
    for (const EncodingEntry& e : Encodings)
        if (std::strcmp(e.shortName, key) == 0)
            return &e;
    return nullptr;
}

Break breakFromName(QStringView lineEnding)
{
    if (lineEnding.compare(u"CR", Qt::CaseInsensitive) == 0)
        return Break::CR;
    if (lineEnding.compare(u"LF", Qt::CaseInsensitive) == 0)
        return Break::LF;
    return Break::CRLF;
}

Utf8Scan scanUtf8(const char* data, qsizetype n)
{
    const auto* s = reinterpret_cast<const uchar*>(data);
    const uchar* const end = s + n;
    const uchar* p = s;
    while (p < end) {
        if (*p < 0x80) {
            // Eight bytes at a time, jumping straight to the first non-ASCII one.
            while (end - p >= 8) {
                const quint64 high = qFromLittleEndian<quint64>(p) & 0x8080808080808080ull;
                if (high) {
                    p += qCountTrailingZeroBits(high) / 8;
                    break;
                }
                p += 8;
            }
            while (p < end && *p < 0x80)
                ++p;
            continue;
        }
        const uchar c = *p;
        // Most CJK text: a lead byte E1..EC or EE..EF and two continuation bytes.
        if (end - p >= 3 && c >= 0xE1 && c != 0xED && c <= 0xEF &&
            ((p[1] & 0xC0) | (p[2] & 0xC0) << 8) == 0x8080) {
            p += 3;
            continue;
        }
        int len;
        uchar lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return {p - s, false};
        }
        for (int i = 1; i < len; ++i) {
            if (p + i >= end)
                return {p - s, true};
            const uchar t = p[i];
            if (i == 1 ? (t < lo || t > hi) : (t & 0xC0) != 0x80)
                return {p - s, false};
        }
        p += len;
    }
    return {n, false};
}

qsizetype findLineBreak(const char* data, qsizetype n)
{
    qsizetype i = 0;
    for (; n - i >= 8; i += 8) {
        quint64 w;
        std::memcpy(&w, data + i, 8);
        if (!hasByte(w, 0x0A0A0A0A0A0A0A0Aull) && !hasByte(w, 0x0D0D0D0D0D0D0D0Dull))
            continue;
        break;
    }
    for (; i < n; ++i)
        if (data[i] == '\r' || data[i] == '\n')
            return i;
    return -1;
}

QByteArray normalizeBreaks(const QByteArray& text, Break br)
{
    if (br == Break::Keep)
        return text;
    const char* s = text.constData();
    const qsizetype n = text.size();
    const auto breakLength = [&](qsizetype k) {
        return s[k] == '\r' && k + 1 < n && s[k + 1] == '\n' ? 2 : 1;
    };
    const auto isWanted = [&](qsizetype k, int len) {
        switch (br) {
        case Break::CR:
            return len == 1 && s[k] == '\r';
        case Break::LF:
            return s[k] == '\n';
        case Break::CRLF:
            return len == 2;
        case Break::Keep:
            break;
        }
        return true;
    };
    // Most saves change nothing: find the first break to rewrite before copying.
    qsizetype first = -1;
    for (qsizetype pos = 0;;) {
        const qsizetype k = findLineBreak(s + pos, n - pos);
        if (k < 0)
            break;
        const int len = breakLength(pos + k);
        if (!isWanted(pos + k, len)) {
            first = pos + k;
            break;
        }
        pos += k + len;
    }
    if (first < 0)
        return text;

    const char* breakChars = br == Break::CR ? "\r" : br == Break::LF ? "\n" : "\r\n";
    const int breakSize = br == Break::CRLF ? 2 : 1;
    // Worst case for CR LF: every byte after `first` is a lone CR or LF.
    QByteArray out(br == Break::CRLF ? first + 2 * (n - first) : n, Qt::Uninitialized);
    char* d = out.data();
    std::memcpy(d, s, size_t(first));
    d += first;
    for (qsizetype pos = first; pos < n;) {
        qsizetype k = findLineBreak(s + pos, n - pos);
        if (k < 0)
            k = n - pos;
        std::memcpy(d, s + pos, size_t(k));
        d += k;
        pos += k;
        if (pos == n)
            break;
        pos += breakLength(pos);
        std::memcpy(d, breakChars, size_t(breakSize));
        d += breakSize;
    }
    out.resize(d - out.constData());
    out.squeeze();
    return out;
}

qsizetype lineBreaksBefore(const char* s, qsizetype offset)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < offset; ++lines) {
        const qsizetype k = findLineBreak(s + i, offset - i);
        if (k < 0)
            break;
        i += k;
        i += s[i] == '\r' && i + 1 < offset && s[i + 1] == '\n' ? 2 : 1;
    }
    return lines;
}

namespace {
// High bit of every byte of `w` that equals the byte `repeated` is made of; exact, unlike
// hasByte(), which may also flag the byte after a match.
inline quint64 byteMask(quint64 w, quint64 repeated)
{
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7Full;
    const quint64 x = w ^ repeated;
    return ~(((x & low7) + low7) | x | low7);
}
} // namespace

Break firstBreak(const char* s, qsizetype n)
{
    const qsizetype k = findLineBreak(s, n);
    if (k < 0)
        return Break::Keep;
    if (s[k] == '\n')
        return Break::LF;
    return k + 1 < n && s[k + 1] == '\n' ? Break::CRLF : Break::CR;
}

LineBreaks scanLineBreaks(const char* s, qsizetype n)
{
    LineBreaks r;
    const qsizetype k = findLineBreak(s, n);
    if (k < 0)
        return r;
    if (s[k] == '\n') {
        r.first = Break::LF;
        r.mixed = std::memchr(s + k, '\r', size_t(n - k)) != nullptr;
        return r;
    }
    if (k + 1 == n || s[k + 1] != '\n') {
        r.first = Break::CR;
        r.mixed = std::memchr(s + k, '\n', size_t(n - k)) != nullptr;
        return r;
    }
    r.first = Break::CRLF;
    // Every LF must sit right behind a CR and every CR right before an LF: the LF bits of
    // a word are its CR bits moved up one byte, plus a CR that ended the word before.
    qsizetype i = k;
    quint64 carry = 0;
    for (; n - i >= 8; i += 8) {
        const quint64 w = qFromLittleEndian<quint64>(s + i);
        const quint64 cr = byteMask(w, 0x0D0D0D0D0D0D0D0Dull);
        const quint64 lf = byteMask(w, 0x0A0A0A0A0A0A0A0Aull);
        if (((cr << 8) | carry) != lf) {
            r.mixed = true;
            return r;
        }
        carry = cr >> 56;
    }
    bool afterCr = carry != 0;
    for (; i < n; ++i) {
        const bool lf = s[i] == '\n';
        if (lf != afterCr) {
            r.mixed = true;
            return r;
        }
        afterCr = s[i] == '\r';
    }
    r.mixed = afterCr; // a CR at the very end has no LF
    return r;
}

Decoded decode(const EncodingEntry& enc, QByteArray&& bytes, bool validUtf8)
{
    switch (enc.codec) {
    case Codec::Utf8:
        if (validUtf8)
            return {std::move(bytes)};
        return decodeUtf8(std::move(bytes), 0);
    case Codec::Utf8Bom:
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3); // moves the start of the buffer; no copy
            return decodeUtf8(std::move(bytes), 3);
        }
        return decodeUtf8(std::move(bytes), 0);
    case Codec::Ucs2Le:
    case Codec::Utf16Le:
        return decodeUtf16(std::move(bytes), false);
    case Codec::Ucs2Be:
    case Codec::Utf16Be:
        return decodeUtf16(std::move(bytes), true);
    case Codec::CodePage:
        return decodeCodePage(enc, std::move(bytes));
    case Codec::Stateful:
        return decodeStateful(enc, std::move(bytes));
    }
    return {};
}

Encoded encode(const EncodingEntry& enc, const QByteArray& utf8Text, Break br,
               UnmappablePolicy policy)
{
    switch (enc.codec) {
    case Codec::Utf8:
        return {true, normalizeBreaks(utf8Text, br), {}, {}};
    case Codec::Utf8Bom: {
        const QByteArray body = normalizeBreaks(utf8Text, br);
        QByteArray out;
        out.reserve(body.size() + 3);
        out.append("\xEF\xBB\xBF", 3).append(body);
        return {true, std::move(out), {}, {}};
    }
    case Codec::Ucs2Le:
        return encodeUtf16(utf8Text, br, false, true);
    case Codec::Ucs2Be:
        return encodeUtf16(utf8Text, br, true, true);
    case Codec::Utf16Le:
        return encodeUtf16(utf8Text, br, false, false);
    case Codec::Utf16Be:
        return encodeUtf16(utf8Text, br, true, false);
    case Codec::CodePage:
    case Codec::Stateful:
        return encodeIcu(enc, utf8Text, br, policy);
    }
    return {};
}

} // namespace Zun::Internal
