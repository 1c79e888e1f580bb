/*
 * Keeps the old bytes of each file a replace-in-files run rewrites, in a private folder, and
 * writes them back on request. begin() wipes the previous run and writes the manifest. keep() runs
 * for each file before it is rewritten, writing the .old file and then the .entry file, and
 * forget() drops a keep whose write did not happen. putBack() checks the manifest and every entry,
 * with its old bytes, before writing anything, then restores only files still holding what the run
 * wrote. The free functions build the dialog text and take a host through asking, restoring and
 * reporting.
 */
#include "search/core/replaceundo.h"

#include "platform/appdirs.h"
#include "platform/systemerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

namespace {

const QString kManifest = QStringLiteral("manifest");
const QString kFormat = QStringLiteral("ZunforoEE replace undo");
// putBack() treats a manifest with any other version number as damaged.
constexpr int kVersion = 1;

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The one error putBack() gives for an unreadable or mismatched manifest, entry or .old file; it
// is returned before any user file is written.
QString damaged()
{
    return QStringLiteral("ファイル内置換を元に戻すための情報が壊れているため、元に戻せません。"
                          "どのファイルも書き換えていません。");
}

// Reads a whole file; false when it is missing or unreadable.
bool readAll(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    // A file that opens but fails partway counts as unreadable, so partial bytes are never taken
    // as old content.
    return f.error() == QFileDevice::NoError;
}

// One .entry file as read back: the id parsed from its name, the target path, the .old file's
// name, the size and digest of what the run wrote, and the old bytes loaded from the .old file.
struct Entry {
    int id = -1;
    QString path;
    QString oldFile;
    qint64 size = -1;
    QString digest;
    QByteArray oldBytes;
};

} // namespace

QString replaceUndoFolderFor(const QString& recoveryRoot)
{
    if (recoveryRoot.isEmpty())
        return QString();
    // The cleaned root's parent gets the folder: "/s/app/recovery/" cleans to "/s/app/recovery",
    // whose path() is "/s/app", giving "/s/app/replace-undo".
    return QFileInfo(QDir::cleanPath(recoveryRoot)).path() + QStringLiteral("/replace-undo");
}

ReplaceUndoStore::ReplaceUndoStore(const QString& folder)
    : m_folder(QDir::cleanPath(folder)), m_writer([](const QString& path, const QByteArray& bytes) {
          return writeFileAtomically(path, bytes);
      })
{
}

QString ReplaceUndoStore::entryPath(int id) const
{
    // Ids are zero-padded to six digits, so id 7 gives "000007.entry"; forget() builds the
    // matching "000007.old" the same way.
    return m_folder + QStringLiteral("/%1.entry").arg(id, 6, 10, QLatin1Char('0'));
}

// The file is made 0600 before the atomic writer fills it, so the old bytes of someone's
// file are never readable by others, not even for a moment; the writer keeps the mode.
WriteResult ReplaceUndoStore::writePrivate(const QString& path, const QByteArray& bytes) const
{
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT with O_EXCL fails when anything, a symlink included, already has this name, so an
    // existing file is never reused for kept bytes.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        WriteResult r;
        r.message =
            QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), systemErrorText(errno));
        return r;
    }
    ::close(fd);
    WriteResult r = m_writer(path, bytes);
    // A failed write leaves the empty 0600 file behind, so it is removed here.
    if (!r.ok)
        QFile::remove(path);
    return r;
}

QString ReplaceUndoStore::begin()
{
    // discard() takes m_beginLock itself and QMutex is not recursive, so it must run before the
    // lock is taken here.
    discard();
    QMutexLocker lock(&m_beginLock);
    // Ids restart at 0 for each run, matching the emptied folder.
    m_nextId.store(0);
    const QByteArray name = QFile::encodeName(m_folder);
    // The parents are made first, because mkdir() below creates only the last level, and does so
    // with mode 0700.
    QDir().mkpath(QFileInfo(m_folder).path());
    // An existing folder is accepted here; the chmod and the privacy check below decide whether it
    // may be used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(m_folder),
                                             systemErrorText(errno));
    ::chmod(name.constData(), 0700);
    // A link or someone else's folder in its place is not trusted with the old bytes.
    if (!isPrivateDir(m_folder))
        return QStringLiteral(
                   "%1 はこのユーザー専用のフォルダー (アクセス権 0700) ではありません。")
            .arg(QDir::toNativeSeparators(m_folder));
    QJsonObject header;
    header.insert(QStringLiteral("format"), kFormat);
    header.insert(QStringLiteral("version"), kVersion);
    // The manifest is written last: keep() refuses to work until it exists, so a store where any
    // earlier step failed never accepts a keep.
    const WriteResult w = writePrivate(m_folder + QLatin1Char('/') + kManifest,
                                       QJsonDocument(header).toJson(QJsonDocument::Compact));
    return w.ok ? QString() : w.message;
}

