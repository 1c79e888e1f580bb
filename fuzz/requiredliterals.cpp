// A typed pattern and a text: an options byte, the pattern up to the first NUL, the text.
// Every match the document search finds holds one of the literals read from the pattern,
// and none holds a line break when the reader says so; the search on UTF-8 bytes finds
// exactly the matches the document search finds.
#include "fuzzinput.h"

#include "search/core/bytesearch.h"
#include "search/core/requiredliterals.h"
#include "search/core/textsearch.h"

#include <utility>
#include <vector>

using namespace Zun;

namespace {

bool holdsLiteral(QByteArrayView match, const RequiredLiterals& literals)
{
    return findLiteral(match, 0, literals) >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const quint8 bits = in.byte();
    SearchOptions options;
    options.matchCase = bits & 1;
    options.wholeWord = bits & 2;
    options.regExp = !(bits & 4);
    options.multiLine = options.regExp && (bits & 8);
    const QString pattern = ZunFuzz::text(in.takeUntilNul());
    const QString text = ZunFuzz::text(in.rest());
    const TextSearch search(pattern, options);
    const ByteSearch bytes(search, pattern, options);
    const RequiredLiterals literals = requiredLiterals(
        options.regExp ? pattern : QRegularExpression::escape(pattern), !options.matchCase);
    for (const QByteArray& a : literals.alternatives)
        ZunFuzz::check(!a.isEmpty(), "no empty literal");

    // Byte offsets of each UTF-16 position, to compare the two searches.
    const QByteArray utf8 = text.toUtf8();
    std::vector<qsizetype> byteAt(size_t(text.size()) + 1, 0);
    for (qsizetype i = 0, b = 0; i <= text.size(); ++i) {
        byteAt[size_t(i)] = b;
        if (i < text.size()) {
            const char32_t c = text[i].unicode();
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                byteAt[size_t(++i)] = b; // inside a pair: not a place of its own
                b += 4;
            } else {
                b += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            }
        }
    }
    std::vector<std::pair<qsizetype, qsizetype>> expected, found;
    int guard = 0;
    search.findAll(text, 0, [&](const SearchMatch& m) {
        const QByteArrayView match = QByteArrayView(utf8).sliced(
            byteAt[size_t(m.start)], byteAt[size_t(m.end())] - byteAt[size_t(m.start)]);
        if (literals.known())
            ZunFuzz::check(holdsLiteral(match, literals), "a match holds a literal");
        if (literals.lineLocal)
            ZunFuzz::check(!match.contains('\n') && !match.contains('\r'),
                           "a match of a line-local pattern holds no line break");
        expected.emplace_back(byteAt[size_t(m.start)], byteAt[size_t(m.end())]);
        return ++guard < 10000;
    });
    // Text with unpaired surrogates is no UTF-8: the byte search never sees such text.
    if (bytes.isValid() && QString::fromUtf8(utf8) == text) {
        guard = 0;
        bytes.forEachMatch(utf8, [&](qsizetype s, qsizetype e) {
            found.emplace_back(s, e);
            return ++guard < 10000;
        });
        ZunFuzz::check(found == expected, "the byte search finds what the document search finds");
    }
    return 0;
}
