// Find and replace with a typed pattern: an options byte, the pattern up to the first NUL,
// and the text searched. What the engine puts around a pattern never makes an invalid one
// valid, and no regular-expression match starts or ends between a CR and its LF.
#include "fuzzinput.h"

#include "search/core/textsearch.h"

#include <QRegularExpression>

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const quint8 bits = in.byte();
    SearchOptions options;
    options.matchCase = bits & 1;
    options.wholeWord = bits & 2;
    options.regExp = !(bits & 4); // most inputs are patterns
    options.multiLine = options.regExp && (bits & 8);
    const QString pattern = ZunFuzz::text(in.takeUntilNul());
    const QString text = ZunFuzz::text(in.rest());
    const TextSearch search(pattern, options);

    if (options.regExp && !pattern.isEmpty()) {
        QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
        if (!options.matchCase)
            flags |= QRegularExpression::CaseInsensitiveOption;
        if (options.multiLine)
            flags |= QRegularExpression::MultilineOption;
        ZunFuzz::check(search.isValid() == QRegularExpression(pattern, flags).isValid(),
                       "a pattern is valid exactly when the user's pattern is");
    }
    const auto insideLineBreak = [&text](qsizetype at) {
        return at > 0 && at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n';
    };
    qsizetype lastEnd = -1, count = 0;
    search.findAll(text, 0, [&](const SearchMatch& m) {
        ZunFuzz::check(m.start >= 0 && m.end() <= text.size(), "a match lies in the text");
        ZunFuzz::check(m.start >= lastEnd, "matches come in order");
        if (options.regExp) {
            ZunFuzz::check(!insideLineBreak(m.start) && !insideLineBreak(m.end()),
                           "no match starts or ends inside a CR LF");
            ZunFuzz::check(m.length > 0 || m.start != lastEnd,
                           "no empty match right after a match");
        }
        lastEnd = m.end();
        ++count;
        return true;
    });
    const TextSearch::Replaced r = search.replaceAll(text, 0, QStringLiteral("<$0>"));
    if (options.regExp)
        ZunFuzz::check(r.count == count, "replace all replaces what finding all finds");
    const SearchMatch last = search.findPrevious(text, text.size());
    ZunFuzz::check(!last.found() || last.end() <= text.size(), "a match lies in the text");
    return 0;
}
