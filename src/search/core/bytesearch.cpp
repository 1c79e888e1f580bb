#include "search/core/bytesearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Zun {

namespace {

// The bytes between a candidate's first and last, which already match. Most words are
// short: a loop here costs less than a call of memcmp for each candidate.
inline bool sameInside(const char* at, const char* needle, size_t m)
{
    if (m > 18)
        return std::memcmp(at + 1, needle + 1, m - 2) == 0;
    for (size_t k = 1; k + 1 < m; ++k)
        if (at[k] != needle[k])
            return false;
    return true;
}

#if defined(__x86_64__)
// Places where the needle's first and last bytes both stand, a vector at a time; only
// those are compared whole. Far fewer than the places of the first byte alone in source
// text, where "_" or "r" is everywhere.
#define ZUN_FIND_PAIRS(Vec, Width, load, eq, both, mask, set1)                                     \
    size_t i = 0;                                                                                  \
    const Vec first = set1(needle[0]);                                                             \
    const Vec last = set1(needle[m - 1]);                                                          \
    for (; i + m - 1 + Width <= n; i += Width) {                                                   \
        const Vec a = load(reinterpret_cast<const Vec*>(s + i));                                   \
        const Vec b = load(reinterpret_cast<const Vec*>(s + i + m - 1));                           \
        unsigned bits = unsigned(mask(both(eq(a, first), eq(b, last))));                           \
        while (bits) {                                                                             \
            const unsigned at = unsigned(__builtin_ctz(bits));                                     \
            if (sameInside(s + i + at, needle, m))                                                 \
                return s + i + at;                                                                 \
            bits &= bits - 1;                                                                      \
        }                                                                                          \
    }                                                                                              \
    return static_cast<const char*>(::memmem(s + i, n - i, needle, m));

__attribute__((target("avx2"))) const char* findAvx2(const char* s, size_t n, const char* needle,
                                                     size_t m)
{
    ZUN_FIND_PAIRS(__m256i, 32, _mm256_loadu_si256, _mm256_cmpeq_epi8, _mm256_and_si256,
                   _mm256_movemask_epi8, _mm256_set1_epi8)
}

const char* findSse2(const char* s, size_t n, const char* needle, size_t m)
{
    ZUN_FIND_PAIRS(__m128i, 16, _mm_loadu_si128, _mm_cmpeq_epi8, _mm_and_si128, _mm_movemask_epi8,
                   _mm_set1_epi8)
}
#undef ZUN_FIND_PAIRS
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) qsizetype countAvx2(const char* s, qsizetype n, char byte)
{
    qsizetype count = 0, i = 0;
    const __m256i b = _mm256_set1_epi8(byte);
    for (; i + 32 <= n; i += 32)
        count += __builtin_popcount(unsigned(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), b))));
    for (; i < n; ++i)
        count += s[i] == byte;
    return count;
}

// No byte beyond ASCII, no NUL and no ESC, a vector at a time.
__attribute__((target("avx2"))) bool sevenBitAvx2(const char* s, qsizetype n)
{
    qsizetype i = 0;
    const __m256i nul = _mm256_setzero_si256(), esc = _mm256_set1_epi8(0x1B);
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i bad = _mm256_or_si256(
            v, _mm256_or_si256(_mm256_cmpeq_epi8(v, nul), _mm256_cmpeq_epi8(v, esc)));
        if (_mm256_movemask_epi8(bad))
            return false;
    }
    for (; i < n; ++i)
        if (uchar(s[i]) >= 0x80 || s[i] == 0 || s[i] == 0x1B)
            return false;
    return true;
}
#endif

} // namespace

bool sevenBitText(QByteArrayView bytes)
{
    const char* s = bytes.data();
    const qsizetype n = bytes.size();
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return sevenBitAvx2(s, n);
#endif
    for (qsizetype i = 0; i < n; ++i)
        if (uchar(s[i]) >= 0x80 || s[i] == 0 || s[i] == 0x1B)
            return false;
    return true;
}

