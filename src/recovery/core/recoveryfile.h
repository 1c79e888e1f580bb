#pragma once
// One recovery file: the unsaved text of one document and what is needed to show it again
// as it was (its file or untitled name, its encoding and line ending). The file is a line
// naming the format, a line of JSON describing the document and its base, the base text
// (unless the base is the document's own file), then a journal of edits appended as the
// user types. The JSON carries the base text's length and digest, so a file cut short by
// a full disk or changed by hand reads as damaged rather than as a shorter text; each edit
// carries its own digest, so a tail torn by a kill in the middle of an append is cut at
// the last whole edit. Files of the first layout (a text and no journal) still read.
#include "documents/core/atomicwrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Zun {

// Recovery files end in this; anything else in a recovery folder is not one.
inline constexpr const char* RecoveryFileSuffix = ".zrec";

// Where the journal's edits start from.
enum class RecoveryBase {
    Text, // the text stored in the recovery file
    File, // the document's file, as it was loaded (size, stamp and digest must still match)
};

// One change of the editor's text, in its UTF-8 bytes with the display breaks of long
// lines: `removed` bytes at `position` replaced by `inserted`.
struct JournalEdit {
    qint64 position = 0;
    qint64 removed = 0;
    QByteArray inserted;
    bool operator==(const JournalEdit&) const = default;
};

struct RecoveryHeader {
    QString fileName;     // absolute path of the document's file; empty for an untitled page
    QString caption;      // the page's tab caption (the untitled name of a new page)
    QString encodingName; // as the document records it: "UTF8", "CP932", "EUC-JP", ...
    QString lineEndingName;
    QDateTime written; // when the text was taken from the editor
    RecoveryBase base = RecoveryBase::Text;
    // The base text is the editor's own, display breaks included (files of the first
    // layout hold the file's text without them).
    bool displayBreaks = false;
    // For RecoveryBase::File: the file as it was loaded.
    qint64 baseSize = -1;
    qint64 baseStamp = -1;
    quint64 baseHash = 0;
    QString baseEncodingName;
};

struct RecoveryRead {
    bool ok = false;
    RecoveryHeader header;
    QByteArray text; // UTF-8, as the editor held it (empty for a file base)
    QList<JournalEdit> edits;
    // Bytes at the end that hold no whole edit (a write cut short): left out.
    qint64 cutBytes = 0;
    QString problem; // when not ok: why the file cannot be used, in the user's language
};

// The bytes of a recovery file whose journal starts over `text` (for a file base, the
// text is not stored and should be empty); edits are appended after them.
QByteArray journalFileBytes(const RecoveryHeader& header, QByteArrayView text);
// The bytes of one edit in the journal, appended to out.
void appendJournalEdit(QByteArray& out, const JournalEdit& edit);

// Applies the edits to text in order; stops at the first one that does not fit the text
// (which a sound journal never holds) and returns how many were applied.
qsizetype replayJournal(QByteArray& text, const QList<JournalEdit>& edits);

// Appends bytes to the recovery file at path and flushes them. When the append fails,
// the file is cut back to its length before where the system lets it; either way it must
// be written whole before anything is appended again. Safe on any thread.
WriteResult appendRecoveryFile(const QString& path, QByteArrayView bytes);

// The bytes of a recovery file of the first layout, as the previous version wrote them
// (tests build damaged files from them).
QByteArray recoveryFileBytes(const RecoveryHeader& header, QByteArrayView text);

// Writes a recovery file (the journal's header and base, no edits) atomically and privately (0600):
// a temporary file in the same folder, flushed to disk, renamed over `path`, and the folder
// flushed, so that a power cut leaves the previous version or the new one. Safe on any thread.
WriteResult writeRecoveryFile(const QString& path, const RecoveryHeader& header,
                              QByteArrayView text);

// Reads and checks a recovery file; a short, altered or foreign file is not ok.
RecoveryRead readRecoveryFile(const QString& path);

} // namespace Zun