ReplaceUndoStore::Kept ReplaceUndoStore::keep(const QString& path, const QByteArray& oldBytes,
                                              const QByteArray& newBytes)
{
    Kept k;
    const auto fail = [&](const QString& reason) {
        k.message = QStringLiteral("元に戻すための控えを保存できないため書き込みませんでした。::") +
                    path + QStringLiteral(" (") + reason + QLatin1Char(')');
        return k;
    };
    // Without a manifest, begin() failed or the store was discarded; refusing here stops the
    // caller from rewriting a file whose old bytes are not kept.
    if (!QFileInfo::exists(m_folder + QLatin1Char('/') + kManifest))
        return fail(QStringLiteral("%1 がありません").arg(QDir::toNativeSeparators(m_folder)));
    // fetch_add gives each concurrent caller its own id without a lock.
    const int id = m_nextId.fetch_add(1);
    const QString oldName = QStringLiteral("%1.old").arg(id, 6, 10, QLatin1Char('0'));
    const QString oldPath = m_folder + QLatin1Char('/') + oldName;
    WriteResult w = writePrivate(oldPath, oldBytes);
    if (!w.ok)
        return fail(w.message);
    QJsonObject entry;
    // The path is stored absolute because putBack() rejects relative paths as damage.
    entry.insert(QStringLiteral("path"), QFileInfo(path).absoluteFilePath());
    entry.insert(QStringLiteral("old"), oldName);
    entry.insert(QStringLiteral("oldSha256"), sha256(oldBytes));
    entry.insert(QStringLiteral("size"), double(newBytes.size()));
    entry.insert(QStringLiteral("sha256"), sha256(newBytes));
    // The entry is written only once its .old file is complete; if the entry cannot be written,
    // the .old file is removed too.
    w = writePrivate(entryPath(id), QJsonDocument(entry).toJson(QJsonDocument::Compact));
    if (!w.ok) {
        QFile::remove(oldPath);
        return fail(w.message);
    }
    k.id = id;
    return k;
}

void ReplaceUndoStore::forget(int id)
{
    // Failed keeps carry id -1 (Kept's default), so a caller may pass that id through without
    // checking.
    if (id < 0)
        return;
    // The entry goes first: an .old without its entry is ignored.
    QFile::remove(entryPath(id));
    QFile::remove(m_folder + QStringLiteral("/%1.old").arg(id, 6, 10, QLatin1Char('0')));
}

int ReplaceUndoStore::count() const
{
    if (!QFileInfo::exists(m_folder + QLatin1Char('/') + kManifest))
        return 0;
    // Only entries are counted, so a .old file left without its entry adds nothing.
    return int(QDir(m_folder).entryList({QStringLiteral("*.entry")}, QDir::Files).size());
}

