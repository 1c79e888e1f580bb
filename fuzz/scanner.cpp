// The highlighter's scanner: a configuration taken from the input (comment styles, string
// delimiter, word lists), then the rest scanned line by line as the editor scans a file,
// each line starting in the state the previous one ended in.
#include "fuzzinput.h"

#include "editor/core/scanner.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    ScannerConfig config;
    config.comments = CommentStyles::fromInt(in.byte());
    const quint8 options = in.byte();
    config.stringDelim = (options & 1) ? StringDelim::DoubleQuote : StringDelim::SingleQuote;
    const QString words = ZunFuzz::text(in.takeUntilNul());
    const QStringList list = words.split(u' ');
    config.keyWords = list.mid(0, list.size() / 3);
    config.constants = list.mid(list.size() / 3, list.size() / 3);
    config.objects = list.mid(2 * (list.size() / 3));
    Scanner scanner;
    scanner.setConfig(config);

    const QByteArrayView text = in.rest();
    RangeState state = RangeState(((options >> 1) % 6));
    std::vector<Token> tokens;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // A line with its break, as the editor hands it over.
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end < text.size())
            end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        const QByteArrayView line = text.sliced(pos, end - pos);
        const RangeState next = scanner.scanLine(line, state, tokens);

        int covered = 0;
        for (const Token& t : tokens) {
            ZunFuzz::check(t.start == covered && t.length > 0, "tokens follow without gaps");
            covered += t.length;
        }
        ZunFuzz::check(covered == line.size(), "tokens cover the line");
        ZunFuzz::check(quint8(next) <= quint8(RangeState::Preprocessor), "a known range state");

        LineCursor cursor(scanner, line, state);
        Token t;
        size_t i = 0;
        while (cursor.next(t)) {
            ZunFuzz::check(i < tokens.size() && tokens[i].start == t.start &&
                               tokens[i].length == t.length && tokens[i].kind == t.kind,
                           "the cursor gives the tokens of a whole scan");
            ++i;
        }
        ZunFuzz::check(i == tokens.size() && cursor.rangeState() == next,
                       "the cursor ends where the scan ends");
        state = next;
        pos = end;
    }
    return 0;
}
