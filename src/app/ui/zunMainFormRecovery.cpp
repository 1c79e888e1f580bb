// Recovery files of unsaved pages: the window's side.
#include "app/ui/zunMainFormRecovery.h"

#include "app/ui/zunMainForm.h"
#include "documents/core/softbreaks.h"
#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "recovery/core/recoveryfile.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

using namespace Zun;

// ---- the window's hooks ------------------------------------------------------------

void TForm1Zunfor::startRecovery(const QString& root)
{
    if (root.isEmpty())
        return;
    m_recovery = new RecoveryKeeper(this, root);
    if (!m_recovery->isOpen())
        return;
    // Pages reopened from the last run were built before the keeper existed.
    for (TZunEdit* e : PageControlZunEdit->findChildren<TZunEdit*>())
        m_recovery->watch(e);
    m_recovery->offerOrphans();
}

void TForm1Zunfor::watchForRecovery(TZunEdit* edit)
{
    if (m_recovery && m_recovery->isOpen())
        m_recovery->watch(edit);
}

void TForm1Zunfor::endRecovery()
{
    if (m_recovery)
        m_recovery->end();
}

// ---- the keeper --------------------------------------------------------------------

namespace {
using Sci = QsciScintillaBase;

const QString kCaption = QStringLiteral("復元");

QString entryName(const RecoveryEntry& e)
{
    return e.fileName.isEmpty() ? e.caption + QStringLiteral(" (無題)")
                                : QDir::toNativeSeparators(e.fileName);
}
} // namespace

RecoveryKeeper::RecoveryKeeper(TForm1Zunfor* form, const QString& root)
    : QObject(form), m_form(form), m_store(root), m_writer([this](const QString& problem) {
          // On the writer's thread: the window hears of it from its own event loop.
          QMetaObject::invokeMethod(
              this, [this, problem] { protectionChanged(problem); }, Qt::QueuedConnection);
      })
{
    m_open = m_store.open();
    if (!m_open) {
        // Not worth stopping the start for: the user is told that nothing is kept.
        showMessage(form,
                    m_store.errorString() +
                        QStringLiteral("\n保存していない変更は、異常終了の際に失われます。"),
                    QMessageBox::Ok, QMessageBox::Warning, kCaption);
        return;
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSnapshotDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { snapshotNow(); });
}

RecoveryKeeper::~RecoveryKeeper()
{
    end();
}

void RecoveryKeeper::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    m_writer.waitIdle();
    m_store.releaseOrphans();
    m_store.close();
}

void RecoveryKeeper::watch(TZunEdit* edit)
{
    if (!m_open)
        return;
    connect(edit, &QsciScintilla::textChanged, this, [this, edit] { noteChange(edit); });
    // A save sets the save point first and marks the document saved after: look once
    // the save is over.
    connect(edit, &QsciScintilla::modificationChanged, this,
            [this, edit = QPointer<TZunEdit>(edit)](bool modified) {
                if (!modified)
                    QMetaObject::invokeMethod(
                        this, [this, edit] { noteSaved(edit); }, Qt::QueuedConnection);
            });
    connect(edit, &QObject::destroyed, this, [this] { editorGone(); });
}

RecoveryKeeper::Tracked& RecoveryKeeper::track(TZunEdit* edit)
{
    const Document* doc = &edit->doc();
    auto it = m_docs.find(doc);
    if (it != m_docs.end() && it->handle.expired()) {
        forget(doc);
        it = m_docs.end();
    }
    if (it == m_docs.end()) {
        it = m_docs.insert(doc, Tracked{});
        it->id = m_nextId++;
        it->handle = edit->docHandle();
    }
    it->last = edit;
    return *it;
}

QString RecoveryKeeper::fileOf(TZunEdit* edit)
{
    return m_store.pathFor(track(edit).id);
}

void RecoveryKeeper::noteChange(TZunEdit* edit)
{
    if (m_ended)
        return;
    Tracked& t = track(edit);
    t.dirty = true;
    if (t.buffer.isEmpty() && !t.prepared.isValid()) {
        const qsizetype length = edit->SendScintilla(Sci::SCI_GETLENGTH);
        // Room for some typing before the copy; a larger copy takes a new buffer.
        const qsizetype room = length + length / 64 + 4096;
        t.prepared = QtConcurrent::run([room] {
            QByteArray b(room, Qt::Uninitialized);
            std::memset(b.data(), 0, size_t(room));
            return b;
        });
    }
    // Not restarted by later changes: steady typing must not put the snapshot off.
    if (!m_timer.isActive())
        m_timer.start();
}

void RecoveryKeeper::noteSaved(QPointer<TZunEdit> edit)
{
    if (!edit || m_ended)
        return;
    auto it = m_docs.find(&edit->doc());
    if (it == m_docs.end() || !edit->doc().isSaved())
        return;
    if (it->written)
        m_writer.remove(m_store.pathFor(it->id));
    it->written = false;
    it->dirty = false;
}

