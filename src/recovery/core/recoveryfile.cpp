/*
 * Writes, appends to and reads recovery files in two layouts. The first is a format line, a
 * one-line JSON header and the text. The second is a format line, a JSON header, the base text
 * (absent when the base is the document's file), then binary edit records added later by
 * appendRecoveryFile. writeRecoveryFile replaces a file whole through a temporary file and a
 * rename. readRecoveryFile picks the layout by its first line and checks the header's length and
 * digest before returning text and edits for replayJournal to apply. Failures come back as
 * messages inside WriteResult or RecoveryRead.
 */
#include "recovery/core/recoveryfile.h"

#include "documents/core/filehash.h"
#include "platform/fdio.h"
#include "platform/systemerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

namespace {

// The first line of every recovery file; the number changes with the layout. The first
// layout is a text alone; the second a base and a journal of edits.
constexpr QByteArrayView kMagic = "ZunforoEE-Recovery 1\n";
constexpr QByteArrayView kJournalMagic = "ZunforoEE-Recovery 2\n";

// An edit: a mark byte, position, removed and inserted lengths (little-endian 64-bit), the
// inserted bytes, and a digest of all of that, so a torn or altered edit is noticed.
constexpr char kEditMark = 'E';
// The mark byte plus three 8-byte numbers, 25 bytes: an edit inserting 3 bytes takes 25 + 3 + 8 =
// 36 bytes in the journal.
constexpr qsizetype kEditHead = 1 + 3 * 8;
// One 8-byte little-endian number holding fastHash of the edit's head and inserted bytes.
constexpr qsizetype kEditCheck = 8;

// Least significant byte first, so 0x0102 is written as 02 01 then six zero bytes; `to` must have
// room for 8 bytes.
void putNumber(char* to, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        to[i] = char((v >> (8 * i)) & 0xff);
}

// The uchar cast keeps a byte such as 0xff from sign-extending into the upper bits before the
// shift.
quint64 getNumber(const char* from)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= quint64(uchar(from[i])) << (8 * i);
    return v;
}

// Zero-padded to 16 hex digits, so 0x1f becomes fourteen zeros then "1f"; toULongLong(…, 16) reads
// it back.
QString hashText(quint64 h)
{
    return QString::number(h, 16).rightJustified(16, u'0');
}

// A JSON number that is a size (whole, not negative, not beyond what an integer holds);
// -1 otherwise, never converted.
qint64 sizeValue(const QJsonValue& v)
{
    // A missing or non-numeric value becomes -1, which fails the d >= 0 test.
    const double d = v.toDouble(-1);
    // The 2^62 bound keeps the conversion to qint64 defined: 12.0 gives 12, while 12.5 or -3 give
    // -1.
    return d >= 0 && d < 0x1p62 && d == std::floor(d) ? qint64(d) : -1;
}

// A digest only to notice damage, not against anyone forging a file: the fast one.
QByteArray digest(QByteArrayView text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Builds "what: path (system error text)" with ok left false.
WriteResult failure(const char* what, const QString& path, int err)
{
    WriteResult r;
    r.message =
        QStringLiteral("%1: %2 (%3)")
            .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), systemErrorText(err));
    return r;
}

// A read that is not ok and carries only the reason.
RecoveryRead damaged(const QString& why)
{
    RecoveryRead r;
    r.problem = why;
    return r;
}

// The fields both formats give every document.
QJsonObject documentFields(const RecoveryHeader& header)
{
    QJsonObject o;
    o.insert(QStringLiteral("fileName"), header.fileName);
    o.insert(QStringLiteral("caption"), header.caption);
    o.insert(QStringLiteral("encoding"), header.encodingName);
    o.insert(QStringLiteral("lineEnding"), header.lineEndingName);
    // Written in UTC with milliseconds; both readers parse it back with the same ISO form.
    o.insert(QStringLiteral("written"), header.written.toUTC().toString(Qt::ISODateWithMs));
    return o;
}

