#pragma once
// What the recovery keeper needs of the rest of the program. The recovery room never sees
// an editor or a window: the main window hands the keeper an implementation of this, and
// a document is known to both by its Document.
#include <QByteArray>
#include <QString>

#include <memory>

namespace Zun {

class Document;

// Boxes about recovery files bear this caption.
inline QString recoveryCaption()
{
    return QStringLiteral("復元");
}

// The answer to the question about what a crash left behind.
enum class OrphanAnswer {
    Restore, // shown again as changed pages
    Keep,    // asked again at the next start
    Discard, // the recovery files are deleted
};

class RecoveryHost {
public:
    virtual ~RecoveryHost() = default;

    // ---- the text of a document, as the editor that shows it holds it ----
    // Its length in bytes; -1 when no editor shows the document.
    virtual qsizetype textLength(const Document& doc) = 0;
    // The text (UTF-8, with the display breaks of long lines) copied into `out`, which is
    // resized to it: its capacity is used, so a buffer prepared in advance costs the
    // copy no fresh pages. False when no editor shows the document.
    virtual bool copyText(const Document& doc, QByteArray& out) = 0;
    // Edits the host has seen but not told yet (an insertion is told once its bytes are
    // in the text) are told now: the keeper is about to write.
    virtual void flushEdits() {}
    // The caption of the document's page (an untitled page's name).
    virtual QString caption(const Document& doc) = 0;

    // ---- telling the user ----
    virtual void showStatus(const QString& text) = 0;
    // A warning box with OK, shown now.
    virtual void warn(const QString& text) = 0;
    // The same box, opened later from the host's own event loop: its nested loop may end
    // the caller, so nothing of the caller may be on the stack when it runs.
    virtual void warnLater(const QString& text) = 0;
    // The question about what a crash left behind; the text lists it.
    virtual OrphanAnswer askAboutOrphans(const QString& text) = 0;

    // ---- showing recovered text ----
    // A page over the file as it is on disk; null when it could not be opened (the host
    // has said why).
    virtual std::shared_ptr<Document> openFilePage(const QString& fileName) = 0;
    // A new untitled page; null when none could be made.
    virtual std::shared_ptr<Document> openNewPage() = 0;
    // The document was given a file name: its page caption and highlighting follow it.
    virtual void fileNameChanged(const Document& doc) = 0;
    // The document's whole text replaced by `text` (UTF-8, without display breaks) as one
    // step that undo takes back, written with the document's line ending from now on.
    virtual void putRecoveredText(const Document& doc, const QByteArray& text) = 0;
    // A restored document is complete: its page shows its unsaved state.
    virtual void restored(const Document& doc) = 0;
};

} // namespace Zun
