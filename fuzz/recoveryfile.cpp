// The recovery file reader: what a start finds in a recovery folder, written by a killed
// instance, cut short by a full disk, or put there by anyone. A file that reads back is
// written again and must read back the same; any part of it cut off must read as damaged.
#include "fuzzinput.h"

#include "recovery/core/recoveryfile.h"

#include <QFile>

using namespace Zun;

namespace {

RecoveryRead readBytes(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), bytes.size()) != bytes.size())
        ZunFuzz::fail("scratch file written");
    f.close();
    return readRecoveryFile(path);
}

// Dates that the ISO form carries both ways.
bool plainDate(const QDateTime& t)
{
    return t.isValid() && t.date().year() >= 1 && t.date().year() <= 9999;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = ZunFuzz::scratchDir() + QStringLiteral("/1.zrec");
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const RecoveryRead read = readBytes(path, bytes);
    ZunFuzz::check(read.ok == read.problem.isEmpty(), "a refused file says why");
    if (!read.ok)
        return 0;

    // Cut short anywhere, the file is damaged, never a shorter text.
    for (const qsizetype cut : {bytes.size() - 1, bytes.size() / 2, qsizetype(0)})
        if (cut >= 0 && cut < bytes.size())
            ZunFuzz::check(!readBytes(path, bytes.first(cut)).ok, "a cut file is damaged");

    const RecoveryRead again = readBytes(path, recoveryFileBytes(read.header, read.text));
    ZunFuzz::check(again.ok, "a file written from what was read reads back");
    ZunFuzz::check(again.text == read.text, "the text survives a write and a read");
    ZunFuzz::check(again.header.fileName == read.header.fileName &&
                       again.header.caption == read.header.caption &&
                       again.header.encodingName == read.header.encodingName &&
                       again.header.lineEndingName == read.header.lineEndingName,
                   "the header survives a write and a read");
    if (plainDate(read.header.written))
        ZunFuzz::check(again.header.written == read.header.written,
                       "the time survives a write and a read");
    return 0;
}