// The format line and the JSON line describing the document and `text`.
QByteArray headerBytes(const RecoveryHeader& header, QByteArrayView text)
{
    QJsonObject o = documentFields(header);
    // JSON numbers are doubles; the readers bring this back through the whole-number checks.
    o.insert(QStringLiteral("bytes"), double(text.size()));
    o.insert(QStringLiteral("md5"), QString::fromLatin1(digest(text)));
    // Compact JSON escapes line breaks inside strings, so the header is exactly one line.
    return kMagic.toByteArray() + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray journalHeaderBytes(const RecoveryHeader& header, QByteArrayView text)
{
    QJsonObject o = documentFields(header);
    o.insert(QStringLiteral("displayBreaks"), header.displayBreaks);
    // For a file base, the loaded file's size, stamp, hash and encoding stand in for the text, and
    // text is emptied. So "bytes" is 0, and the edits follow the header directly.
    if (header.base == RecoveryBase::File) {
        o.insert(QStringLiteral("base"), QStringLiteral("file"));
        o.insert(QStringLiteral("baseSize"), double(header.baseSize));
        o.insert(QStringLiteral("baseStamp"), double(header.baseStamp));
        o.insert(QStringLiteral("baseHash"), hashText(header.baseHash));
        o.insert(QStringLiteral("baseEncoding"), header.baseEncodingName);
        text = {};
    } else {
        o.insert(QStringLiteral("base"), QStringLiteral("text"));
    }
    o.insert(QStringLiteral("bytes"), double(text.size()));
    o.insert(QStringLiteral("hash"), hashText(fastHash(text)));
    return kJournalMagic.toByteArray() + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Reads the edits after the base; a tail that holds no whole, sound edit is cut.
void readEdits(QByteArrayView bytes, RecoveryRead& r)
{
    // `at` always sits at the start of the next record; everything before it has been accepted.
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype left = bytes.size() - at;
        const char* p = bytes.data() + at;
        // Fewer than 33 bytes left (an edit with nothing inserted), or no mark byte, ends the
        // journal.
        if (left < kEditHead + kEditCheck || p[0] != kEditMark)
            break;
        const quint64 position = getNumber(p + 1);
        const quint64 removed = getNumber(p + 9);
        const quint64 inserted = getNumber(p + 17);
        // Comparing inserted with what remains after head and check keeps every slice below inside
        // `bytes`; with 40 bytes left, at most 7 may be inserted.
        if (position > quint64(1) << 62 || removed > quint64(1) << 62 ||
            inserted > quint64(left - kEditHead - kEditCheck))
            break;
        const qsizetype body = kEditHead + qsizetype(inserted);
        // A mismatch means a record torn by an interrupted append or altered by hand, so reading
        // stops before it.
        if (getNumber(p + body) != fastHash(QByteArrayView(p, body)))
            break;
        r.edits.append(JournalEdit{qint64(position), qint64(removed),
                                   QByteArray(p + kEditHead, qsizetype(inserted))});
        at += body + kEditCheck;
    }
    // Every byte from the first rejected record to the end counts as cut; 0 when the journal ends
    // exactly on a record boundary.
    r.cutBytes = bytes.size() - at;
}

RecoveryRead readJournalFile(const QByteArray& bytes)
{
    // The search starts past the format line, which ends in its own newline, so eol ends the JSON
    // line.
    const qsizetype eol = bytes.indexOf('\n', kJournalMagic.size());
    if (eol < 0)
        return damaged(QStringLiteral("復元ファイルが壊れています (見出しが途中で切れています)。"));
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(
        bytes.mid(kJournalMagic.size(), eol - kJournalMagic.size()), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return damaged(QStringLiteral("復元ファイルが壊れています (見出しを読めません)。"));
    const QJsonObject o = json.object();
    RecoveryRead r;
    const QString base = o.value(QStringLiteral("base")).toString();
    if (base == QStringLiteral("file")) {
        r.header.base = RecoveryBase::File;
        r.header.baseSize = sizeValue(o.value(QStringLiteral("baseSize")));
        r.header.baseStamp = qint64(o.value(QStringLiteral("baseStamp")).toDouble(-1));
        bool hashOk = false;
        // A missing or non-hex hash leaves hashOk false, and the file reads as damaged.
        r.header.baseHash = o.value(QStringLiteral("baseHash")).toString().toULongLong(&hashOk, 16);
        r.header.baseEncodingName = o.value(QStringLiteral("baseEncoding")).toString();
        if (r.header.baseSize < 0 || !hashOk)
            return damaged(QStringLiteral("復元ファイルが壊れています (見出しを読めません)。"));
    } else if (base != QStringLiteral("text")) {
        return damaged(QStringLiteral("復元ファイルが壊れています (見出しを読めません)。"));
    }
    const qint64 length = sizeValue(o.value(QStringLiteral("bytes")));
    const qint64 present = bytes.size() - eol - 1;
    // Unlike the first layout, fewer stored bytes than present is expected: the rest are edits.
    if (length < 0 || length > present)
        return damaged(
            QStringLiteral("復元ファイルが壊れています (%1 バイトのはずが %2 バイトです)。")
                .arg(length)
                .arg(present));
    r.text = bytes.mid(eol + 1, length);
    bool hashOk = false;
    const quint64 hash = o.value(QStringLiteral("hash")).toString().toULongLong(&hashOk, 16);
    // Only the base text is checked here; each edit carries its own checksum.
    if (!hashOk || hash != fastHash(r.text))
        return damaged(QStringLiteral("復元ファイルが壊れています (内容が変わっています)。"));
    // In range, since length ≤ present; the slice is empty when no edits follow.
    readEdits(QByteArrayView(bytes).sliced(eol + 1 + length), r);
    r.header.fileName = o.value(QStringLiteral("fileName")).toString();
    r.header.caption = o.value(QStringLiteral("caption")).toString();
    r.header.encodingName = o.value(QStringLiteral("encoding")).toString();
    r.header.lineEndingName = o.value(QStringLiteral("lineEnding")).toString();
    r.header.displayBreaks = o.value(QStringLiteral("displayBreaks")).toBool();
    r.header.written =
        QDateTime::fromString(o.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs);
    r.ok = true;
    return r;
}

} // namespace

// For a file base the result is the header alone, and edits are appended right after it.
QByteArray journalFileBytes(const RecoveryHeader& header, QByteArrayView text)
{
    QByteArray out = journalHeaderBytes(header, text);
    if (header.base == RecoveryBase::Text)
        out += text;
    return out;
}

void appendJournalEdit(QByteArray& out, const JournalEdit& edit)
{
    const qsizetype start = out.size();
    // Grows `out` once and writes the record straight into it, laid out as readEdits expects.
    out.resize(start + kEditHead + edit.inserted.size() + kEditCheck);
    char* p = out.data() + start;
    p[0] = kEditMark;
    putNumber(p + 1, quint64(edit.position));
    putNumber(p + 9, quint64(edit.removed));
    putNumber(p + 17, quint64(edit.inserted.size()));
    std::memcpy(p + kEditHead, edit.inserted.constData(), size_t(edit.inserted.size()));
    const qsizetype body = kEditHead + edit.inserted.size();
    putNumber(p + body, fastHash(QByteArrayView(p, body)));
}

qsizetype replayJournal(QByteArray& text, const QList<JournalEdit>& edits)
{
    qsizetype applied = 0;
    for (const JournalEdit& e : edits) {
        // Written as a subtraction so position + removed cannot overflow. For a 10-byte text, an
        // edit at 8 removing 3 stops the replay there.
        if (e.position < 0 || e.removed < 0 || e.position > text.size() ||
            e.removed > text.size() - e.position)
            break;
        text.replace(e.position, e.removed, e.inserted);
        ++applied;
    }
    return applied;
}

WriteResult appendRecoveryFile(const QString& path, QByteArrayView bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // There is no O_CREAT, so the file must already exist from writeRecoveryFile; O_APPEND puts
    // the bytes at its end.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return failure("復元ファイルに書き込めませんでした", path, errno);
    struct stat st {};
    // The size before the append is kept so that a failed write can be cut back to it.
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!err)
        err = writeAllToFd(fd, bytes.data(), bytes.size());
    // Success is reported only after the appended data has been flushed to the disk.
    if (!err && ::fdatasync(fd) != 0)
        err = errno;
    // Best effort: the writer has the file written whole after any failed append anyway.
    if (err && st.st_size > 0)
        (void)!::ftruncate(fd, st.st_size);
    ::close(fd);
    if (err)
        return failure("復元ファイルに書き込めませんでした", path, err);
    WriteResult ok;
    ok.ok = true;
    return ok;
}

