#include "editor/ui/zunDocumentIo.h"

#include "documents/core/document.h"
#include "documents/core/encoding.h"
#include "documents/core/softbreaks.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace Zun {

namespace {

using Sci = QsciScintillaBase;

// The editor replaces its text without an undo record, its change marks and its styling.
void setEditorText(TZunEdit* edit, const QByteArray& text)
{
    edit->loadUtf8(text);
    edit->SendScintilla(Sci::SCI_SETSAVEPOINT);
}

QString codePoint(char32_t ch)
{
    return QStringLiteral("U+") + QString::number(uint(ch), 16).toUpper().rightJustified(4, u'0');
}

// Encodes the editor's text for its file. Whatever the write would change without the
// user seeing it first stops it with one question: characters the target encoding cannot
// hold, bytes the last load could not read, line breaks other than the document's. Yes
// writes "?" for what cannot be held; No writes nothing.
std::optional<QByteArray> encodeForWrite(TZunEdit* edit, const QString& lineEnding,
                                         const QString& encoding, QWidget* parent)
{
    const Document& doc = edit->doc();
    const QByteArray text = documentText(edit);
    EncodeResult r = doc.encode(text, lineEnding, encoding, UnmappablePolicy::Report);
    if (!r.ok && r.unmappable.offset < 0) {
        showMessage(
            parent,
            QStringLiteral("文字コードを変換できませんでした : %1\n%2").arg(encoding, r.message),
            QMessageBox::Ok, QMessageBox::Warning);
        return std::nullopt;
    }
    QStringList changes;
    if (doc.lossy().invalidBytes > 0)
        changes << QStringLiteral("読み込めなかった部分があります (最初は %1 行目)。"
                                  "保存すると、その部分は元のバイトに戻りません。")
                       .arg(doc.lossy().firstInvalidLine);
    if (doc.lossy().mixedLineEndings)
        changes << QStringLiteral("改行コードが混在しています。全ての改行を %1 で書き込みます。")
                       .arg(lineEnding);
    if (!r.ok) {
        const char32_t ch = r.unmappable.character;
        changes << QStringLiteral("文字コード %1 では表せない文字があります。\n"
                                  "%2 行目 : 「%3」 (%4)")
                       .arg(encodingNameFor(encoding))
                       .arg(r.unmappable.line)
                       .arg(QString::fromUcs4(&ch, 1), codePoint(ch));
    }
    if (changes.isEmpty())
        return r.bytes;
    changes << (r.ok ? QStringLiteral("このまま保存しますか？")
                     : QStringLiteral("表せない文字を「?」に置き換えて保存しますか？"));
    const auto answer = showMessage(
        parent, changes.join(u'\n'), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
        QStringLiteral("文字コード変換 : ") + encodingNameFor(encoding));
    if (answer != QMessageBox::Yes)
        return std::nullopt;
    if (r.ok)
        return r.bytes;
    r = doc.encode(text, lineEnding, encoding, UnmappablePolicy::Replace);
    if (!r.ok)
        return std::nullopt;
    return r.bytes;
}

bool writeOrTell(Document& doc, const QString& path, const QByteArray& bytes, QWidget* parent)
{
    const WriteResult w = doc.write(path, bytes);
    if (!w.ok)
        showMessage(parent,
                    QStringLiteral("ファイルを保存できませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(path), w.message),
                    QMessageBox::Ok, QMessageBox::Warning,
                    QStringLiteral("ファイル保存 : ") + QFileInfo(path).fileName());
    return w.ok;
}

// After a write: the editor's save point and change marks follow the document.
void markSaved(TZunEdit* edit)
{
    edit->markChangedLinesSaved();
    edit->setModified(false);
    edit->doc().markSaved();
}

} // namespace

QByteArray editorText(TZunEdit* edit)
{
    const long len = edit->SendScintilla(Sci::SCI_GETLENGTH);
    // The gap buffer is closed by this call, so the pointer covers the whole text; it
    // stays valid until the next change, and the text is copied before that.
    const char* p =
        reinterpret_cast<const char*>(edit->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray(p, len);
}

QByteArray documentText(TZunEdit* edit)
{
    QByteArray text = editorText(edit);
    if (edit->doc().softBreakRows() > 0)
        stripSoftBreaks(text);
    return text;
}

namespace {
// Fills the editor with what a load handed out. Pieces that fail leave the editor with
// part of the file: the caller reads it again another way, or empties the editor.
bool fill(TZunEdit* edit, LoadOutcome& loaded)
{
    edit->applyLineEnding();
    if (loaded.pieces) {
        const bool whole = edit->loadUtf8(*loaded.pieces);
        if (!whole)
            return false;
        edit->doc().piecesRead(*loaded.pieces);
        edit->applyLineEnding();
        loaded.pieces.reset();
        edit->SendScintilla(Sci::SCI_SETSAVEPOINT);
    } else {
        setEditorText(edit, loaded.text);
        loaded.text.clear();
    }
    edit->setReadOnly(edit->doc().readOnly());
    edit->setModified(false);
    return true;
}

// The editor shows what the first load that reads the whole file handed out, trying the
// ways in turn: each one after the first reads the file again because the one before met
// a text it does not take, or a file that changed while it was read. On failure the
// editor shows nothing if a fill had begun (never part of a file), else what it had.
LoadResult showLoaded(TZunEdit* edit, const std::function<LoadOutcome(TextDelivery)>& load,
                      std::initializer_list<TextDelivery> ways)
{
    LoadResult result;
    for (const TextDelivery way : ways) {
        LoadOutcome loaded = load(way);
        result.error = loaded.error;
        result.message = loaded.message;
        if (!loaded.ok())
            break;
        if (fill(edit, loaded)) {
            result.ok = true;
            return result;
        }
        // Emptied at once: the editor gives back the room of the whole file, which would
        // otherwise be held beside the next way's read and decoded copies.
        loaded.pieces.reset();
        setEditorText(edit, QByteArray());
    }
    return result;
}
} // namespace

LoadResult procLoadFile(TZunEdit* edit, const QString& path, const QString& locale,
                        qint64 maxTextBytes)
{
    return showLoaded(
        edit, [&](TextDelivery way) { return edit->doc().load(path, locale, maxTextBytes, way); },
        {TextDelivery::PiecesAsRead, TextDelivery::Pieces, TextDelivery::Whole});
}

LoadResult procReloadFileAs(TZunEdit* edit, const QString& encoding)
{
    int line = 0, index = 0;
    edit->getCursorPosition(&line, &index);
    const int top = edit->firstVisibleLine();
    const QString path = edit->doc().fileName();
    const LoadResult r =
        showLoaded(edit, [&](TextDelivery) { return edit->doc().loadAs(path, encoding); },
                   {TextDelivery::Whole});
    if (r.ok) {
        edit->setFirstVisibleLine(top);
        edit->setCursorPosition(line, index);
    }
    return r;
}

SaveOutcome procSaveFile(TZunEdit* edit, const QString& path, QWidget* parent)
{
    Document& doc = edit->doc();
    const auto bytes = encodeForWrite(edit, doc.lineEndingName(), doc.encodingName(), parent);
    if (!bytes)
        return SaveOutcome::Declined;
    if (!writeOrTell(doc, path, *bytes, parent))
        return SaveOutcome::Failed;
    markSaved(edit);
    // The file may now stand for the text in a recovery journal, as after a load: the next
    // edit of a large document then costs no copy of its text.
    const long length = edit->SendScintilla(Sci::SCI_GETLENGTH);
    const char* text =
        reinterpret_cast<const char*>(edit->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    doc.noteWrittenText(*bytes, QByteArrayView(text, length));
    return SaveOutcome::Saved;
}

SaveOutcome procChangeEncoding(TZunEdit* edit, const QString& target, QWidget* parent)
{
    Document& doc = edit->doc();
    if (!doc.fileName().isEmpty()) {
        const auto bytes = encodeForWrite(edit, doc.lineEndingName(), target, parent);
        if (!bytes)
            return SaveOutcome::Declined;
        if (!writeOrTell(doc, doc.fileName(), *bytes, parent))
            return SaveOutcome::Failed;
        markSaved(edit);
    }
    doc.setEncoding(target);
    return SaveOutcome::Saved;
}

SaveOutcome procChangeLineEnding(TZunEdit* edit, const QString& name, QWidget* parent)
{
    Document& doc = edit->doc();
    if (!doc.fileName().isEmpty()) {
        const auto bytes = encodeForWrite(edit, name, doc.encodingName(), parent);
        if (!bytes)
            return SaveOutcome::Declined;
        if (!writeOrTell(doc, doc.fileName(), *bytes, parent))
            return SaveOutcome::Failed;
    }
    doc.setLineEnding(name);
    edit->applyLineEnding();
    // The text in the editor follows, so that what is shown is what was written.
    if (doc.softBreakRows() > 0) {
        // Converting the editor's line ends would make its display breaks real ones.
        int line = 0, index = 0;
        edit->getCursorPosition(&line, &index);
        const int top = edit->firstVisibleLine();
        edit->loadUtf8(withLineBreaks(documentText(edit), edit->lineBreak().toUtf8()));
        edit->setFirstVisibleLine(top);
        edit->setCursorPosition(line, index);
    } else {
        const bool readOnly = edit->isReadOnly();
        edit->QsciScintilla::setReadOnly(false);
        edit->convertEols(edit->eolMode());
        edit->QsciScintilla::setReadOnly(readOnly);
    }
    if (!doc.fileName().isEmpty())
        markSaved(edit);
    return SaveOutcome::Saved;
}

bool procCheckFileStamp(TZunEdit* edit)
{
    Document& doc = edit->doc();
    if (!doc.changedOnDisk())
        return false;
    // Unsaved edits are never thrown away without asking.
    if (!doc.isSaved()) {
        const auto answer =
            showMessage(edit,
                        QStringLiteral("%1\nは他のプログラムで変更されました。\n"
                                       "再読み込みしますか？ (編集中の内容は失われます)")
                            .arg(QDir::toNativeSeparators(doc.fileName())),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                        QStringLiteral("再読み込み : ") + QFileInfo(doc.fileName()).fileName());
        if (answer != QMessageBox::Yes) {
            doc.recordStamp(); // asked once per outside change
            return false;
        }
    }
    int line = 0, index = 0;
    edit->getCursorPosition(&line, &index);
    const int top = edit->firstVisibleLine();
    if (!procLoadFile(edit, doc.fileName()).ok)
        return false;
    edit->setFirstVisibleLine(top);
    edit->setCursorPosition(line, index);
    return true;
}

} // namespace Zun
