#pragma once
// A fast 64-bit digest of bytes, to notice that a file or a recovery record is not what it
// was: not against anyone forging one. XXH3 runs at memory speed, so hashing a file while
// it loads costs a small share of reading and decoding it.
#include <QByteArrayView>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace Zun {

inline quint64 fastHash(QByteArrayView bytes)
{
    return XXH3_64bits(bytes.data(), size_t(bytes.size()));
}

} // namespace Zun
