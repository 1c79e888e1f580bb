#pragma once
// The file state of one text document: what file it came from, in which encoding and
// line ending it is written back, whether it is saved, read-only, and what the decoder
// could not read. Both panes of a divided page hold the same Document, so a conversion,
// a save or a reload made from either pane is seen by both; every file operation goes
// through here. The text itself lives in the editor component and crosses as UTF-8.
#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"
#include "documents/core/rowmap.h"
#include "documents/core/textpieces.h"

#include <QByteArray>
#include <QString>

#include <climits>
#include <memory>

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

// How a load hands out the text: whole, or as pieces read again from the file when the
// text is the file's own bytes (text is then empty), for a caller that copies it elsewhere.
// PiecesAsRead reads the file only once, in pieces, assuming it is plain UTF-8 that the
// editor shows as it is (textpieces.h): the line ending, its mix and the digest are
// known after the last piece (piecesRead), and pieces that fail ask for a load the
// careful way (Pieces). A file that is empty or not regular comes as with Pieces.
enum class TextDelivery { Whole, Pieces, PiecesAsRead };

// The file as the last load read it: enough to tell later whether the file still holds
// the same bytes. Only valid while the document's text came from that read.
struct LoadedFile {
    qint64 size = -1;
    qint64 stamp = -1;
    quint64 hash = 0;
    QString encodingName; // the encoding the bytes were decoded from
    bool valid() const { return size >= 0; }
};

struct LoadOutcome {
    LoadError error = LoadError::None;
    QByteArray text;                    // UTF-8, on success
    std::shared_ptr<TextPieces> pieces; // instead of text, when asked for and possible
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
    // Absolute path; empty for an untitled document.
    const QString& fileName() const { return m_fileName; }
    const QString& encodingName() const { return m_encodingName; } // "UTF8", "CP932", ...
    const QString& lineEndingName() const { return m_lineEndingName; }
    bool readOnly() const { return m_readOnly; }
    // "読み取り専用" when the file was loaded read-only; the editor's read-only toggle
    // leaves it as it is, a save under a new name clears it.
    const QString& readOnlyText() const { return m_readOnlyText; }
    // The one answer to "is it saved?": false for a new document until its first save,
    // and from the first change after a load or save (an undo back to the saved text
    // included) until the next one. The editor reports its changes through markUnsaved.
    bool isSaved() const { return m_saved; }
    // Last modification time of the file as loaded or written; -1: none.
    qint64 fileStamp() const { return m_fileStamp; }
    // What the last load could not read exactly.
    const LossyLoad& lossy() const { return m_lossy; }
    // The project item the document belongs to: its number ties bookmarks to the item
    // in the project's bookmark file; projectName is "プロジェクト" while unknown.
    qint32 projectItemNo() const { return m_projectItemNo; }
    const QString& projectBookmarkFile() const { return m_projectBookmarkFile; }
    const QString& projectName() const { return m_projectName; }
    // Display breaks the editor put into lines too long to show whole (softbreaks.h);
    // 0 when the text has none. Every view of the document shows the same rows.
    qsizetype softBreakRows() const { return m_softBreakRows; }
    // The file's lines over those rows; the editor keeps it up to date while the text has
    // display breaks.
    RowMap& rowMap() { return m_rowMap; }
    // The file the text was last loaded from, until a write, a rename or a recovered text
    // makes the file and the text part ways (invalid then).
    const LoadedFile& loadedFile() const { return m_loaded; }

    // ---- file operations ----
    // Reads and decodes path. On success the state describes the file (saved, its stamp,
    // read-only when the user may not write it or it is hidden) and the text is returned;
    // on failure nothing changes. maxTextBytes is a seam for tests.
    LoadOutcome load(const QString& path, const QString& locale = QString(),
                     qint64 maxTextBytes = kMaxEditorTextBytes,
                     TextDelivery delivery = TextDelivery::Whole);
    // After pieces read as they come were all read into the editor: what the load
    // learned from them (line ending, mixed breaks, the file's digest).
    void piecesRead(const TextPieces& pieces);
    // The editor holds the file's text otherwise than a load of it gives (rows cut another
    // way): what the load recorded of the file no longer stands for the text.
    void forgetLoadedFile() { m_loaded = LoadedFile{}; }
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

