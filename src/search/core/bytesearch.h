#pragma once
// The matches of a TextSearch found in UTF-8 bytes, without turning a file into a QString:
// PCRE2 runs on the bytes with the same pattern and options as the document search, and
// only where a literal that every match holds occurs. Offsets are byte offsets.
#include "search/core/requiredliterals.h"
#include "search/core/textsearch.h"

#include <QByteArrayView>

#include <functional>
#include <memory>

namespace Zun {

class ByteSearch {
public:
    // `pattern` and `options` are those `search` was made from.
    ByteSearch(const TextSearch& search, const QString& pattern, const SearchOptions& options);
    ~ByteSearch();
    ByteSearch(const ByteSearch&) = delete;
    ByteSearch& operator=(const ByteSearch&) = delete;

    // False for a plain word without the whole-word rule (TextSearch finds those without
    // the engine), and when the pattern needs the UTF-16 engine ("\C", a pattern the 8-bit
    // engine refuses): the caller searches another way.
    bool isValid() const { return m_code != nullptr; }
    const RequiredLiterals& literals() const { return m_literals; }

    // False when `utf8` holds none of the literals, so that no match can be in it.
    bool mayMatch(QByteArrayView utf8) const;

    // Every match in `utf8` (well-formed UTF-8), in order, as TextSearch::findAll finds them
    // in the same text decoded, until `onMatch` returns false or `stop` is set.
    void forEachMatch(QByteArrayView utf8, const std::function<bool(qsizetype, qsizetype)>& onMatch,
                      const std::atomic_bool* stop = nullptr) const;

private:
    struct Engine;
    void wholeText(QByteArrayView utf8, const std::function<bool(qsizetype, qsizetype)>& onMatch,
                   const std::atomic_bool* stop) const;
    void aroundLiterals(QByteArrayView utf8,
                        const std::function<bool(qsizetype, qsizetype)>& onMatch,
                        const std::atomic_bool* stop) const;

    void* m_code = nullptr; // pcre2_code_8, shared read-only by every thread's engine
    std::unique_ptr<Engine> m_engine;
    RequiredLiterals m_literals;
    bool m_crLfNewlines = false;
    bool m_windows = false;
};

// The first place of `needle` in `n` bytes at `s`, or null; a vector at a time.
const char* findBytes(const char* s, size_t n, const char* needle, size_t m);
// True when no byte is beyond ASCII, NUL or ESC: text that reads the same in every
// ASCII-compatible encoding and that no 7-bit shifting encoding can have written.
bool sevenBitText(QByteArrayView bytes);
// How many of `n` bytes at `s` are `byte`.
qsizetype countByte(const char* s, qsizetype n, char byte);

// The next place at or after `from` where one of `literals` starts, or -1.
qsizetype findLiteral(QByteArrayView text, qsizetype from, const RequiredLiterals& literals);

} // namespace Zun
