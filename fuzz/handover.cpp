// The hand-over request decoder: the bytes a second start (or any process of the same user)
// sends to the running instance's socket, as they arrive, in pieces. A complete request
// must have been "incomplete", never "invalid", at every earlier piece, must not depend on
// what follows it, and must come out the same after it is encoded again.
#include "fuzzinput.h"

#include "platform/handover.h"

using namespace Zun;

namespace {

bool sameRequest(const HandOverRequest& a, const HandOverRequest& b)
{
    return a.message == b.message && a.names == b.names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    HandOverRequest request;
    qsizetype consumed = -1;
    const HandOverParse result = decodeHandOverRequest(bytes, &request, &consumed);
    if (result != HandOverParse::Complete)
        return 0;
    ZunFuzz::check(consumed > 0 && consumed <= bytes.size(), "a request is within the bytes");
    ZunFuzz::check(request.message >= 0 && request.names.size() <= kHandOverMaxNames,
                   "a request is within the limits");

    // The server reads as the bytes come: every piece before the whole request waits for
    // more (a sample of them for long requests).
    const qsizetype step = qMax<qsizetype>(1, consumed / 64);
    for (qsizetype n = 0; n < consumed; n += step) {
        HandOverRequest part;
        qsizetype used = -1;
        ZunFuzz::check(decodeHandOverRequest(bytes.first(n), &part, &used) ==
                           HandOverParse::Incomplete,
                       "a piece of a request is incomplete");
    }
    {
        HandOverRequest whole;
        qsizetype used = -1;
        ZunFuzz::check(decodeHandOverRequest(bytes.first(consumed), &whole, &used) ==
                               HandOverParse::Complete &&
                           used == consumed && sameRequest(whole, request),
                       "a request does not depend on what follows it");
    }

    // Encoded again (names through the file-system encoding, which replaces bytes it
    // cannot read), it decodes to itself, and once more to the same bytes.
    const QByteArray encoded = encodeHandOverRequest(request);
    if (encoded.isEmpty())
        return 0; // beyond the sender's limits once the names are re-encoded
    HandOverRequest again;
    qsizetype used = -1;
    ZunFuzz::check(decodeHandOverRequest(encoded, &again, &used) == HandOverParse::Complete &&
                       used == encoded.size(),
                   "an encoded request decodes");
    ZunFuzz::check(encodeHandOverRequest(again) == encoded, "encoding is stable");
    return 0;
}
