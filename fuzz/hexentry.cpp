// The byte editor's entries: a jump number and a hex digit string for the byte search.
#include "fuzzinput.h"

#include "hex/core/hexentry.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    // C++17 reads the left operand of << first, so the first byte is the value and the second the
    // shift. 255 shifted by at most 55 bits stays below 2^63; bytes 3 and 10 give 3072.
    const qint64 fileSize = qint64(in.byte()) << (in.byte() % 56);
    const QString text = ZunFuzz::text(in.rest());

    if (const std::optional<qint64> n = parseJumpNumber(text)) {
        const std::optional<qint64> target = addressJumpTarget(*n, fileSize);
        // A refused jump passes; an accepted one may land on fileSize itself, just past the last
        // byte.
        ZunFuzz::check(!target || (*target >= 0 && *target <= fileSize),
                       "a jump stays inside the data");
    }
    if (const std::optional<QByteArray> bytes = parseHexDigits(text)) {
        const QString digits = toHexDigits(*bytes);
        ZunFuzz::check(digits.size() == 2 * bytes->size(), "two digits a byte");
        ZunFuzz::check(parseHexDigits(digits) == bytes, "hex digits survive a write and a read");
    }
    return 0;
}
