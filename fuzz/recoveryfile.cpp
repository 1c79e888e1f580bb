// The recovery file reader: what a start finds in a recovery folder, written by a killed
// instance, cut short by a full disk, or put there by anyone. A file that reads back is
// written again and must read back the same. A file cut short in its header or base reads
// as damaged; one cut in its journal of edits reads with the edits before the cut.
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

    const bool journal = bytes.startsWith("ZunforoEE-Recovery 2\n");
    QByteArray edits;
    for (const JournalEdit& e : read.edits)
        appendJournalEdit(edits, e);
    // Where the journal's edits begin: before that, a cut is damage.
    const qsizetype base = bytes.size() - read.cutBytes - edits.size();
    ZunFuzz::check(journal || (read.edits.isEmpty() && read.cutBytes == 0),
                   "a file of the first layout has no journal");
    ZunFuzz::check(base > 0 && bytes.sliced(base, edits.size()) == edits,
                   "the edits are read as they stand");
    for (const qsizetype cut : {bytes.size() - 1, bytes.size() / 2, qsizetype(0)}) {
        if (cut < 0 || cut >= bytes.size())
            continue;
        const RecoveryRead shorter = readBytes(path, bytes.first(cut));
        if (cut < base)
            ZunFuzz::check(!shorter.ok, "a file cut in its base is damaged");
        else
            ZunFuzz::check(shorter.ok && shorter.text == read.text &&
                               shorter.edits.size() <= read.edits.size(),
                           "a file cut in its journal keeps its base and the edits before");
    }

    const QByteArray written = journal ? journalFileBytes(read.header, read.text) + edits
                                       : recoveryFileBytes(read.header, read.text);
    const RecoveryRead again = readBytes(path, written);
    ZunFuzz::check(again.ok, "a file written from what was read reads back");
    ZunFuzz::check(again.text == read.text, "the text survives a write and a read");
    ZunFuzz::check(again.edits == read.edits && again.cutBytes == 0,
                   "the edits survive a write and a read");
    ZunFuzz::check(again.header.fileName == read.header.fileName &&
                       again.header.caption == read.header.caption &&
                       again.header.encodingName == read.header.encodingName &&
                       again.header.lineEndingName == read.header.lineEndingName &&
                       again.header.base == read.header.base &&
                       again.header.baseSize == read.header.baseSize &&
                       again.header.baseHash == read.header.baseHash &&
                       again.header.baseEncodingName == read.header.baseEncodingName &&
                       again.header.displayBreaks == read.header.displayBreaks,
                   "the header survives a write and a read");
    if (plainDate(read.header.written))
        ZunFuzz::check(again.header.written == read.header.written,
                       "the time survives a write and a read");
    return 0;
}