qsizetype countByte(const char* s, qsizetype n, char byte)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return countAvx2(s, n, byte);
#endif
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i)
        count += s[i] == byte;
    return count;
}

const char* findBytes(const char* s, size_t n, const char* needle, size_t m)
{
    if (m > n)
        return nullptr;
    if (m == 1)
        return static_cast<const char*>(std::memchr(s, needle[0], n));
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? findAvx2(s, n, needle, m) : findSse2(s, n, needle, m);
#else
    return static_cast<const char*>(::memmem(s, n, needle, m));
#endif
}

namespace {

// ASCII letters lowered into a buffer a block at a time, the blocks growing while nothing
// is found: a dense file pays little per hit, a sparse one little per byte.
qsizetype findFolded(QByteArrayView text, qsizetype from, QByteArrayView lowerNeedle)
{
    const qsizetype n = text.size(), m = lowerNeedle.size();
    thread_local QByteArray buffer;
    qsizetype block = 256;
    for (qsizetype at = from; at + m <= n;) {
        const qsizetype length = std::min(n - at, block + m - 1);
        buffer.resize(length);
        const char* src = text.data() + at;
        char* dst = buffer.data();
        for (qsizetype i = 0; i < length; ++i) {
            const char c = src[i];
            dst[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        }
        if (const char* hit = findBytes(dst, size_t(length), lowerNeedle.data(), size_t(m)))
            return at + (hit - dst);
        if (at + length >= n)
            break;
        at += length - m + 1;
        block = std::min<qsizetype>(block * 4, 1 << 16);
    }
    return -1;
}

qsizetype findOne(QByteArrayView text, qsizetype from, QByteArrayView needle, bool fold)
{
    if (from + needle.size() > text.size())
        return -1;
    if (fold)
        return findFolded(text, from, needle);
    const char* hit = findBytes(text.data() + from, size_t(text.size() - from), needle.data(),
                                size_t(needle.size()));
    return hit ? hit - text.data() : -1;
}

// The next occurrence of any literal; each literal's next place is kept, so that a text
// is scanned once per literal however many places are asked for.
class LiteralScan {
public:
    LiteralScan(QByteArrayView text, const RequiredLiterals& literals)
        : m_text(text), m_literals(literals), m_next(size_t(literals.alternatives.size()), -2)
    {
    }
    qsizetype next(qsizetype from)
    {
        qsizetype best = -1;
        for (size_t i = 0; i < m_next.size(); ++i) {
            qsizetype& at = m_next[i];
            if (at == -1)
                continue; // no more of this one
            if (at < from)
                at = findOne(m_text, from, m_literals.alternatives[qsizetype(i)],
                             m_literals.foldCase);
            if (at >= 0 && (best < 0 || at < best))
                best = at;
        }
        return best;
    }

private:
    QByteArrayView m_text;
    const RequiredLiterals& m_literals;
    std::vector<qsizetype> m_next; // -2: not looked for yet
};

// The line around a place, for places visited in order: looking back stops where the
// last line looked at ended, so a long line without breaks is not read again and again.
class LineBounds {
public:
    explicit LineBounds(QByteArrayView text)
        : m_text(text),
          m_hasCr(!text.isEmpty() && std::memchr(text.data(), '\r', size_t(text.size())))
    {
    }
    // [start, end) of the line that holds `at`; `at` lies after the last line asked for.
    std::pair<qsizetype, qsizetype> around(qsizetype at)
    {
        const char* s = m_text.data();
        const qsizetype floor = m_lastEnd + 1;
        qsizetype start = floor;
        if (at > floor) {
            if (const void* lf = ::memrchr(s + floor, '\n', size_t(at - floor)))
                start = static_cast<const char*>(lf) - s + 1;
            if (m_hasCr && at > start)
                if (const void* cr = ::memrchr(s + start, '\r', size_t(at - start)))
                    start = static_cast<const char*>(cr) - s + 1;
        }
        const qsizetype n = m_text.size();
        const void* lf = std::memchr(s + at, '\n', size_t(n - at));
        qsizetype end = lf ? static_cast<const char*>(lf) - s : n;
        if (m_hasCr && end > at)
            if (const void* cr = std::memchr(s + at, '\r', size_t(end - at)))
                end = static_cast<const char*>(cr) - s;
        m_lastEnd = end;
        return {start, end};
    }

private:
    QByteArrayView m_text;
    bool m_hasCr;
    qsizetype m_lastEnd = -1;
};

inline bool insideLineBreak(QByteArrayView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at] == '\n' && text[at - 1] == '\r';
}

} // namespace

