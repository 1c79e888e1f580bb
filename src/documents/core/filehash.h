#pragma once
// A fast 64-bit digest of bytes, to notice that a file or a recovery record is not what it
// was: not against anyone forging one. XXH3 runs at memory speed, so hashing a file while
// it loads costs a small share of reading and decoding it.
#include <QByteArrayView>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <memory>

namespace Zun {

inline quint64 fastHash(QByteArrayView bytes)
{
    return XXH3_64bits(bytes.data(), size_t(bytes.size()));
}

// The same digest taken over bytes that arrive in parts: equal to fastHash of them all.
class FastHasher {
public:
    FastHasher() : m_state(XXH3_createState()) { XXH3_64bits_reset(m_state.get()); }
    void add(QByteArrayView bytes)
    {
        XXH3_64bits_update(m_state.get(), bytes.data(), size_t(bytes.size()));
    }
    quint64 digest() const { return XXH3_64bits_digest(m_state.get()); }

private:
    struct Free {
        void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
    };
    // The state wants 64-byte alignment, which XXH3_createState gives.
    std::unique_ptr<XXH3_state_t, Free> m_state;
};

} // namespace Zun