TZunEdit* RecoveryKeeper::liveEditorOf(const Document* doc) const
{
    for (TZunEdit* e : m_form->editPages()->findChildren<TZunEdit*>())
        if (&e->doc() == doc)
            return e;
    return nullptr;
}

void RecoveryKeeper::editorGone()
{
    // Pages going with the window: end() has removed the whole session already.
    if (m_ended)
        return;
    // Called from inside the editor's destruction, when the page's widget tree is half
    // torn down: only the handles are looked at. The other pane of a divided page keeps
    // the document alive.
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

QString RecoveryKeeper::captionOf(TZunEdit* edit) const
{
    TZunPageControl* pages = m_form->editPages();
    for (QWidget* w = edit; w; w = w->parentWidget())
        if (const int i = pages->indexOf(w); i >= 0)
            return pages->tabText(i);
    return QString();
}

qint64 RecoveryKeeper::snapshotNow()
{
    QElapsedTimer clock;
    clock.start();
    reportWriteErrors();
    QList<const Document*> orphaned;
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        if (!it->dirty)
            continue;
        TZunEdit* edit = it->handle.expired() ? nullptr
                         : it->last           ? it->last.data()
                                              : liveEditorOf(it.key());
        if (!edit) {
            orphaned << it.key();
            continue;
        }
        it->dirty = false;
        const Document& doc = edit->doc();
        if (doc.isSaved()) {
            // Saved, or read again from its file, since the change.
            if (it->written)
                m_writer.remove(m_store.pathFor(it->id));
            it->written = false;
            continue;
        }
        snapshot(*it, edit);
    }
    for (const Document* doc : orphaned)
        forget(doc);
    return clock.nsecsElapsed();
}

void RecoveryKeeper::snapshot(Tracked& t, TZunEdit* edit)
{
    // Scintilla keeps the text in two runs around its gap; asking for each run leaves the
    // gap where it is (asking for the whole text would move it, a copy of its own).
    const long length = edit->SendScintilla(Sci::SCI_GETLENGTH);
    const long gap = qBound(0L, edit->SendScintilla(Sci::SCI_GETGAPPOSITION), length);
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
    t.buffer.resize(length);
    char* out = t.buffer.data();
    if (gap > 0)
        std::memcpy(
            out,
            reinterpret_cast<const char*>(edit->SendScintilla(Sci::SCI_GETRANGEPOINTER, 0UL, gap)),
            size_t(gap));
    if (length > gap)
        std::memcpy(out + gap,
                    reinterpret_cast<const char*>(edit->SendScintilla(
                        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(gap), length - gap)),
                    size_t(length - gap));
    const Document& doc = edit->doc();
    // The snapshot holds the file's text: display breaks would become line breaks.
    if (doc.softBreakRows() > 0)
        stripSoftBreaks(t.buffer);
    RecoveryHeader header;
    header.fileName = doc.fileName();
    header.caption = captionOf(edit);
    header.encodingName = doc.encodingName();
    header.lineEndingName = doc.lineEndingName();
    header.written = QDateTime::currentDateTimeUtc();
    m_writer.write(m_store.pathFor(t.id), header, t.buffer);
    t.written = true;
}

void RecoveryKeeper::reportWriteErrors()
{
    // From a timer: the status bar, never a box.
    const QStringList errors = m_writer.takeErrors();
    if (!errors.isEmpty())
        m_form->procSetStatusBarString(StatusPanel::Message, errors.last());
}

void RecoveryKeeper::protectionChanged(const QString& problem)
{
    if (m_ended)
        return;
    if (problem.isEmpty()) {
        m_form->procSetStatusBarString(
            StatusPanel::Message, QStringLiteral("復元ファイルを再び書き込めるようになりました。"
                                                 "保存していない変更は保護されています。"));
        return;
    }
    m_form->procSetStatusBarString(StatusPanel::Message,
                                   QStringLiteral("復元ファイルを書き込めません。"
                                                  "保存していない変更は保護されていません。"));
    // The box runs an event loop of its own, which may close the window: queued to the
    // window, and nothing of the keeper is touched from it.
    const QString text = QStringLiteral("復元ファイルを書き込めません。保存していない変更は、"
                                        "異常終了の際に失われます。\n%1\n\n"
                                        "書き込みは続けて試みます。書き込めるようになったら、"
                                        "ステータスバーでお知らせします。")
                             .arg(problem);
    QMetaObject::invokeMethod(
        m_form,
        [form = m_form, text] {
            showMessage(form, text, QMessageBox::Ok, QMessageBox::Warning, kCaption);
        },
        Qt::QueuedConnection);
}

// ---- at start ----------------------------------------------------------------------