qsizetype findLiteral(QByteArrayView text, qsizetype from, const RequiredLiterals& literals)
{
    LiteralScan scan(text, literals);
    return scan.next(from);
}

struct ByteSearch::Engine {
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    ~Engine()
    {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }
};

ByteSearch::ByteSearch(const TextSearch& search, const QString& pattern,
                       const SearchOptions& options)
{
    const QString source = options.regExp ? pattern : QRegularExpression::escape(pattern);
    m_literals = requiredLiterals(source, !options.matchCase);
    // A plain word without the whole-word rule is found by TextSearch without the engine:
    // in any case QStringMatcher folds it, and neither way minds line breaks as the engine
    // does. Such a word is looked for by its caller.
    if (!search.isValid() || search.isPlainWord())
        return;
    if (source.contains(QLatin1String("\\C")))
        return; // one code unit: a byte here, a UTF-16 unit in the document search
    const QByteArray engine = search.enginePattern().toUtf8();
    const QRegularExpression::PatternOptions flags = search.engineOptions();
    uint32_t compileOptions = PCRE2_UTF | PCRE2_USE_OFFSET_LIMIT;
    if (flags & QRegularExpression::UseUnicodePropertiesOption)
        compileOptions |= PCRE2_UCP;
    if (flags & QRegularExpression::CaseInsensitiveOption)
        compileOptions |= PCRE2_CASELESS;
    if (flags & QRegularExpression::MultilineOption)
        compileOptions |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(engine.constData()), size_t(engine.size()),
                      compileOptions, &error, &errorOffset, nullptr);
    if (!code)
        return;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    uint32_t newline = 0;
    pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
    m_crLfNewlines = newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANY ||
                     newline == PCRE2_NEWLINE_ANYCRLF;
    m_code = code;
    m_engine = std::make_unique<Engine>();
    m_engine->data = pcre2_match_data_create_from_pattern(code, nullptr);
    m_engine->context = pcre2_match_context_create(nullptr);
    // As much room as the document search's engine gives a pattern that recurses deeply.
    m_engine->stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024, nullptr);
    pcre2_jit_stack_assign(m_engine->context, nullptr, m_engine->stack);
    // Whether a match can hold a line break was read with CR and LF both ending lines; a
    // pattern the engine could not wrap keeps LF alone, where "." takes a CR.
    m_windows = m_literals.known() && m_literals.lineLocal &&
                search.enginePattern().startsWith(QLatin1String("(*ANYCRLF)"));
}

ByteSearch::~ByteSearch()
{
    m_engine.reset();
    pcre2_code_free(static_cast<pcre2_code*>(m_code));
}

bool ByteSearch::mayMatch(QByteArrayView utf8) const
{
    return !m_literals.known() || findLiteral(utf8, 0, m_literals) >= 0;
}

void ByteSearch::forEachMatch(QByteArrayView utf8,
                              const std::function<bool(qsizetype, qsizetype)>& onMatch,
                              const std::atomic_bool* stop) const
{
    if (!m_code)
        return;
    if (m_windows)
        aroundLiterals(utf8, onMatch, stop);
    else
        wholeText(utf8, onMatch, stop);
}

namespace {
// PCRE2 refuses a null subject even when it is empty.
const char kEmpty = 0;
} // namespace

