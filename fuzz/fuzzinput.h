#pragma once
// Shared by the fuzz targets: taking option bytes off the front of an input, and a check
// that stops the run (libFuzzer records the input) when an invariant of a parser breaks.
#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ZunFuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_data(reinterpret_cast<const char*>(data)), m_size(qsizetype(size))
    {
    }
    // 0 once the input is used up: short inputs still reach the parser.
    quint8 byte() { return m_pos < m_size ? quint8(m_data[m_pos++]) : 0; }
    QByteArrayView rest() const { return QByteArrayView(m_data + m_pos, m_size - m_pos); }
    // The rest split at the first NUL (or nowhere): two texts from one input.
    QByteArrayView takeUntilNul()
    {
        const QByteArrayView r = rest();
        const qsizetype n = r.indexOf('\0');
        const qsizetype len = n < 0 ? r.size() : n;
        m_pos += n < 0 ? len : len + 1;
        return r.first(len);
    }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

inline QString text(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

// A folder for targets whose parser reads a file: in memory when the system has one, so
// that the writes and syncs of each run cost little.
inline QString scratchDir()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/zunfuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/zunfuzz-XXXXXX"));
    return dir.path();
}

} // namespace ZunFuzz
