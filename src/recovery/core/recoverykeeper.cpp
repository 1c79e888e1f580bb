#include "recovery/core/recoverykeeper.h"

#include "documents/core/document.h"
#include "documents/core/encoding.h"
#include "documents/core/filehash.h"
#include "documents/core/softbreaks.h"
#include "recovery/core/recoveryfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace Zun {

namespace {

QString entryName(const RecoveryEntry& e)
{
    return e.fileName.isEmpty() ? e.caption + QStringLiteral(" (無題)")
                                : QDir::toNativeSeparators(e.fileName);
}

} // namespace

bool recoveredText(const RecoveryRead& read, QByteArray& text, bool& cut, QString& problem)
{
    const RecoveryHeader& h = read.header;
    bool breaks = h.displayBreaks;
    if (h.base == RecoveryBase::File) {
        const QString changed = QStringLiteral("元のファイルがその後変更されています。");
        QFile f(h.fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("元のファイルを読み込めません (%1)。").arg(f.errorString());
            return false;
        }
        // The size first: a file that grew by gigabytes is not read to learn that.
        if (f.size() != h.baseSize) {
            problem = changed;
            return false;
        }
        QByteArray bytes = f.readAll();
        if (bytes.size() != h.baseSize || fastHash(bytes) != h.baseHash) {
            problem = changed;
            return false;
        }
        DecodeResult d = decodeFileBytesAs(std::move(bytes), h.baseEncodingName);
        if (!d.ok) {
            problem = d.message;
            return false;
        }
        // The rows the editor gave the text when it was loaded: the journal's positions
        // count them.
        if (wantsSoftBreaks(d.text)) {
            text = insertSoftBreaks(d.text);
            breaks = true;
        } else {
            text = std::move(d.text);
        }
    } else {
        text = read.text;
    }
    const qsizetype applied = replayJournal(text, read.edits);
    cut = read.cutBytes > 0 || applied < read.edits.size();
    if (breaks)
        stripSoftBreaks(text);
    return true;
}

QByteArray recoveredTextOf(const QString& path)
{
    const RecoveryRead read = readRecoveryFile(path);
    QByteArray text;
    bool cut = false;
    QString problem;
    if (!read.ok || !recoveredText(read, text, cut, problem) || cut)
        return QByteArray();
    // An empty text is still a text.
    return text.isNull() ? QByteArray("") : text;
}

RecoveryKeeper::RecoveryKeeper(RecoveryHost& host, const QString& root, QObject* parent)
    : QObject(parent), m_host(host), m_store(root), m_writer([this](const QString& problem) {
          // On the writer's thread: the keeper hears of it from its own event loop.
          QMetaObject::invokeMethod(
              this, [this, problem] { protectionChanged(problem); }, Qt::QueuedConnection);
      })
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSnapshotDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { snapshotNow(); });
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setInterval(kPauseWriteMs);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] { writeChanges(true); });
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleCompactMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { compactIdle(); });
}

RecoveryKeeper::~RecoveryKeeper()
{
    end();
}

bool RecoveryKeeper::open()
{
    if (m_open || m_ended)
        return m_open;
    m_open = m_store.open();
    if (!m_open)
        // Not worth stopping the start for: the user is told that nothing is kept.
        m_host.warn(m_store.errorString() +
                    QStringLiteral("\n保存していない変更は、異常終了の際に失われます。"));
    return m_open;
}

void RecoveryKeeper::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    m_pauseTimer.stop();
    m_idleTimer.stop();
    m_writer.waitIdle();
    m_store.releaseOrphans();
    m_store.close();
}

RecoveryKeeper::Tracked& RecoveryKeeper::track(const std::shared_ptr<Document>& doc)
{
    const Document* key = doc.get();
    auto it = m_docs.find(key);
    if (it != m_docs.end() && it->handle.expired()) {
        forget(key);
        it = m_docs.end();
    }
    if (it == m_docs.end()) {
        it = m_docs.insert(key, Tracked{});
        it->id = m_nextId++;
        it->handle = doc;
    }
    return *it;
}

RecoveryKeeper::Tracked* RecoveryKeeper::track(const std::weak_ptr<Document>& handle)
{
    const std::shared_ptr<Document> doc = handle.lock();
    return doc ? &track(doc) : nullptr;
}

std::shared_ptr<Document> RecoveryKeeper::kept(const std::weak_ptr<Document>& handle) const
{
    return m_open && !m_ended ? handle.lock() : nullptr;
}

QString RecoveryKeeper::fileOf(const std::weak_ptr<Document>& doc)
{
    const Tracked* t = track(doc);
    return t ? m_store.pathFor(t->id) : QString();
}