QByteArray recoveryFileBytes(const RecoveryHeader& header, QByteArrayView text)
{
    // The layout of the previous version, which a start must still read.
    return headerBytes(header, text) + text.toByteArray();
}

WriteResult writeRecoveryFile(const QString& path, const RecoveryHeader& header,
                              QByteArrayView text)
{
    // The text goes out from the caller's buffer as it is: no second copy of a large one.
    const QByteArray head = journalHeaderBytes(header, text);
    if (header.base == RecoveryBase::File)
        text = {};
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp;
    int fd = -1;
    // A hidden, randomly named file beside the target. O_EXCL turns a name clash into EEXIST and
    // another try, up to 100 of them; any other error ends at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + QFile::encodeName(info.fileName()) + ".tmp-" +
               QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // Mode 0600 is given at creation, so the contents are never readable by others.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return failure("復元ファイルを作成できませんでした", path, errno);
    }
    if (fd < 0)
        return failure("復元ファイルを作成できませんでした", path, EEXIST);
    int err = writeAllToFd(fd, head.constData(), head.size());
    if (!err)
        err = writeAllToFd(fd, text.data(), text.size());
    if (!err && ::fsync(fd) != 0)
        err = errno;
    // close can report a write error too, so it counts as a failure, but never replaces an earlier
    // error.
    if (::close(fd) != 0 && !err)
        err = errno;
    // Within one folder the rename replaces the target in one step: readers see the old file or
    // the new one.
    if (!err && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        return failure("復元ファイルを書き込めませんでした", path, err);
    }
    // The rename itself reaches the disk only with its folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or flush the folder is not reported; the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    WriteResult ok;
    ok.ok = true;
    return ok;
}

