#pragma once
// The file state of one text document: what file it came from, in which encoding and
// line ending it is written back, whether it is saved, read-only, and what the decoder
// could not read. Both panes of a divided page hold the same Document, so a conversion,
// a save or a reload made from either pane is seen by both; every file operation goes
// through here. The text itself lives in the editor component and crosses as UTF-8.
#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"

#include <QByteArray>
#include <QString>

#include <climits>

namespace Zun {

// Scintilla keeps positions in 32-bit integers unless a document is created with its
// large-document option, which the shared documents of divided panes cannot ask for:
// a text beyond this many UTF-8 bytes is refused rather than corrupted.
inline constexpr qint64 kMaxEditorTextBytes = qint64(INT_MAX) - 1;

enum class LoadError {
    None,
    NotRegular, // a folder, pipe, socket or device: refused before a byte is read
    TooLarge,   // more than the editor can hold; the binary page can show it
    Unreadable, // the system refused the read
    Encoding,   // the encoding cannot be converted
};

struct LoadOutcome {
    LoadError error = LoadError::None;
    QByteArray text; // UTF-8, on success
    QString message; // on failure: the path and the reason, in the user's language
    bool ok() const { return error == LoadError::None; }
};

// Why a write would change what was read: the decoder met bytes it could not read, or
// line breaks other than the document's line ending (every break is written as it).
struct LossyLoad {
    qsizetype invalidBytes = 0;
    qsizetype firstInvalidLine = 0; // 1-based
    bool mixedLineEndings = false;
    bool any() const { return invalidBytes > 0 || mixedLineEndings; }
};

// Refuses what is not a regular file (after following links) before anything reads it.
// Empty when path may be opened; otherwise the message to show.
QString notOpenableReason(const QString& path);

class Document {
public:
    // ---- state ----
    QString fileName;        // absolute path; empty for an untitled document
    QString encodingName = QString::fromLatin1(NewDocumentEncodingName); // "UTF8", "CP932", ...
    QString lineEndingName = QString::fromLatin1(NewDocumentLineEndingName);
    bool readOnly = false;
    // "読み取り専用" when the file was loaded read-only; the editor's read-only toggle
    // leaves it as it is, a save under a new name clears it.
    QString readOnlyText;
    // False for a new document until its first save, and after any change; the editor's
    // own modified flag is the other half of "saved".
    bool isSaved = true;
    qint64 fileStamp = 0; // last modification time of the file as loaded or written; -1: none
    LossyLoad lossy;      // what the last load could not read exactly
    // The project item the document belongs to: its number ties bookmarks to the item
    // in the project's bookmark file; projectName is "プロジェクト" while unknown.
    qint32 projectItemNo = 0;
    QString projectBookmarkFile;
    QString projectName;
    // Display breaks the editor put into lines too long to show whole (softbreaks.h);
    // 0 when the text has none. Every view of the document shows the same rows.
    qsizetype softBreakRows = 0;

    // Reads and decodes path. On success the state describes the file (saved, its stamp,
    // read-only when the user may not write it or it is hidden) and the text is returned;
    // on failure nothing changes. maxTextBytes is a seam for tests.
    LoadOutcome load(const QString& path, const QString& locale = QString(),
                     qint64 maxTextBytes = kMaxEditorTextBytes);
    // The same, decoded from the named encoding (any of ReopenEncodingChoices) instead of
    // the guess: the way out of a wrong guess.
    LoadOutcome loadAs(const QString& path, const QString& encoding,
                       qint64 maxTextBytes = kMaxEditorTextBytes);

    // File bytes of the editor's text in the given (or the document's) encoding and line
    // ending.
    EncodeResult encode(const QByteArray& utf8Text, const QString& lineEnding,
                        const QString& encoding,
                        UnmappablePolicy policy = UnmappablePolicy::Report) const;

    // Writes bytes over path, atomically. On success the document is saved under that name
    // with the new stamp, and what the last load could not read is gone from the file.
    WriteResult write(const QString& path, const QByteArray& bytes);

    // The encoding and line ending take effect for the next write.
    void setEncoding(const QString& shortOrRecordedName);
    void setLineEnding(const QString& name);

    // Modification time of the file now, -1 when it is gone.
    qint64 stampOnDisk() const;
    void recordStamp() { fileStamp = stampOnDisk(); }
    // The file changed on disk since it was loaded or written.
    bool changedOnDisk() const;

private:
    // Guesses in locale when encoding is empty.
    LoadOutcome read(const QString& path, const QString& locale, const QString& encoding,
                     qint64 maxTextBytes);
};

} // namespace Zun
