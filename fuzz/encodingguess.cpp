// The encoding guess: a file's bytes as opening a file sees them, under the locales whose
// code pages take different paths through the guess.
#include "fuzzinput.h"

#include "documents/core/encoding.h"
#include "documents/core/encodingdetect.h"

using namespace Zun;

namespace {

// The first input byte modulo 8 picks one of these eight locales.
const char16_t* const kLocales[] = {u"ja_JP.UTF-8", u"C",     u"ru_RU.UTF-8", u"el_GR",
                                    u"vi_VN",       u"th_TH", u"tr_TR",       u"de_DE.UTF-8"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const QStringView locale(kLocales[in.byte() % 8]);
    const QByteArrayView bytes = in.rest();

    const QString guess = guessEncoding(bytes, locale);
    // Whatever the guess returns must map to a non-empty canonical encoding name.
    ZunFuzz::check(!canonicalEncoding(guess).isEmpty(), "the guess is an encoding we read");
    detectBeforeUtf8(bytes);
    detectLegacyEncoding(bytes, systemCodePage(locale));
    // Each Japanese reading is run on the raw bytes for its own paths; the results go unchecked.
    for (const auto c :
         {Internal::JapaneseCandidate::Cp932, Internal::JapaneseCandidate::EucJp,
          Internal::JapaneseCandidate::Utf16Le, Internal::JapaneseCandidate::Utf16Be})
        Internal::readAsJapanese(bytes, c);

    const DecodeResult decoded = decodeFileBytes(bytes.toByteArray(), locale);
    ZunFuzz::check(decoded.ok, "a guessed file decodes");
    // When bytes could not be decoded, the result must point at where the first one is.
    ZunFuzz::check(decoded.invalidBytes == 0 || decoded.firstInvalidOffset >= 0,
                   "undecodable input has a first position");
    return 0;
}