void RecoveryKeeper::noteEdit(const std::weak_ptr<Document>& handle, const JournalEdit& edit,
                              bool wasSaved)
{
    const std::shared_ptr<Document> doc = kept(handle);
    if (!doc)
        return;
    Tracked& t = track(doc);
    if (wasSaved) {
        // The editor holds what the file holds (loaded or written since the last edit):
        // the journal starts over, on the file itself when the text is that of its load.
        t.pending.clear();
        t.journalBytes = 0;
        t.baseFile = doc->loadedFile();
        t.base = t.baseFile.valid() ? Base::File : Base::None;
        t.headerDue = t.base == Base::File;
    }
    // Without a base, the copy of the text that is due holds this edit.
    if (t.base != Base::None)
        appendJournalEdit(t.pending, edit);
    m_idleTimer.stop();
}

void RecoveryKeeper::noteChange(const std::weak_ptr<Document>& handle)
{
    const std::shared_ptr<Document> doc = kept(handle);
    if (!doc)
        return;
    Tracked& t = track(doc);
    t.dirty = true;
    // Only a copy of the whole text needs the buffer.
    if (t.base == Base::None && t.buffer.isEmpty() && !t.prepared.isValid()) {
        const qsizetype length = m_host.textLength(*doc);
        if (length >= 0) {
            // Room for some typing before the copy; a larger copy takes a new buffer.
            const qsizetype room = length + length / 64 + 4096;
            t.prepared = QtConcurrent::run([room] {
                QByteArray b(room, Qt::Uninitialized);
                std::memset(b.data(), 0, size_t(room));
                return b;
            });
        }
    }
    // Not restarted by later changes: steady typing must not put the snapshot off.
    if (!m_timer.isActive())
        m_timer.start();
    m_pauseTimer.start();
}

void RecoveryKeeper::noteSaved(const std::weak_ptr<Document>& handle)
{
    if (m_ended)
        return;
    const std::shared_ptr<Document> doc = handle.lock();
    if (!doc)
        return;
    auto it = m_docs.find(doc.get());
    if (it == m_docs.end() || it->handle.expired() || !doc->isSaved())
        return;
    if (it->written)
        m_writer.remove(m_store.pathFor(it->id));
    it->written = false;
    it->dirty = false;
    it->base = Base::None;
    it->pending.clear();
}

void RecoveryKeeper::noteDocumentsGone()
{
    // Pages going with the window: end() has removed the whole session already.
    if (m_ended)
        return;
    // Told from inside an editor's destruction, while its page is half torn down: only
    // the handles are looked at. The other pane of a divided page keeps its document.
    QList<const Document*> gone;
    for (auto it = m_docs.cbegin(); it != m_docs.cend(); ++it)
        if (it->handle.expired())
            gone << it.key();
    for (const Document* doc : gone)
        forget(doc);
}

void RecoveryKeeper::forget(const Document* doc)
{
    const Tracked t = m_docs.take(doc);
    if (t.written && !m_ended)
        m_writer.remove(m_store.pathFor(t.id));
}

qint64 RecoveryKeeper::snapshotNow()
{
    return writeChanges(false);
}

qint64 RecoveryKeeper::writeChanges(bool journalsOnly)
{
    QElapsedTimer clock;
    clock.start();
    m_host.flushEdits();
    reportWriteErrors();
    QList<const Document*> orphaned;
    bool dirtyLeft = false;
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        if (!it->dirty)
            continue;
        // A copy of the whole text waits for the group: pauses in typing come far more
        // often than once a second.
        if (journalsOnly && it->base == Base::None) {
            dirtyLeft = true;
            continue;
        }
        // A document no editor shows any more is as good as gone.
        const std::shared_ptr<Document> doc = it->handle.lock();
        const qsizetype length = doc ? m_host.textLength(*doc) : -1;
        if (length < 0) {
            orphaned << it.key();
            continue;
        }
        it->dirty = false;
        if (doc->isSaved()) {
            // Saved, or read again from its file, since the change.
            if (it->written)
                m_writer.remove(m_store.pathFor(it->id));
            it->written = false;
            it->base = Base::None;
            it->pending.clear();
            continue;
        }
        if (!writeJournal(*it, *doc, length))
            orphaned << it.key();
    }
    for (const Document* doc : orphaned)
        forget(doc);
    if (!dirtyLeft)
        m_timer.stop();
    return clock.nsecsElapsed();
}

RecoveryHeader RecoveryKeeper::headerOf(Tracked& t, const Document& doc)
{
    RecoveryHeader header;
    header.fileName = doc.fileName();
    header.caption = m_host.caption(doc);
    header.encodingName = doc.encodingName();
    header.lineEndingName = doc.lineEndingName();
    header.written = QDateTime::currentDateTimeUtc();
    header.displayBreaks = doc.softBreakRows() > 0;
    t.writtenEncoding = header.encodingName;
    t.writtenLineEnding = header.lineEndingName;
    t.writtenBreaks = header.displayBreaks;
    return header;
}

