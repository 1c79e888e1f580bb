// Recovery files of unsaved pages: the window's side.
#include "app/ui/zunMainFormRecovery.h"

#include "app/ui/zunMainForm.h"
#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunMessage.h"

#include <QFileInfo>

#include <cstring>

using namespace Zun;

// ---- the window's hooks ------------------------------------------------------------

void TForm1Zunfor::startRecovery(const QString& root)
{
    if (root.isEmpty())
        return;
    m_recovery = new MainFormRecoveryHost(this, root);
    if (!m_recovery->keeper().open())
        return;
    // Pages reopened from the last run were built before the keeper existed.
    for (TZunEdit* e : PageControlZunEdit->findChildren<TZunEdit*>())
        m_recovery->watch(e);
    m_recovery->keeper().offerOrphans();
}

void TForm1Zunfor::watchForRecovery(TZunEdit* edit)
{
    if (m_recovery && m_recovery->keeper().isOpen())
        m_recovery->watch(edit);
}

void TForm1Zunfor::endRecovery()
{
    if (m_recovery)
        m_recovery->keeper().end();
}

RecoveryKeeper* TForm1Zunfor::recoveryKeeper() const
{
    return m_recovery ? &m_recovery->keeper() : nullptr;
}

// ---- the host ----------------------------------------------------------------------

namespace {
using Sci = QsciScintillaBase;

// The index of the document tab that holds the editor; -1 when none does.
int pageIndexOf(TZunPageControl* pages, TZunEdit* edit)
{
    for (QWidget* w = edit; w; w = w->parentWidget())
        if (const int i = pages->indexOf(w); i >= 0)
            return i;
    return -1;
}
} // namespace

MainFormRecoveryHost::MainFormRecoveryHost(TForm1Zunfor* form, const QString& root)
    : QObject(form), m_form(form), m_keeper(*this, root)
{
}

MainFormRecoveryHost::~MainFormRecoveryHost() = default;