ReplaceUndoStore::PutBack ReplaceUndoStore::putBack()
{
    PutBack out;
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*.entry")}, QDir::Files, QDir::Name);
    // A store counts as simply empty only when the folder is missing, or when it has neither
    // entries nor a manifest. Entries without a manifest fall through to the damaged case below.
    if (!QFileInfo::exists(m_folder) ||
        (names.isEmpty() && !QFileInfo::exists(m_folder + QLatin1Char('/') + kManifest))) {
        out.error = QStringLiteral("元に戻せるファイル内置換はありません。");
        return out;
    }
    QByteArray bytes;
    if (!readAll(m_folder + QLatin1Char('/') + kManifest, bytes)) {
        out.error = damaged();
        return out;
    }
    // Bytes that are not a JSON object give an empty object, which then fails the format check.
    const QJsonObject header = QJsonDocument::fromJson(bytes).object();
    if (header.value(QStringLiteral("format")).toString() != kFormat ||
        header.value(QStringLiteral("version")).toInt() != kVersion) {
        out.error = damaged();
        return out;
    }
    // Every entry and its old bytes are read and checked before any file is written, so
    // a damaged store puts back nothing rather than part of the run.
    QList<Entry> entries;
    for (const QString& name : names) {
        Entry e;
        bool number = false;
        // chopped(6) drops ".entry", so "000012.entry" gives "000012" and then 12; a name that is
        // not a number marks the store as damaged.
        e.id = name.chopped(6).toInt(&number);
        if (!number || !readAll(m_folder + QLatin1Char('/') + name, bytes)) {
            out.error = damaged();
            return out;
        }
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        e.path = o.value(QStringLiteral("path")).toString();
        e.oldFile = o.value(QStringLiteral("old")).toString();
        e.size = qint64(o.value(QStringLiteral("size")).toDouble(-1));
        e.digest = o.value(QStringLiteral("sha256")).toString();
        const QString oldDigest = o.value(QStringLiteral("oldSha256")).toString();
        // The .old name may not hold "/", so it always names a file inside the folder. The digest
        // must be 64 characters, the length of a hex SHA-256, and the old bytes must hash to the
        // digest kept for them.
        if (e.path.isEmpty() || !QDir::isAbsolutePath(e.path) || e.oldFile.isEmpty() ||
            e.oldFile.contains(QLatin1Char('/')) || e.size < 0 || e.digest.size() != 64 ||
            !readAll(m_folder + QLatin1Char('/') + e.oldFile, e.oldBytes) ||
            sha256(e.oldBytes) != oldDigest) {
            out.error = damaged();
            return out;
        }
        entries << e;
    }
    // Example: a file rewritten by ids 1 and 3. Entry 3's digest is the final content, so it is
    // restored to old3, which is what id 1 wrote. That then matches entry 1's digest, so old1, the
    // content before the run, is restored last.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.id > b.id; });
    for (const Entry& e : std::as_const(entries)) {
        QByteArray current;
        // A file counts as unchanged only when it can be read, has the kept size and hashes to the
        // kept digest.
        const bool same =
            readAll(e.path, current) && current.size() == e.size && sha256(current) == e.digest;
        if (!same) {
            if (!out.changedSince.contains(e.path))
                out.changedSince << e.path;
            // A changed or removed file is forgotten, so a later putBack() does not offer it
            // again.
            forget(e.id);
            continue;
        }
        // The user's file already exists, so writePrivate(), with its O_EXCL, would fail here; the
        // plain atomic writer is used instead.
        const WriteResult w = writeFileAtomically(e.path, e.oldBytes);
        if (!w.ok) {
            out.failed << w.message;
            // A failed entry keeps its files in the folder for another try.
            continue;
        }
        out.restored << e.path;
        forget(e.id);
    }
    // The folder is wiped only when every write succeeded; otherwise the failed entries stay, and
    // count() reports them.
    if (out.failed.isEmpty())
        discard();
    return out;
}

void ReplaceUndoStore::discard()
{
    // Holds off begin(), so a wipe and a fresh start never interleave.
    QMutexLocker lock(&m_beginLock);
    const QFileInfo info(m_folder);
    // A link in the folder's place is removed, never followed.
    if (info.isSymLink())
        QFile::remove(m_folder);
    else if (info.isDir())
        QDir(m_folder).removeRecursively();
}

QString replaceUndoSummaryLine(int files)
{
    return QStringLiteral("%1個のファイルは「ファイル内置換を元に戻す」で元に戻せます。")
        .arg(files);
}

QString replaceUndoQuestion(int files)
{
    return QStringLiteral(
               "最後のファイル内置換で書き換えた%1個のファイルを置換前の内容に戻しますか？\n"
               "置換の後に変更されたファイルはそのままにします。")
        .arg(files);
}

QStringList replaceUndoReportLines(const ReplaceUndoStore::PutBack& back)
{
    QStringList lines{QStringLiteral("ファイル内置換を元に戻す")};
    // A damaged store reports only the heading and the error, with no file lines and no sum.
    if (!back.error.isEmpty())
        return lines << back.error;
    for (const QString& path : back.restored)
        lines << QStringLiteral("元に戻しました。::") + path;
    for (const QString& path : back.changedSince)
        lines << QStringLiteral("置換の後に変更されているため元に戻しませんでした。::") + path;
    for (const QString& failure : back.failed)
        lines << QStringLiteral("書き込めませんでした。::") + failure;
    // The closing sum counts only files put back, not those left alone or failed.
    lines << QStringLiteral("%1個のファイルを元に戻しました。").arg(back.restored.size());
    return lines;
}

void putBackLastReplace(ReplaceUndoStore& store, ReplaceUndoHost& host)
{
    const int files = store.count();
    // With nothing kept, the user is not asked and nothing happens.
    if (files == 0 || !host.askYesNo(replaceUndoQuestion(files)))
        return;
    const ReplaceUndoStore::PutBack back = store.putBack();
    host.showInResultPane(replaceUndoReportLines(back));
    // Called even when nothing was restored; the host gets an empty list then.
    host.offerReload(back.restored);
    host.searchStateChanged();
}

} // namespace Zun