// As QRegularExpression's global match walks a text, with the document search's rules on
// top: after an empty match the same place is tried once more for a longer match, then the
// next character (a CR LF whole when the pattern takes it as one line end); no match starts
// or ends between a CR and its LF, and an empty match where the last one ended is none.
void ByteSearch::wholeText(QByteArrayView utf8,
                           const std::function<bool(qsizetype, qsizetype)>& onMatch,
                           const std::atomic_bool* stop) const
{
    auto* code = static_cast<const pcre2_code*>(m_code);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(utf8.isEmpty() ? &kEmpty : utf8.data());
    const size_t n = size_t(utf8.size());
    pcre2_set_offset_limit(m_engine->context, PCRE2_UNSET);
    qsizetype lastEnd = -1;
    size_t offset = 0;
    bool previousEmpty = false;
    while (offset <= n) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        int rc;
        if (previousEmpty) {
            rc = pcre2_match(code, subject, n, offset,
                             PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED,
                             m_engine->data, m_engine->context);
            if (rc == PCRE2_ERROR_NOMATCH) {
                if (offset >= n)
                    return;
                ++offset;
                while (offset < n && (uchar(utf8[qsizetype(offset)]) & 0xC0) == 0x80)
                    ++offset;
                if (m_crLfNewlines && offset < n && utf8[qsizetype(offset) - 1] == '\r' &&
                    utf8[qsizetype(offset)] == '\n')
                    ++offset;
                rc = pcre2_match(code, subject, n, offset, PCRE2_NO_UTF_CHECK, m_engine->data,
                                 m_engine->context);
            }
        } else {
            rc = pcre2_match(code, subject, n, offset, PCRE2_NO_UTF_CHECK, m_engine->data,
                             m_engine->context);
        }
        if (rc < 0)
            return;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_engine->data);
        const qsizetype start = qsizetype(ov[0]), end = qsizetype(ov[1]);
        if (insideLineBreak(utf8, start)) {
            offset = size_t(start) + 1; // a walk of its own from after the LF
            previousEmpty = false;
            continue;
        }
        const bool repeated = start == end && start == lastEnd;
        lastEnd = end;
        if (!repeated && !insideLineBreak(utf8, end) && !onMatch(start, end))
            return;
        offset = size_t(end);
        previousEmpty = start == end;
    }
}

// Every match holds a literal and no line break, so it lies in a line that holds a literal:
// the engine looks at those lines only, with the whole text as its subject so that "$",
// "\z" and lookarounds see what lies beyond. A match starts no later than the literal it
// holds: no start is tried past the line's last literal.
void ByteSearch::aroundLiterals(QByteArrayView utf8,
                                const std::function<bool(qsizetype, qsizetype)>& onMatch,
                                const std::atomic_bool* stop) const
{
    auto* code = static_cast<const pcre2_code*>(m_code);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(utf8.isEmpty() ? &kEmpty : utf8.data());
    const size_t n = size_t(utf8.size());
    LiteralScan literals(utf8, m_literals);
    LineBounds lines(utf8);
    qsizetype from = 0;
    for (qsizetype at = literals.next(from); at >= 0; at = literals.next(from)) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const auto [lineStart, lineEnd] = lines.around(at);
        qsizetype last = at;
        for (qsizetype more = literals.next(last + 1); more >= 0 && more < lineEnd;
             more = literals.next(last + 1))
            last = more;
        pcre2_set_offset_limit(m_engine->context, size_t(last));
        size_t offset = size_t(std::max(lineStart, from));
        while (offset <= size_t(last)) {
            const int rc = pcre2_match(code, subject, n, offset, PCRE2_NO_UTF_CHECK, m_engine->data,
                                       m_engine->context);
            if (rc < 0)
                break;
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_engine->data);
            if (!onMatch(qsizetype(ov[0]), qsizetype(ov[1])))
                return;
            // Never empty: every match holds a literal. A further match in the line would
            // hold one after this one: the loop ends once no literal is left.
            offset = std::max(size_t(ov[1]), size_t(ov[0]) + 1);
        }
        from = std::max(qsizetype(offset), lineEnd + 1);
    }
}

} // namespace Zun