RecoveryRead readRecoveryFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return damaged(QStringLiteral("読み込めません (%1)。").arg(f.errorString()));
    // The whole file is read into memory; both layouts are parsed from this buffer.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return damaged(QStringLiteral("読み込めません (%1)。").arg(f.errorString()));
    // The two format lines differ, so at most one of the two tests matches.
    if (bytes.startsWith(kJournalMagic))
        return readJournalFile(bytes);
    if (!bytes.startsWith(kMagic))
        return damaged(QStringLiteral("復元ファイルの形式ではありません。"));
    const qsizetype eol = bytes.indexOf('\n', kMagic.size());
    if (eol < 0)
        return damaged(QStringLiteral("復元ファイルが壊れています (見出しが途中で切れています)。"));
    QJsonParseError error{};
    const QJsonDocument json =
        QJsonDocument::fromJson(bytes.mid(kMagic.size(), eol - kMagic.size()), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return damaged(QStringLiteral("復元ファイルが壊れています (見出しを読めません)。"));
    const QJsonObject o = json.object();
    // Any JSON number may stand there: one that is no size (a fraction, or beyond what a
    // conversion to an integer can hold) is damage, never converted.
    const double declared = o.value(QStringLiteral("bytes")).toDouble(-1);
    // The same rule as sizeValue: a fraction, a negative value or a missing value gives -1.
    const qint64 length = declared >= 0 && declared < 0x1p62 && declared == std::floor(declared)
                              ? qint64(declared)
                              : -1;
    const qint64 present = bytes.size() - eol - 1;
    // In the first layout the text must fill the rest exactly. Bytes missing or added, or a
    // missing "bytes" field, all read as damage.
    if (length != present)
        return damaged(
            QStringLiteral("復元ファイルが壊れています (%1 バイトのはずが %2 バイトです)。")
                .arg(length)
                .arg(present));
    RecoveryRead r;
    r.text = bytes.mid(eol + 1);
    // Compares hex strings; a missing "md5" gives an empty string and fails.
    if (digest(r.text) != o.value(QStringLiteral("md5")).toString().toLatin1())
        return damaged(QStringLiteral("復元ファイルが壊れています (内容が変わっています)。"));
    r.header.fileName = o.value(QStringLiteral("fileName")).toString();
    r.header.caption = o.value(QStringLiteral("caption")).toString();
    r.header.encodingName = o.value(QStringLiteral("encoding")).toString();
    r.header.lineEndingName = o.value(QStringLiteral("lineEnding")).toString();
    r.header.written =
        QDateTime::fromString(o.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs);
    r.ok = true;
    return r;
}

} // namespace Zun
