#pragma once
// Reading a text document's file into its editor and writing it back, in the file's own
// encoding and line ending; the two conversion commands; the outside-change check.
// Nothing is written before the whole new content is ready, and nothing is lost without
// asking: a character the target encoding cannot hold stops the write with a question.
#include "documents/core/document.h"

#include <QString>

class QWidget;
class TZunEdit;

namespace Zun {

struct LoadResult {
    bool ok = false;
    LoadError error = LoadError::None;
    QString message; // the path and why the file could not be read
};

// Reads path into the editor's document: guesses the encoding, decodes to UTF-8, records
// the line ending, the read-only state and the file stamp. The editor's text is replaced
// only when the whole file was read. The document is left saved and unmodified.
LoadResult procLoadFile(TZunEdit* edit, const QString& path, const QString& locale = QString(),
                        qint64 maxTextBytes = kMaxEditorTextBytes);

// Reads the document's file again decoded from the named encoding (any of
// ReopenEncodingChoices), keeping caret and top line. Unsaved edits are gone: ask first.
LoadResult procReloadFileAs(TZunEdit* edit, const QString& encoding);

enum class SaveOutcome {
    Saved,
    Declined, // the user chose not to write a lossy file; nothing was written
    Failed,   // the write failed; the old file is intact and the user was told
};

// Writes the editor's text to path in the document's encoding and line ending.
SaveOutcome procSaveFile(TZunEdit* edit, const QString& path, QWidget* parent);
// Rewrites the file in another encoding (a short name of the encoding table).
SaveOutcome procChangeEncoding(TZunEdit* edit, const QString& target, QWidget* parent);
// Rewrites the file with another line ending ("CR", "LF", "CRLF").
SaveOutcome procChangeLineEnding(TZunEdit* edit, const QString& name, QWidget* parent);

// Reloads the file, keeping caret and top line, when it changed on disk since it was
// last loaded or written. Returns true when it reloaded.
bool procCheckFileStamp(TZunEdit* edit);

// The editor's whole text as UTF-8 bytes.
QByteArray editorText(TZunEdit* edit);
// The text the file holds: the editor's without its display breaks (softbreaks.h).
QByteArray documentText(TZunEdit* edit);

} // namespace Zun