    // The file at path was opened as bytes rather than text (a binary page): the document
    // stands for it, saved, with its stamp, read-only as after load(); encoding and line
    // ending stay, and nothing was lost in decoding.
    void openedAsBytes(const QString& path);
    // path now holds the whole content, written by a writer of its own (the byte store's):
    // the document is saved under that name with the new stamp, and what the last load
    // could not read is gone from the file.
    void markWritten(const QString& path);
    // After a write of `bytes` to the document's file: when they are the text as it stands
    // and decode to it unchanged (UTF-8 without a mark), the file holds the text as a load
    // would give it, and a recovery journal may stand on it as on a loaded file.
    void noteWrittenText(QByteArrayView bytes, QByteArrayView text);

    // The encoding and line ending take effect for the next write.
    void setEncoding(const QString& shortOrRecordedName);
    void setLineEnding(const QString& name);

    // Modification time of the file now, -1 when it is gone.
    qint64 stampOnDisk() const;
    void recordStamp() { m_fileStamp = stampOnDisk(); }
    // The file changed on disk since it was loaded or written.
    bool changedOnDisk() const;

    // ---- what happens to it ----
    // The text changed, or the document is new and has never been written.
    void markUnsaved() { m_saved = false; }
    // The editor's text is what the file holds (a write through write() marks it itself).
    void markSaved() { m_saved = true; }
    // The document stands for path (made absolute) from now on; nothing is read or
    // written, and no stamp says when the file was seen.
    void renameTo(const QString& path);
    // The text came back from a recovery file: it belongs to fileName (empty: it was
    // untitled) and is not saved. Unless the document was loaded from that very file, no
    // stamp says when the file was read, so no outside change is reported until the next
    // load or write.
    void adoptRecovered(const QString& fileName);
    // The read-only state of the editor's toggle; the status text stays as loaded.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Saved under a new name: whatever made the old file read-only is not this one's.
    void dropReadOnlyMark() { m_readOnlyText.clear(); }
    // The document belongs to item itemNo of a project whose bookmarks are kept in
    // bookmarkFile; projectName empty keeps the name it has.
    void linkToProject(qint32 itemNo, const QString& bookmarkFile,
                       const QString& projectName = QString());
    // Belongs to no project item any more; the project's name stays for the captions.
    void unlinkProjectItem() { m_projectItemNo = 0; }
    void setProjectName(const QString& name) { m_projectName = name; }
    void setProjectBookmarkFile(const QString& file) { m_projectBookmarkFile = file; }
    // The editor cut long lines into this many display rows in all (0: none).
    void setSoftBreakRows(qsizetype rows) { m_softBreakRows = rows; }

private:
    // Guesses in locale when encoding is empty.
    LoadOutcome read(const QString& path, const QString& locale, const QString& encoding,
                     qint64 maxTextBytes, TextDelivery delivery = TextDelivery::Whole);

    QString m_fileName;
    QString m_encodingName = QString::fromLatin1(NewDocumentEncodingName);
    QString m_lineEndingName = QString::fromLatin1(NewDocumentLineEndingName);
    bool m_readOnly = false;
    QString m_readOnlyText;
    bool m_saved = true;
    qint64 m_fileStamp = 0;
    LossyLoad m_lossy;
    qint32 m_projectItemNo = 0;
    QString m_projectBookmarkFile;
    QString m_projectName;
    qsizetype m_softBreakRows = 0;
    RowMap m_rowMap;
    LoadedFile m_loaded;
};

} // namespace Zun