void RecoveryKeeper::offerOrphans()
{
    const QList<RecoveryEntry> entries = m_store.claimOrphans();
    if (entries.isEmpty())
        return;
    QList<RecoveryEntry> usable;
    QStringList damaged;
    for (const RecoveryEntry& e : entries) {
        if (e.damaged())
            damaged
                << QStringLiteral("  %1\n    %2").arg(QDir::toNativeSeparators(e.path), e.problem);
        else
            usable << e;
    }
    const QString damagedText =
        damaged.isEmpty()
            ? QString()
            : QStringLiteral("次の復元ファイルは読めません。削除せずに残してあります。\n") +
                  damaged.join(u'\n');
    if (usable.isEmpty()) {
        showMessage(m_form, damagedText, QMessageBox::Ok, QMessageBox::Warning, kCaption);
        m_store.releaseOrphans();
        return;
    }
    QStringList names;
    for (const RecoveryEntry& e : usable)
        names << QStringLiteral("  ") + entryName(e);
    QString text = QStringLiteral("前回、保存されていない変更が残ったまま終了しました。\n"
                                  "次の文書を復元しますか？\n") +
                   names.join(u'\n') +
                   QStringLiteral("\n\nはい : 変更した状態のページとして開きます "
                                  "(ファイルには書き込みません)\n"
                                  "いいえ : 今回は開かず、次の起動時にもう一度確認します\n"
                                  "破棄 : 復元ファイルを削除します");
    if (!damagedText.isEmpty())
        text += QStringLiteral("\n\n") + damagedText;
    const auto answer =
        showMessage(m_form, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard,
                    QMessageBox::Question, kCaption);
    if (answer == QMessageBox::Yes) {
        QStringList failed;
        for (const RecoveryEntry& e : usable)
            if (!restore(e))
                failed << QStringLiteral("  ") + QDir::toNativeSeparators(e.path);
        if (!failed.isEmpty())
            showMessage(m_form,
                        QStringLiteral("次の復元ファイルを開けませんでした。"
                                       "削除せずに残してあります。\n") +
                            failed.join(u'\n'),
                        QMessageBox::Ok, QMessageBox::Warning, kCaption);
    } else if (answer == QMessageBox::Discard) {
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
    const RecoveryHeader& h = read.header;
    TZunEdit* edit = nullptr;
    // Over the file as it is now, so that undo goes back to it and a save writes it in
    // place; a file that is gone (or was never saved) gives a page with the name alone.
    if (!h.fileName.isEmpty() && notOpenableReason(h.fileName).isEmpty() &&
        m_form->procOpenTextPage(h.fileName)) {
        edit = m_form->currentPage()->mainEdit();
    } else {
        edit = m_form->procNewFile();
        if (edit && !h.fileName.isEmpty()) {
            edit->doc().adoptRecovered(h.fileName);
            TZunPageControl* pages = m_form->editPages();
            pages->setTabText(pages->currentIndex(), QFileInfo(h.fileName).fileName());
            m_form->prepareEditorForFile(edit);
        }
    }
    if (!edit)
        return false;
    edit->doc().setEncoding(h.encodingName);
    edit->doc().setLineEnding(h.lineEndingName);
    edit->applyLineEnding();
    {
        const bool readOnly = edit->isReadOnly();
        edit->QsciScintilla::setReadOnly(false);
        // The recovered text gets the display rows a load would give it. An undo can bring
        // back the rows of the file's load: they stay known as such, unless the recovered
        // text has CRs of its own; then the undo history goes.
        qsizetype rows = 0;
        QByteArray shown = read.text;
        bool dropUndo = false;
        if (canHoldSoftBreaks(read.text)) {
            if (wantsSoftBreaks(read.text))
                shown = insertSoftBreaks(read.text, {}, &rows);
            rows = qMax(rows, edit->doc().softBreakRows());
        } else {
            dropUndo = edit->doc().softBreakRows() > 0;
        }
        edit->doc().setSoftBreakRows(rows);
        {
            TZunEdit::UndoStep step(edit);
            edit->SendScintilla(Sci::SCI_SETTARGETSTART, 0L);
            edit->SendScintilla(Sci::SCI_SETTARGETEND, edit->SendScintilla(Sci::SCI_GETLENGTH));
            edit->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(shown.size()),
                                shown.constData());
        }
        if (dropUndo)
            edit->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        edit->QsciScintilla::setReadOnly(readOnly);
        emit edit->softBreaksChanged(int(qMin<qsizetype>(rows, INT_MAX)));
    }
    edit->SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0L);
    edit->doc().adoptRecovered(h.fileName);
    // The file already holds this text: it becomes the page's own, and the page is not
    // written again until it changes.
    Tracked& t = track(edit);
    t.dirty = false;
    t.written = m_store.adopt(entry.path, t.id);
    m_form->procRefresh();
    m_form->procSetStatusBarString(StatusPanel::Unsaved, QStringLiteral("*"));
    return true;
}
