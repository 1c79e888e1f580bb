#pragma once
// One recovery file: the unsaved text of one document and what is needed to show it again
// as it was (its file or untitled name, its encoding and line ending). The file is a line
// naming the format, a line of JSON describing the document and the text, and the JSON
// carries the text's length and digest, so a file cut short by a full disk or changed
// by hand reads as damaged rather than as a shorter text.
#include "documents/core/atomicwrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace Zun {

// Recovery files end in this; anything else in a recovery folder is not one.
inline constexpr const char* RecoveryFileSuffix = ".zrec";

struct RecoveryHeader {
    QString fileName;     // absolute path of the document's file; empty for an untitled page
    QString caption;      // the page's tab caption (the untitled name of a new page)
    QString encodingName; // as the document records it: "UTF8", "CP932", "EUC-JP", ...
    QString lineEndingName;
    QDateTime written; // when the text was taken from the editor
};

struct RecoveryRead {
    bool ok = false;
    RecoveryHeader header;
    QByteArray text; // UTF-8, as the editor held it
    QString problem; // when not ok: why the file cannot be used, in the user's language
};

// The bytes of a recovery file for text (tests build damaged files from them).
QByteArray recoveryFileBytes(const RecoveryHeader& header, QByteArrayView text);

// Writes a recovery file atomically and privately (0600): a temporary file in the same
// folder, flushed to disk, renamed over `path`, and the folder flushed, so that a power
// cut leaves the previous version or the new one. Safe on any thread.
WriteResult writeRecoveryFile(const QString& path, const RecoveryHeader& header,
                              QByteArrayView text);

// Reads and checks a recovery file; a short, altered or foreign file is not ok.
RecoveryRead readRecoveryFile(const QString& path);

} // namespace Zun
