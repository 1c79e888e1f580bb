#include "recovery/core/recoveryfile.h"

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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

namespace {

// The first line of every recovery file; the number changes with the layout.
constexpr QByteArrayView kMagic = "ZunforoEE-Recovery 1\n";

// A digest only to notice damage, not against anyone forging a file: the fast one.
QByteArray digest(QByteArrayView text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

WriteResult failure(const char* what, const QString& path, int err)
{
    WriteResult r;
    r.message =
        QStringLiteral("%1: %2 (%3)")
            .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), systemErrorText(err));
    return r;
}


RecoveryRead damaged(const QString& why)
{
    RecoveryRead r;
    r.problem = why;
    return r;
}

// The format line and the JSON line describing the document and `text`.
QByteArray headerBytes(const RecoveryHeader& header, QByteArrayView text)
{
    QJsonObject o;
    o.insert(QStringLiteral("fileName"), header.fileName);
    o.insert(QStringLiteral("caption"), header.caption);
    o.insert(QStringLiteral("encoding"), header.encodingName);
    o.insert(QStringLiteral("lineEnding"), header.lineEndingName);
    o.insert(QStringLiteral("written"), header.written.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("bytes"), double(text.size()));
    o.insert(QStringLiteral("md5"), QString::fromLatin1(digest(text)));
    // Compact JSON escapes line breaks inside strings, so the header is exactly one line.
    return kMagic.toByteArray() + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray recoveryFileBytes(const RecoveryHeader& header, QByteArrayView text)
{
    return headerBytes(header, text) + text.toByteArray();
}

WriteResult writeRecoveryFile(const QString& path, const RecoveryHeader& header,
                              QByteArrayView text)
{
    // The text goes out from the caller's buffer as it is: no second copy of a large one.
    const QByteArray head = headerBytes(header, text);
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + QFile::encodeName(info.fileName()) + ".tmp-" +
               QByteArray::number(QRandomGenerator::global()->generate(), 36);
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
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        return failure("復元ファイルを書き込めませんでした", path, err);
    }
    // The rename itself reaches the disk only with its folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return damaged(QStringLiteral("読み込めません (%1)。").arg(f.errorString()));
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
    const qint64 length = declared >= 0 && declared < 0x1p62 && declared == std::floor(declared)
                              ? qint64(declared)
                              : -1;
    const qint64 present = bytes.size() - eol - 1;
    if (length != present)
        return damaged(
            QStringLiteral("復元ファイルが壊れています (%1 バイトのはずが %2 バイトです)。")
                .arg(length)
                .arg(present));
    RecoveryRead r;
    r.text = bytes.mid(eol + 1);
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
