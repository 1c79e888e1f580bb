/*
 * Moves text between a TZunEdit and its file. Loading reads the whole file, decodes it and puts
 * the text and its file properties into the editor. Saving, changing the encoding and changing the
 * line ending all encode the editor's bytes, ask the user when a character cannot be represented,
 * write the file atomically and mark the editor saved. After every load or save the file's
 * modification time is recorded in milliseconds. procCheckFileStamp compares it with the file's
 * current time to reload outside changes, keeping the cursor and the scroll position.
 */
#include "documents/ui/zunDocumentIo.h"

#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"
#include "editor/ui/zunEditPage.h"
#include "platform/fileattributes.h"
#include "tools/ui/zunMessage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Zun {

namespace {

using Sci = QsciScintillaBase;

// The editor replaces its text without an undo record, its change marks and its styling.
void setEditorText(TZunEdit* edit, const QByteArray& text)
{
    edit->loadUtf8(text);
    // Setting the save point right after loading makes the editor treat the new text as
    // unmodified.
    edit->SendScintilla(Sci::SCI_SETSAVEPOINT);
}

void setEolModeFor(TZunEdit* edit, const QString& lineEnding)
{
    // Everything other than LF and CR, including CRLF, NONE and unknown names, selects Windows
    // line endings.
    if (lineEnding == QLatin1String("LF"))
        edit->setEolMode(QsciScintilla::EolUnix);
    else if (lineEnding == QLatin1String("CR"))
        edit->setEolMode(QsciScintilla::EolMac);
    else
        edit->setEolMode(QsciScintilla::EolWindows);
}

qint64 stampOf(const QString& path)
{
    const QFileInfo fi(path);
    // Returns -1 for a missing file, which procCheckFileStamp treats as having no stamp.
    return fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1;
}

// Encodes the editor's text for its file. When a character cannot be written in the
// target encoding the user decides: write the converter's replacement, or write nothing.
std::optional<QByteArray> encodeForWrite(TZunEdit* edit, const QString& lineEnding,
                                         const QString& encoding, QWidget* parent)
{
    const QByteArray text = editorText(edit);
    // The first pass stops at the first character that cannot be represented, so the user can be
    // asked about it.
    EncodeResult r = encodeText(text, lineEnding, encoding, UnmappablePolicy::Report);
    if (r.ok)
        return r.bytes;
    // A negative offset means the failure names no character, so the message is shown and nothing
    // is written.
    if (r.unmappable.offset < 0) {
        showMessage(parent, QStringLiteral("文字コードを変換できませんでした : %1\n%2")
                                .arg(encoding, r.message),
                    QMessageBox::Ok, QMessageBox::Warning);
        return std::nullopt;
    }
    const char32_t ch = r.unmappable.character;
    // Builds a one-character string from the code point, which becomes a surrogate pair for
    // characters above U+FFFF.
    const QString shown = QString::fromUcs4(&ch, 1);
    // The code point is shown in uppercase hex padded to four digits: 0xE9 becomes 00E9, and
    // 0x1F600 stays 1F600.
    const auto answer = showMessage(
        parent,
        QStringLiteral("文字コード %1 では表せない文字があります。\n"
                       "%2 行目 : 「%3」 (U+%4)\n"
                       "表せない文字を置き換えて保存しますか？")
            .arg(encodingNameFor(encoding))
            .arg(r.unmappable.line)
            .arg(shown)
            .arg(QString::number(uint(ch), 16).toUpper().rightJustified(4, QLatin1Char('0'))),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
        QStringLiteral("文字コード変換 : ") + encodingNameFor(encoding));
    if (answer != QMessageBox::Yes)
        return std::nullopt;
    // A second failure, even with replacement, writes nothing and shows no further message.
    r = encodeText(text, lineEnding, encoding, UnmappablePolicy::Replace);
    if (!r.ok)
        return std::nullopt;
    return r.bytes;
}

bool writeOrTell(const QString& path, const QByteArray& bytes, QWidget* parent)
{
    const WriteResult w = writeFileAtomically(path, bytes);
    if (!w.ok)
        showMessage(parent,
                    QStringLiteral("ファイルを保存できませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(path), w.message),
                    QMessageBox::Ok, QMessageBox::Warning,
                    QStringLiteral("ファイル保存 : ") + QFileInfo(path).fileName());
    return w.ok;
}

void markSaved(TZunEdit* edit)
{
    // The stamp is taken last, after the write, so the editor's own save is never mistaken for an
    // outside change.
    edit->markChangedLinesSaved();
    edit->IsSaved = true;
    edit->setModified(false);
    procRecordFileStamp(edit);
}

} // namespace

QByteArray editorText(TZunEdit* edit)
{
    // SCI_GETLENGTH counts bytes of the editor's UTF-8 text, not characters.
    const long len = edit->SendScintilla(Sci::SCI_GETLENGTH);
    // The gap buffer is closed by this call, so the pointer covers the whole text; it
    // stays valid until the next change, and the text is copied before that.
    const char* p = reinterpret_cast<const char*>(
        edit->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray(p, len);
}

LoadResult procLoadFile(TZunEdit* edit, const QString& path, const QString& locale)
{
    LoadResult result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.message = f.errorString();
        return result;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        result.message = f.errorString();
        return result;
    }
    f.close();
    // Recorded now because the bytes are moved into the decoder on the next line.
    const bool empty = bytes.isEmpty();
    DecodeResult decoded =
        decodeFileBytes(std::move(bytes), locale.isEmpty() ? processLocale() : locale);
    if (!decoded.ok) {
        result.message = decoded.message;
        return result;
    }
    edit->FileName = QFileInfo(path).absoluteFilePath();
    // An empty file leaves EncodingName as it was, since it has no bytes to tell the encoding.
    if (!empty)
        edit->EncodingName = encodingNameFor(decoded.encoding);
    edit->LineEndingName = decoded.lineEnding;
    setEolModeFor(edit, decoded.lineEnding);
    setEditorText(edit, decoded.text);
    // Releases the decoded copy once the editor holds the text, so the two are not kept side by
    // side.
    decoded.text.clear();
    // Hidden files are opened read-only as well.
    const bool readOnly = fileIsReadOnly(path) || fileIsHidden(path);
    edit->setReadOnly(readOnly);
    edit->ReadOnlyText = readOnly ? QString::fromUtf8(ReadOnlyStatusText) : QString();
    edit->IsSaved = true;
    edit->setModified(false);
    procRecordFileStamp(edit);
    result.ok = true;
    return result;
}

SaveOutcome procSaveFile(TZunEdit* edit, const QString& path, QWidget* parent)
{
    // The file is written in its current encoding and line ending.
    const auto bytes = encodeForWrite(edit, edit->LineEndingName, edit->EncodingName, parent);
    if (!bytes)
        return SaveOutcome::Declined;
    const QString target = QFileInfo(path).absoluteFilePath();
    if (!writeOrTell(target, *bytes, parent))
        return SaveOutcome::Failed;
    // FileName changes only after a successful write, so a failed save to a new path keeps the old
    // name.
    edit->FileName = target;
    markSaved(edit);
    return SaveOutcome::Saved;
}

SaveOutcome procChangeEncoding(TZunEdit* edit, const QString& target, QWidget* parent)
{
    // An untitled editor writes nothing; only its encoding name changes.
    if (!edit->FileName.isEmpty()) {
        const auto bytes = encodeForWrite(edit, edit->LineEndingName, target, parent);
        if (!bytes)
            return SaveOutcome::Declined;
        if (!writeOrTell(edit->FileName, *bytes, parent))
            return SaveOutcome::Failed;
        markSaved(edit);
    }
    edit->EncodingName = encodingNameFor(target);
    return SaveOutcome::Saved;
}

SaveOutcome procChangeLineEnding(TZunEdit* edit, const QString& name, QWidget* parent)
{
    if (!edit->FileName.isEmpty()) {
        const auto bytes = encodeForWrite(edit, name, edit->EncodingName, parent);
        if (!bytes)
            return SaveOutcome::Declined;
        if (!writeOrTell(edit->FileName, *bytes, parent))
            return SaveOutcome::Failed;
    }
    // Stored in uppercase, so that "lf" becomes "LF" and matches the names setEolModeFor compares
    // against.
    edit->LineEndingName = name.toUpper();
    setEolModeFor(edit, edit->LineEndingName);
    // The text in the editor follows, so that what is shown is what was written.
    const bool readOnly = edit->isReadOnly();
    // Read-only is lifted only for the conversion, so that even a read-only editor's text matches
    // what was written; the previous state is then restored.
    edit->setReadOnly(false);
    edit->convertEols(edit->eolMode());
    edit->setReadOnly(readOnly);
    // Marked saved after the conversion, so that the converted line endings do not count as
    // unsaved edits.
    if (!edit->FileName.isEmpty())
        markSaved(edit);
    return SaveOutcome::Saved;
}

void procRecordFileStamp(TZunEdit* edit) { edit->FileStamp = stampOf(edit->FileName); }

bool procCheckFileStamp(TZunEdit* edit)
{
    if (edit->FileName.isEmpty() || edit->FileStamp < 0)
        return false;
    const qint64 now = stampOf(edit->FileName);
    // If the file is gone (-1) or its stamp is unchanged, nothing is reloaded.
    if (now < 0 || now == edit->FileStamp)
        return false;
    // Unsaved edits are never thrown away without asking.
    if (!edit->IsSaved || edit->isModified()) {
        const auto answer = showMessage(
            edit,
            QStringLiteral("%1\nは他のプログラムで変更されました。\n"
                           "再読み込みしますか？ (編集中の内容は失われます)")
                .arg(QDir::toNativeSeparators(edit->FileName)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
            QStringLiteral("再読み込み : ") + QFileInfo(edit->FileName).fileName());
        if (answer != QMessageBox::Yes) {
            // Storing the new stamp stops the question from repeating for the same change; a later
            // change asks again.
            edit->FileStamp = now; // asked once per outside change
            return false;
        }
    }
    // The cursor and the top line are saved first because procLoadFile replaces the whole text.
    int line = 0, index = 0;
    edit->getCursorPosition(&line, &index);
    const int top = edit->firstVisibleLine();
    // procLoadFile fails before it touches the editor, so a failed reload leaves the current text
    // and stamp in place.
    if (!procLoadFile(edit, edit->FileName).ok)
        return false;
    edit->setFirstVisibleLine(top);
    edit->setCursorPosition(line, index);
    return true;
}

} // namespace Zun