bool RecoveryKeeper::writeJournal(Tracked& t, const Document& doc, qsizetype length)
{
    const QString path = m_store.pathFor(t.id);
    const bool described = t.headerDue || (t.writtenEncoding == doc.encodingName() &&
                                           t.writtenLineEnding == doc.lineEndingName() &&
                                           t.writtenBreaks == (doc.softBreakRows() > 0));
    // While writes fail, each group goes whole (replacing the write that waits for its
    // retry), as an append after a failed write would be lost.
    const bool whole =
        t.base == Base::None || !described || !m_writer.protectionProblem().isEmpty() ||
        (t.written && !t.headerDue && m_writer.needsWholeWrite(path)) ||
        t.journalBytes + t.pending.size() > qMax<qint64>(kCompactFloor, length / kCompactShare);
    if (whole)
        return snapshot(t, doc, length);
    if (t.headerDue) {
        RecoveryHeader header = headerOf(t, doc);
        header.base = RecoveryBase::File;
        header.baseSize = t.baseFile.size;
        header.baseStamp = t.baseFile.stamp;
        header.baseHash = t.baseFile.hash;
        header.baseEncodingName = t.baseFile.encodingName;
        m_writer.write(path, header, {});
        t.headerDue = false;
        t.written = true;
    }
    if (!t.pending.isEmpty()) {
        m_writer.append(path, t.pending);
        t.journalBytes += t.pending.size();
        t.pending = QByteArray();
    }
    if (length <= kSmallDocument && t.journalBytes > 0)
        m_idleTimer.start();
    return true;
}

void RecoveryKeeper::compactIdle()
{
    if (m_ended)
        return;
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        if (it->dirty || it->journalBytes == 0)
            continue;
        const std::shared_ptr<Document> doc = it->handle.lock();
        const qsizetype length = doc ? m_host.textLength(*doc) : -1;
        if (length >= 0 && length <= kSmallDocument && !doc->isSaved())
            snapshot(*it, *doc, length);
    }
}

bool RecoveryKeeper::snapshot(Tracked& t, const Document& doc, qsizetype length)
{
    // The writer still holds the last copy: a new buffer. Else the old one is filled
    // again, which costs no fresh pages.
    if (t.buffer.isEmpty() && t.prepared.isValid() && t.prepared.isFinished()) {
        t.buffer = t.prepared.result();
        t.prepared = QFuture<QByteArray>();
        if (t.buffer.size() < length)
            t.buffer = QByteArray();
    }
    if (!t.buffer.isDetached())
        t.buffer = QByteArray();
    if (!m_host.copyText(doc, t.buffer))
        return false;
    // The copy keeps the display breaks: the journal's positions count them. The header
    // says whether the text has any, so a restore takes them out.
    m_writer.write(m_store.pathFor(t.id), headerOf(t, doc), t.buffer);
    t.written = true;
    t.base = Base::Text;
    t.headerDue = false;
    t.pending.clear();
    t.journalBytes = 0;
    return true;
}

void RecoveryKeeper::reportWriteErrors()
{
    // From a timer: the status bar, never a box.
    const QStringList errors = m_writer.takeErrors();
    if (!errors.isEmpty())
        m_host.showStatus(errors.last());
}

void RecoveryKeeper::protectionChanged(const QString& problem)
{
    if (m_ended)
        return;
    if (problem.isEmpty()) {
        // A journal that lost edits while writes failed is written whole now.
        for (auto it = m_docs.begin(); it != m_docs.end(); ++it)
            if (it->written && m_writer.needsWholeWrite(m_store.pathFor(it->id)))
                it->dirty = true;
        snapshotNow();
        m_host.showStatus(QStringLiteral("復元ファイルを再び書き込めるようになりました。"
                                         "保存していない変更は保護されています。"));
        return;
    }
    m_host.showStatus(QStringLiteral("復元ファイルを書き込めません。"
                                     "保存していない変更は保護されていません。"));
    // The box runs an event loop of its own, which may close the window and end the
    // keeper: the host opens it later, from its own loop.
    m_host.warnLater(QStringLiteral("復元ファイルを書き込めません。保存していない変更は、"
                                    "異常終了の際に失われます。\n%1\n\n"
                                    "書き込みは続けて試みます。書き込めるようになったら、"
                                    "ステータスバーでお知らせします。")
                         .arg(problem));
}

// ---- at start ----------------------------------------------------------------------