void MainFormRecoveryHost::watch(TZunEdit* edit)
{
    // The editor is tuned to the notices sent before a change (zunEditTuning.h): they
    // give the position and the length to remove or to insert, undo and redo included;
    // the Qt signal leaves out the bytes to insert, which are read once they are in. The
    // panes of a divided page share one text and each hears every change: one of them
    // speaks for the document.
    connect(edit, &QsciScintillaBase::SCN_MODIFIED, this,
            [this, edit](int position, int type, const char*, int length, int, int, int, int, int,
                         int) {
                if (!(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
                    return;
                QPointer<TZunEdit>& speaker = m_journalEditor[&edit->doc()];
                if (speaker.isNull() || &speaker->doc() != &edit->doc())
                    speaker = edit;
                if (speaker != edit)
                    return;
                // The insertion announced before this change is complete now.
                flushEdits();
                // A load fills the editor without undo: its text is the base, not an edit.
                if (edit->SendScintilla(Sci::SCI_GETUNDOCOLLECTION) == 0)
                    return;
                if (type & Sci::SC_MOD_BEFOREINSERT) {
                    if (m_pendingInserts.isEmpty())
                        QMetaObject::invokeMethod(
                            this, [this] { flushEdits(); }, Qt::QueuedConnection);
                    m_pendingInserts.append({edit, position, length, edit->doc().isSaved()});
                    return;
                }
                JournalEdit e;
                e.position = position;
                e.removed = length;
                m_keeper.noteEdit(edit->docHandle(), e, edit->doc().isSaved());
            });
    connect(edit, &QsciScintilla::textChanged, this, [this, edit] {
        m_lastEditor.insert(&edit->doc(), edit);
        // The keeper hears the edit before the change: an edit of the loaded text puts the
        // journal on the file, and a copy of the whole text is prepared only without one.
        flushEdits();
        m_keeper.noteChange(edit->docHandle());
    });
    // A save sets the save point first and marks the document saved after: look once
    // the save is over.
    connect(edit, &QsciScintilla::modificationChanged, this, [this, edit](bool modified) {
        if (!modified)
            QMetaObject::invokeMethod(
                &m_keeper, [this, doc = edit->docHandle()] { m_keeper.noteSaved(doc); },
                Qt::QueuedConnection);
    });
    // Queued: while a widget's destroyed() is emitted, its guards still point at it and it
    // is no editor any more; once the destruction is over they are null.
    connect(
        edit, &QObject::destroyed, this,
        [this] {
            m_lastEditor.removeIf([](const auto& it) { return it.value().isNull(); });
            m_journalEditor.removeIf([](const auto& it) { return it.value().isNull(); });
            m_keeper.noteDocumentsGone();
        },
        Qt::QueuedConnection);
}

void MainFormRecoveryHost::flushEdits()
{
    const QList<PendingInsert> pending = std::exchange(m_pendingInserts, {});
    for (const PendingInsert& p : pending) {
        if (!p.edit)
            continue;
        JournalEdit e;
        e.position = p.position;
        e.inserted = QByteArray(
            reinterpret_cast<const char*>(p.edit->SendScintilla(
                Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(p.position), p.length)),
            p.length);
        m_keeper.noteEdit(p.edit->docHandle(), e, p.wasSaved);
    }
}

TZunEdit* MainFormRecoveryHost::editorOf(const Document& doc) const
{
    if (const auto it = m_lastEditor.constFind(&doc); it != m_lastEditor.cend())
        if (TZunEdit* e = it.value(); e && &e->doc() == &doc)
            return e;
    for (TZunEdit* e : m_form->editPages()->findChildren<TZunEdit*>())
        if (&e->doc() == &doc)
            return e;
    return nullptr;
}

qsizetype MainFormRecoveryHost::textLength(const Document& doc)
{
    TZunEdit* edit = editorOf(doc);
    return edit ? qsizetype(edit->SendScintilla(Sci::SCI_GETLENGTH)) : -1;
}

bool MainFormRecoveryHost::copyText(const Document& doc, QByteArray& out)
{
    TZunEdit* edit = editorOf(doc);
    if (!edit)
        return false;
    // Scintilla keeps the text in two runs around its gap; asking for each run leaves the
    // gap where it is (asking for the whole text would move it, a copy of its own).
    const long length = edit->SendScintilla(Sci::SCI_GETLENGTH);
    const long gap = qBound(0L, edit->SendScintilla(Sci::SCI_GETGAPPOSITION), length);
    out.resize(length);
    char* to = out.data();
    if (gap > 0)
        std::memcpy(
            to,
            reinterpret_cast<const char*>(edit->SendScintilla(Sci::SCI_GETRANGEPOINTER, 0UL, gap)),
            size_t(gap));
    if (length > gap)
        std::memcpy(to + gap,
                    reinterpret_cast<const char*>(edit->SendScintilla(
                        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(gap), length - gap)),
                    size_t(length - gap));
    return true;
}

QString MainFormRecoveryHost::caption(const Document& doc)
{
    TZunEdit* edit = editorOf(doc);
    const int i = edit ? pageIndexOf(m_form->editPages(), edit) : -1;
    return i >= 0 ? m_form->editPages()->tabText(i) : QString();
}

void MainFormRecoveryHost::showStatus(const QString& text)
{
    m_form->procSetStatusBarString(StatusPanel::Message, text);
}

void MainFormRecoveryHost::warn(const QString& text)
{
    showMessage(m_form, text, QMessageBox::Ok, QMessageBox::Warning, recoveryCaption());
}

void MainFormRecoveryHost::warnLater(const QString& text)
{
    // Queued to the window: the keeper and this host may be gone when it runs.
    QMetaObject::invokeMethod(
        m_form,
        [form = m_form, text] {
            showMessage(form, text, QMessageBox::Ok, QMessageBox::Warning, recoveryCaption());
        },
        Qt::QueuedConnection);
}

OrphanAnswer MainFormRecoveryHost::askAboutOrphans(const QString& text)
{
    switch (showMessage(m_form, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard,
                        QMessageBox::Question, recoveryCaption())) {
    case QMessageBox::Yes:
        return OrphanAnswer::Restore;
    case QMessageBox::Discard:
        return OrphanAnswer::Discard;
    default:
        return OrphanAnswer::Keep;
    }
}

std::shared_ptr<Document> MainFormRecoveryHost::openFilePage(const QString& fileName)
{
    if (!m_form->procOpenTextPage(fileName) || !m_form->currentPage())
        return nullptr;
    return m_form->currentPage()->sharedDocument();
}

std::shared_ptr<Document> MainFormRecoveryHost::openNewPage()
{
    TZunEdit* edit = m_form->procNewFile();
    return edit ? edit->docHandle().lock() : nullptr;
}

void MainFormRecoveryHost::fileNameChanged(const Document& doc)
{
    TZunEdit* edit = editorOf(doc);
    if (!edit)
        return;
    TZunPageControl* pages = m_form->editPages();
    if (const int i = pageIndexOf(pages, edit); i >= 0)
        pages->setTabText(i, QFileInfo(doc.fileName()).fileName());
    m_form->prepareEditorForFile(edit);
}

void MainFormRecoveryHost::putRecoveredText(const Document& doc, const QByteArray& text)
{
    if (TZunEdit* edit = editorOf(doc))
        edit->putRecoveredText(text);
}

void MainFormRecoveryHost::restored(const Document&)
{
    m_form->procRefresh();
    m_form->procSetStatusBarString(StatusPanel::Unsaved, QStringLiteral("*"));
}
