/*
 * Estimates whether opening a file as text could exhaust memory. It reads MemAvailable from
 * /proc/meminfo, or from a source that tests can swap in, and compares it with three times the
 * file's size. It also builds the question that offers binary mode instead, with both sizes in
 * megabytes.
 */
#include "documents/core/textmemory.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace Zun {

namespace {
AvailableMemorySource g_source = nullptr;

QString megabytes(qint64 bytes)
{
    // Rounds up to whole mebibytes: 1 byte gives 1, 1048576 bytes give 1, 1048577 give 2.
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}
} // namespace

qint64 availableMemoryIn(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // simplified collapses the runs of spaces, so "MemAvailable:   8000 kB" splits into three
        // fields. A missing, negative or non-numeric count, or any unit other than kB, gives -1
        // rather than a wrong size.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kb = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
        if (!ok || kb < 0 || (fields.size() > 2 && fields[2] != "kB"))
            return -1;
        return kb * 1024;
    }
    return -1;
}

qint64 availableMemory()
{
    // A source that is set replaces the file read entirely.
    if (g_source)
        return g_source();
    // /proc files report a size of 0: readAll reads until the end.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return availableMemoryIn(f.readAll());
}

AvailableMemorySource setAvailableMemorySource(AvailableMemorySource source)
{
    // Returns the previous source so a test can put it back.
    return std::exchange(g_source, source);
}

qint64 memoryForText(qint64 fileBytes)
{
    return 3 * fileBytes;
}

bool textWouldRunShort(qint64 fileBytes, qint64 available)
{
    // An available of 0 makes any non-empty file run short, but a 0-byte file never does, since 0
    // > 0 is false.
    return available >= 0 && memoryForText(fileBytes) > available;
}

QString binaryInsteadQuestion(const QString& path, qint64 fileBytes, qint64 available)
{
    return QStringLiteral("%1\nファイルが大きいため、テキストとして開くとメモリが足りなくなる"
                          "おそれがあります (ファイル %2 MB、使えるメモリ %3 MB)。\n"
                          "バイナリモードで開きますか？")
        .arg(QDir::toNativeSeparators(path), megabytes(fileBytes), megabytes(available));
}

} // namespace Zun