void RecoveryKeeper::offerOrphans()
{
    if (!m_open || m_ended)
        return;
    const QList<RecoveryEntry> entries = m_store.claimOrphans();
    if (entries.isEmpty())
        return;
    QList<RecoveryEntry> usable;
    QStringList damaged;
    QStringList baseChanged;
    QHash<QString, bool> cutShort;
    for (const RecoveryEntry& e : entries) {
        if (e.damaged()) {
            damaged
                << QStringLiteral("  %1\n    %2").arg(QDir::toNativeSeparators(e.path), e.problem);
            continue;
        }
        // A journal is offered only when its base still gives the text it was kept on.
        const RecoveryRead read = readRecoveryFile(e.path);
        QByteArray text;
        bool cut = false;
        QString problem;
        if (!read.ok)
            damaged << QStringLiteral("  %1\n    %2")
                           .arg(QDir::toNativeSeparators(e.path), read.problem);
        else if (!recoveredText(read, text, cut, problem))
            baseChanged << QStringLiteral("  %1\n    %2").arg(entryName(e), problem);
        else {
            usable << e;
            cutShort.insert(e.path, cut);
        }
    }
    QStringList sections;
    if (!damaged.isEmpty())
        sections << QStringLiteral("次の復元ファイルは読めません。削除せずに残してあります。\n") +
                        damaged.join(u'\n');
    if (!baseChanged.isEmpty())
        sections << QStringLiteral("次の文書は、元のファイルが変わったため復元できません。"
                                   "復元ファイルは削除せずに残してあります。\n") +
                        baseChanged.join(u'\n');
    const QString damagedText = sections.join(QStringLiteral("\n\n"));
    if (usable.isEmpty()) {
        m_host.warn(damagedText);
        m_store.releaseOrphans();
        return;
    }
    QStringList names;
    for (const RecoveryEntry& e : usable)
        names << QStringLiteral("  ") + entryName(e) +
                     (cutShort.value(e.path)
                          ? QStringLiteral("\n    (最後の変更の一部が壊れていたため、"
                                           "その手前までを復元します)")
                          : QString());
    QString text = QStringLiteral("前回、保存されていない変更が残ったまま終了しました。\n"
                                  "次の文書を復元しますか？\n") +
                   names.join(u'\n') +
                   QStringLiteral("\n\nはい : 変更した状態のページとして開きます "
                                  "(ファイルには書き込みません)\n"
                                  "いいえ : 今回は開かず、次の起動時にもう一度確認します\n"
                                  "破棄 : 復元ファイルを削除します");
    if (!damagedText.isEmpty())
        text += QStringLiteral("\n\n") + damagedText;
    const OrphanAnswer answer = m_host.askAboutOrphans(text);
    if (answer == OrphanAnswer::Restore) {
        QStringList failed;
        for (const RecoveryEntry& e : usable)
            if (!restore(e))
                failed << QStringLiteral("  ") + QDir::toNativeSeparators(e.path);
        if (!failed.isEmpty())
            m_host.warn(QStringLiteral("次の復元ファイルを開けませんでした。"
                                       "削除せずに残してあります。\n") +
                        failed.join(u'\n'));
    } else if (answer == OrphanAnswer::Discard) {
        for (const RecoveryEntry& e : usable)
            m_store.discard(e.path);
    }
    m_store.releaseOrphans();
}

bool RecoveryKeeper::restore(const RecoveryEntry& entry)
{
    // Read again: the listing only checked it, and may be minutes old under the question.
    const RecoveryRead read = readRecoveryFile(entry.path);
    if (!read.ok)
        return false;
    QByteArray text;
    bool cut = false;
    QString problem;
    if (!recoveredText(read, text, cut, problem))
        return false;
    const RecoveryHeader& h = read.header;
    // Over the file as it is now, so that undo goes back to it and a save writes it in
    // place; a file that is gone (or was never saved) gives a page with the name alone.
    std::shared_ptr<Document> doc;
    if (!h.fileName.isEmpty() && notOpenableReason(h.fileName).isEmpty())
        doc = m_host.openFilePage(h.fileName);
    if (!doc) {
        doc = m_host.openNewPage();
        if (doc && !h.fileName.isEmpty()) {
            doc->adoptRecovered(h.fileName);
            m_host.fileNameChanged(*doc);
        }
    }
    if (!doc)
        return false;
    doc->setEncoding(h.encodingName);
    doc->setLineEnding(h.lineEndingName);
    m_host.putRecoveredText(*doc, text);
    doc->adoptRecovered(h.fileName);
    // The file already holds this text: it becomes the document's own, and the document
    // is not written again until it changes. Its journal's positions are not those of
    // this editor's text, so the next change takes a copy first.
    Tracked& t = track(doc);
    t.dirty = false;
    t.base = Base::None;
    t.pending.clear();
    t.journalBytes = 0;
    t.written = m_store.adopt(entry.path, t.id);
    m_host.restored(*doc);
    return true;
}

} // namespace Zun
