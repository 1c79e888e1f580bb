// The main window's side of binary pages and hex views: page set-up, save, address jump,
// the byte find dialog and the Edit commands while a hex editor has the focus.
#include "app/ui/zunMainForm.h"

#include "documents/core/softbreaks.h"
#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "hex/core/hexentry.h"
#include "hex/core/textbytemap.h"
#include "hex/ui/zunEditPageHex.h"
#include "search/ui/zunFindReplaceFormHex.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Zun;

// Sets up a binary page: the header goes into the vertical layout before the editor, so it sits
// above it. The editor's signals are wired, and then the remembered caret and scroll position are
// put back. The top row is saved before the caret is placed and is set on the scroll bar
// afterwards, so the view opens at the remembered row rather than wherever placing the caret may
// leave it.
void TForm1Zunfor::procSetupHexPage(QVBoxLayout* layout, TZunEditHex* hex)
{
    layout->addWidget(createHexPageHeader(hex, layout->parentWidget()));
    layout->addWidget(hex);
    procConnectHexEditor(hex);
    // A stored caret beyond the data (the file shrank since) goes to its end.
    const qint64 top = hex->TopRow;
    // For example, a stored SelStart of 5000 on a store now 3000 bytes long puts the caret at
    // 3000.
    hex->procPlaceCaret(std::min(hex->SelStart, hex->store().size()));
    hex->verticalScrollBar()->setValue(int(top));
}

// Wires an editor's signals to the window. Both binary pages (procSetupHexPage) and the hex view
// opened under a text page (popMenuEditShowHexEditorClick) go through here.
void TForm1Zunfor::procConnectHexEditor(TZunEditHex* hex)
{
    connect(hex, &TZunEditHex::contentChanged, this, &TForm1Zunfor::procOnHEditChanged);
    // The caret panel follows this editor only while it is the current page's hex view and the
    // page reports no focused text editor, so a hex view in the background never overwrites the
    // text editor's caret position.
    connect(hex, &TZunEditHex::caretMoved, this, [this, hex] {
        if (TZunDocPage* page = currentPage();
            page && hex == page->hexView() && !page->focusedEdit())
            procSetStatusBarString(StatusPanel::Caret, hex->procShowAddress());
    });
    // Adding n - 1 steps back one tab without a negative remainder, and both directions wrap: with
    // 4 tabs, going back from 0 gives (0 + 3) % 4 = 3, and going forward from 3 gives 4 % 4 = 0.
    connect(hex, &TZunEditHex::tabSwitchRequested, this, [this](bool forward) {
        const int n = PageControlZunEdit->count();
        if (n > 0)
            PageControlZunEdit->setCurrentIndex(
                (PageControlZunEdit->currentIndex() + (forward ? 1 : n - 1)) % n);
    });
    // The source is checked again when the signal arrives; if it is whole, nothing is shown.
    // Otherwise the reason goes to the message panel and into a warning box titled with the file's
    // base name.
    connect(hex, &TZunEditHex::sourceLost, this, [this, hex] {
        const ByteStore::SourceCheck check = hex->store().checkSource();
        if (check.whole())
            return;
        const QString why = hex->store().sourceLostMessage(check);
        procSetStatusBarString(StatusPanel::Message, why);
        showMessage(this, why, QMessageBox::Ok, QMessageBox::Warning,
                    QFileInfo(hex->doc().fileName()).fileName());
    });
    // The hex entries are brought up to date before the menu opens at the editor's PopupPoint; if
    // no menu by that name is found, nothing is shown.
    connect(hex, &TZunEditHex::popupRequested, this, [this, hex] {
        popMenuEditShowHexEditorOnPopup();
        if (QMenu* menu = popupMenu(QStringLiteral("PopupMenuHexEditPage")))
            menu->popup(hex->PopupPoint);
    });
}

void TForm1Zunfor::procOnHEditChanged()
{
    // The editor comes from sender(), so this works only as the slot of contentChanged; called
    // directly, the cast yields null and nothing changes.
    auto* hex = qobject_cast<TZunEditHex*>(sender());
    if (TZunDocPage* page = currentPage();
        hex && page && hex == page->hexView() && !page->focusedEdit())
        procSetStatusBarString(StatusPanel::Unsaved,
                               hex->doc().isSaved() ? QString() : QStringLiteral("*"));
}

namespace {

const QString kSaveCaption = QStringLiteral("上書き保存");

// Refuses a save that would write bytes the page no longer has; the page stays modified,
// so closing it still asks.
bool refuseLostSource(QWidget* parent, const TZunEditHex* hex, const ByteStore::SourceCheck& check)
{
    if (check.whole())
        return false;
    showMessage(parent,
                QStringLiteral("保存できませんでした。\n") + hex->store().sourceLostMessage(check),
                QMessageBox::Ok, QMessageBox::Warning, kSaveCaption);
    return true;
}

} // namespace

// Writes a binary page to its own file and returns true only when the bytes were written. The
// checks run in order: a read-only view or a page without a file name returns false with no
// message; a lost source is refused; a deleted file asks for a new name; a file changed on disk
// asks for confirmation. Only then is the file written.
bool TForm1Zunfor::procSaveHexPage(TZunEditHex* hex)
{
    const QString file = hex->doc().fileName();
    if (hex->ReadOnlyView || file.isEmpty())
        return false;
    const ByteStore::SourceCheck check = hex->store().checkSource();
    if (refuseLostSource(this, hex, check)) {
        // The "*" mark is set again so the page still shows as unsaved after the refusal.
        procSetStatusBarString(StatusPanel::Unsaved, QStringLiteral("*"));
        return false;
    }
    const ByteStore::SourceChange change = check.change;
    // As for a text page: the file is gone, so the user says where the data goes.
    if (change == ByteStore::SourceChange::Deleted) {
        // TZunDocPage::of may give null; then the suggested name starts empty.
        const TZunDocPage* page = TZunDocPage::of(hex);
        const QString name = askSaveName(page ? page->caption() : QString(), 0, funcStartDir());
        // An empty name means the user cancelled. The file no longer exists, so procSaveHexPageAs
        // fails its isFile test even for the same name and writes directly instead of coming back
        // here.
        return !name.isEmpty() && procSaveHexPageAs(hex, name);
    }
    // Backups, builds and touch change a file without changing what the page reads from
    // it: the user decides whether the page's bytes go over what is there now.
    if (change != ByteStore::SourceChange::None) {
        const auto answer = showMessage(
            this,
            QStringLiteral("%1\nは他のプログラムで変更されました。\n上書き保存しますか？")
                .arg(QDir::toNativeSeparators(file)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
            kSaveCaption + QStringLiteral(" : ") + QFileInfo(file).fileName());
        // Anything but Yes, including closing the box, leaves the file as it is and returns false.
        if (answer != QMessageBox::Yes)
            return false;
    }
    const WriteResult r = hex->procSaveFile(file);
    if (!r.ok) {
        // The page stays modified: closing it still asks.
        showMessage(this, QStringLiteral("保存できませんでした。\n") + r.message, QMessageBox::Ok,
                    QMessageBox::Warning, kSaveCaption);
        procSetStatusBarString(StatusPanel::Unsaved, QStringLiteral("*"));
        return false;
    }
    procSetStatusBarString(StatusPanel::Unsaved, QString());
    return true;
}

// Saves a page's bytes under a name. The name is made absolute so a relative path still matches
// the document's own file name. If it names the page's own existing file and the view is writable,
// this becomes an ordinary save with all its checks. Otherwise the bytes go to the target, and the
// page becomes writable and takes the target's base name as its caption.
bool TForm1Zunfor::procSaveHexPageAs(TZunEditHex* hex, const QString& name)
{
    const QString target = QFileInfo(name).absoluteFilePath();
    if (target == hex->doc().fileName() && !hex->ReadOnlyView && QFileInfo(target).isFile())
        return procSaveHexPage(hex);
    // Another name needs only the bytes, whatever happened to the page's file.
    if (refuseLostSource(this, hex, hex->store().checkSource()))
        return false;
    const WriteResult r = hex->procSaveFile(target);
    if (!r.ok) {
        showMessage(this, QStringLiteral("保存できませんでした。\n") + r.message, QMessageBox::Ok,
                    QMessageBox::Warning, QStringLiteral("名前を付けて保存"));
        return false;
    }
    // As a text page's save as: the page now edits the file it wrote.
    hex->setReadOnly(false);
    hex->doc().setReadOnly(false);
    hex->doc().dropReadOnlyMark();
    if (TZunDocPage* page = TZunDocPage::of(hex))
        page->setCaption(QFileInfo(target).fileName());
    return true;
}

// Address jump: asks for an offset and selects that byte. A cancelled box (no value) or an empty
// entry does nothing.
void TForm1Zunfor::procZunAddrInputQuery()
{
    procRefresh();
    TZunEditHex* hex = hexView();
    if (!hex)
        return;
    const QString caption = QStringLiteral("アドレスジャンプ");
    const auto text = runInputBox(this, InputRequest{caption, QStringLiteral("オフセット"), {}});
    if (!text || text->isEmpty())
        return;
    const std::optional<qint64> n = parseJumpNumber(*text);
    // When parsing fails, the empty n is passed on as it is. Otherwise addressJumpTarget checks
    // the number against the store's size. Either step giving no value leads to the error box
    // below.
    const std::optional<qint64> address = n ? addressJumpTarget(*n, hex->store().size()) : n;
    if (!address) {
        // The error box's caption carries the text the user typed, so they can see what was
        // refused.
        showMessage(this, QStringLiteral("アドレスは不正です。"), QMessageBox::Yes,
                    QMessageBox::Critical, caption + QStringLiteral(" : ") + *text);
        return;
    }
    hex->procSelectByte(*address);
    hex->setFocus();
}

// ---- find and replace in bytes --------------------------------------------------------

TForm9FindReplaceHex* TForm1Zunfor::hexFindDialog()
{
    // The dialog is made on first use and then kept, parented to the window. Its signals are
    // connected only when it is created, so repeated calls never connect them twice. The replace
    // signal's flag is not used here.
    if (!Form9FindReplaceHex) {
        Form9FindReplaceHex = new TForm9FindReplaceHex(this);
        connect(Form9FindReplaceHex, &TForm9FindReplaceHex::findRequested, this,
                &TForm1Zunfor::procOnFindHex);
        connect(Form9FindReplaceHex, &TForm9FindReplaceHex::replaceRequested, this,
                [this](bool) { procOnReplaceHex(); });
    }
    return Form9FindReplaceHex;
}

// Returns false, leaving the command unhandled here, when there is no hex view or a text editor on
// the page has focus. Otherwise it returns true, even when Next or Previous end up doing nothing.
bool TForm1Zunfor::procHexSearchCommand(HexSearchCommand command)
{
    procRefresh();
    TZunEditHex* hex = hexView();
    if (!hex || focusedEdit())
        return false;
    TForm9FindReplaceHex* dialog = hexFindDialog();
    switch (command) {
    case HexSearchCommand::Find:
    case HexSearchCommand::Replace:
        // Opening the dialog starts a new search: the done flag is cleared, LastFound is reset and
        // the selection at the caret seeds the dialog's digits.
        dialog->HexSearchDone = false;
        hex->LastFound = 1;
        hex->procSelectAtCaret();
        if (command == HexSearchCommand::Find)
            dialog->procSetupHexFind(hex->funcSelectionDigits());
        else
            dialog->procSetupHexReplace(hex->funcSelectionDigits());
        dialog->exec();
        break;
    case HexSearchCommand::Next:
    case HexSearchCommand::Previous:
        // Next and Previous only act after procOnFindHex has run once, because that is where
        // HexSearchDone is set.
        if (dialog->HexSearchDone)
            procOnFindHex(command == HexSearchCommand::Previous);
        break;
    }
    return true;
}

// Finds the dialog's bytes in the current hex view, selects and centres the match, and returns
// true if one is found. HexSearchDone is set before the empty-needle test, so Next and Previous
// are enabled even when the pattern was empty.
bool TForm1Zunfor::procOnFindHex(bool backward)
{
    TZunEditHex* hex = hexView();
    TForm9FindReplaceHex* dialog = hexFindDialog();
    if (!hex)
        return false;
    const QByteArray needle = dialog->findBytes();
    dialog->HexSearchDone = true;
    if (needle.isEmpty())
        return false;
    const ByteStore& store = hex->store();
    qint64 from;
    // The start point is chosen case by case. A new search over the whole file starts at an end. A
    // new search, or one with no selection, starts at the caret, or at the selection start when
    // going backward. Otherwise the selection is the last match, and going forward starts one byte
    // into it: after a match at 100..104, the next search starts at 101, so the same match is not
    // found again.
    if (dialog->NewSequence && dialog->WholeFile)
        from = backward ? store.size() : 0;
    else if (dialog->NewSequence || hex->selectionStart() == hex->selectionEnd())
        from = backward ? hex->selectionStart() : hex->caretAddress();
    else // continue after (or before) the last match, which is the selection
        from = backward ? hex->selectionStart() : hex->selectionStart() + 1;
    // Cleared so that later calls continue from the last match.
    dialog->NewSequence = false;
    const qint64 at = store.find(
        needle, from, backward ? ByteStore::Direction::Backward : ByteStore::Direction::Forward);
    // When nothing is found, the selection and caret stay as they were and only the status message
    // changes.
    if (at < 0) {
        procSetStatusBarString(StatusPanel::Message,
                               QStringLiteral("ファイルの末尾まで検索しました。"));
        return false;
    }
    procSetStatusBarString(StatusPanel::Message, QString());
    // For example, a 4-byte match at 100 selects 100..104 and sets LastFound to 104.
    hex->setSelection(at, at + needle.size());
    hex->scrollToCentre(at);
    hex->LastFound = at + needle.size();
    return true;
}

// Replaces in the current hex view; a read-only view or an empty pattern does nothing. Replace all
// counts from offset 0 or from the selection start. Replace one uses the selection when it holds
// exactly the pattern, and otherwise searches forward for the next match.
void TForm1Zunfor::procOnReplaceHex()
{
    TZunEditHex* hex = hexView();
    TForm9FindReplaceHex* dialog = hexFindDialog();
    if (!hex || hex->ReadOnlyView)
        return;
    const QByteArray needle = dialog->findBytes();
    const QByteArray replacement = dialog->replaceBytes();
    ByteStore& store = hex->store();
    if (needle.isEmpty())
        return;
    if (!dialog->HexReplaceOne) {
        const qint64 from = dialog->WholeFile ? 0 : hex->selectionStart();
        const qint64 count = store.replaceAll(needle, replacement, from);
        // The editor is told of the edit, with both positions at from, only when something was
        // replaced.
        if (count > 0)
            hex->afterExternalEdit(from, from);
        procSetStatusBarString(StatusPanel::Message,
                               QStringLiteral("%1 個置換しました。").arg(count));
        // The find that follows starts after the caret, not from the start again.
        dialog->NewSequence = false;
        return;
    }
    qint64 at = hex->selectionStart();
    // The selection is used only if its length equals the pattern's and its bytes match. A 2-byte
    // selection with a 3-byte pattern, for example, falls back to a forward search from 0 (whole
    // file) or from the selection start.
    if (hex->selectionEnd() - at != needle.size() || store.read(at, needle.size()) != needle)
        at = store.find(needle, dialog->WholeFile ? 0 : at, ByteStore::Direction::Forward);
    if (at < 0)
        return;
    store.replace(at, needle.size(), replacement);
    // The replacement may differ in length from the pattern. A 5-byte replacement at 10 places the
    // caret at 15, just after the new bytes.
    const qint64 end = at + replacement.size();
    hex->afterExternalEdit(end, end);
    dialog->NewSequence = false;
}

// ---- Edit and popup commands of hex editors -------------------------------------------

bool TForm1Zunfor::dispatchHexCommand(const QString& name)
{
    // Toggling the hex view and the two position jumps are handled before the focus test, because
    // they work from either editor. The Edit commands below apply only when a hex view exists and
    // no text editor has focus. A false return means the name is not a hex command here.
    if (name == QLatin1String("popMenuEditShowHexEditor") ||
        name == QLatin1String("popMenuHexEditOpenClose")) {
        popMenuEditShowHexEditorClick();
        return true;
    }
    if (name == QLatin1String("popMenuEditActiveHexPos")) {
        popMenuEditActiveHexPosClick();
        return true;
    }
    if (name == QLatin1String("popMenuHexEditActiveTextPos")) {
        popMenuHexEditActiveTextPosClick();
        return true;
    }
    procRefresh();
    TZunEditHex* hex = hexView();
    if (!hex || focusedEdit())
        return false;
    if (name == QLatin1String("menuEditUndo"))
        hex->undo();
    else if (name == QLatin1String("menuEditRedo"))
        hex->redo();
    else if (name == QLatin1String("menuEditCopy"))
        hex->copy();
    else if (name == QLatin1String("menuEditPaste"))
        hex->paste();
    else if (name == QLatin1String("menuEditCut"))
        hex->cut();
    else if (name == QLatin1String("menuEditSelAll") || name == QLatin1String("menuEditSelectAll"))
        hex->selectAll();
    else
        return false;
    return true;
}

// ---- the hex view of a text page ------------------------------------------------------

void TForm1Zunfor::connectHexHandlers()
{
    // Each name is copied into its lambda as a QString; actions that are not found are skipped.
    for (const char* name : {"popMenuEditShowHexEditor", "popMenuHexEditOpenClose",
                             "popMenuEditActiveHexPos", "popMenuHexEditActiveTextPos"})
        if (QAction* a = menuAction(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this,
                    [this, n = QString::fromLatin1(name)] { dispatchHexCommand(n); });
}

// Toggles the hex view under a text page's editor. Closing deletes the splitter (found by name)
// and the view, then hands focus back to the main editor. Opening builds the view from the file on
// disk, places its caret at the text caret's byte and updates the menu check marks.
void TForm1Zunfor::popMenuEditShowHexEditorClick()
{
    procRefresh();
    TZunDocPage* page = currentPage();
    auto* layout = page ? qobject_cast<QVBoxLayout*>(page->layout()) : nullptr;
    // Pages without a vertical layout or a main editor, such as binary pages, have nothing to
    // toggle.
    if (!layout || !page->mainEdit())
        return;
    bool shown = false;
    if (TZunEditHex* view = page->hexView()) {
        delete page->findChild<TZunHexViewSplitter*>(QStringLiteral("SplitterHexView"));
        delete view;
        TZunEdit* edit = page->mainEdit();
        page->setFocusedView(edit);
        edit->setFocus();
        procRefresh();
        updateStatusFromPage();
    } else {
        // Shown from the text editor only: its caret is what the view starts at.
        TZunEdit* edit = page->focusedEdit();
        if (!edit)
            return;
        // The page's document: a save under a new name is the view's too.
        auto* hex = new TZunEditHex(page->sharedDocument(), page);
        hex->setFont(edit->font());
        hex->setColors(edit->color(), edit->paper());
        const Document& doc = edit->doc();
        // The bytes on disk, not the unsaved edits; a new document shows its text encoded.
        if (doc.fileName().isEmpty() || !QFileInfo(doc.fileName()).isFile() ||
            !hex->showFileBytes(doc.fileName()))
            hex->procLoadText(doc.encode(documentText(edit), doc.lineEndingName(),
                                         doc.encodingName(), UnmappablePolicy::Replace)
                                  .bytes);
        auto* splitter = new TZunHexViewSplitter(hex, page);
        layout->addWidget(splitter);
        layout->addWidget(hex);
        // The view takes half the page's height but at least 60 pixels: a 500-pixel page gives
        // 250, a 100-pixel page gives 60.
        hex->setFixedHeight(std::max(60, page->height() / 2));
        // PageSlot records where in the layout the view was placed.
        hex->PageSlot = layout->indexOf(hex);
        page->setHexView(hex);
        procConnectHexEditor(hex);
        hex->installEventFilter(this);
        procRefresh();
        procOnMenuEditHexPos(edit, hex);
        shown = true;
    }
    // The menu check marks and the position command follow the result, so they are right even when
    // the toggle closed the view.
    for (const char* name : {"popMenuEditShowHexEditor", "popMenuHexEditOpenClose"})
        if (QAction* a = menuAction(QString::fromLatin1(name))) {
            a->setCheckable(true);
            a->setChecked(shown);
        }
    if (QAction* a = menuAction(QStringLiteral("popMenuEditActiveHexPos")))
        a->setEnabled(shown);
}

void TForm1Zunfor::popMenuEditShowHexEditorOnPopup()
{
    procRefresh();
    // The hex view entries belong to text pages; a binary page has nothing to toggle.
    TZunDocPage* page = currentPage();
    const bool textPage = page && page->kind() == PageKind::Text;
    const bool shown = textPage && page->hexView();
    for (const char* name : {"popMenuEditShowHexEditor", "popMenuHexEditOpenClose"})
        if (QAction* a = menuAction(QString::fromLatin1(name))) {
            a->setEnabled(textPage);
            a->setCheckable(true);
            a->setChecked(shown);
        }
    if (QAction* a = menuAction(QStringLiteral("popMenuHexEditActiveTextPos")))
        a->setEnabled(textPage);
    if (QAction* a = menuAction(QStringLiteral("popMenuEditActiveHexPos")))
        a->setEnabled(shown);
}

// Moves the hex view's caret to the file byte under the text editor's caret. The offset is worked
// out from the editor's current text with the document's encoding and line endings, so it can run
// past the bytes the view holds; it is therefore clamped to the store's size.
void TForm1Zunfor::procOnMenuEditHexPos(TZunEdit* edit, TZunEditHex* hex)
{
    const Document& doc = edit->doc();
    const QByteArray view = editorText(edit);
    // The start of the selection stands for the caret, so with a selection the jump goes to where
    // it begins.
    const long caret = edit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    // Display breaks are not in the file; without them the editor's text is the file's.
    const bool rows = doc.softBreakRows() > 0;
    const qint64 offset = fileOffsetOfText(rows ? withoutSoftBreaks(view) : view,
                                           rows ? documentPositionOf(view, caret) : caret,
                                           doc.encodingName(), doc.lineEndingName());
    hex->procSelectByte(std::min(offset, hex->store().size()));
    hex->setFocus();
}

void TForm1Zunfor::popMenuEditActiveHexPosClick()
{
    procRefresh();
    TZunEdit* edit = mainEdit();
    TZunEditHex* hex = hexView();
    if (edit && hex)
        procOnMenuEditHexPos(edit, hex);
}

// The reverse of procOnMenuEditHexPos: the byte at the hex selection's start is turned into a text
// position. When soft-break rows are shown, that position is then moved from document to view
// coordinates.
void TForm1Zunfor::popMenuHexEditActiveTextPosClick()
{
    procRefresh();
    TZunEdit* edit = mainEdit();
    TZunEditHex* hex = hexView();
    if (!edit || !hex)
        return;
    const Document& doc = edit->doc();
    const QByteArray view = editorText(edit);
    const bool rows = doc.softBreakRows() > 0;
    qint64 pos = textOffsetOfFileByte(rows ? withoutSoftBreaks(view) : view,
                                      hex->selectionStart(), doc.encodingName(),
                                      doc.lineEndingName());
    if (rows) {
        // A byte where a row ends is shown at the start of the next row.
        pos = viewPositionOf(view, pos);
        pos += isSoftBreakAt(view, pos) ? 1 : 0;
    }
    // An empty selection at pos places the text caret there without selecting anything.
    edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos));
    if (TZunDocPage* page = TZunDocPage::of(edit))
        page->setFocusedView(edit);
    edit->setFocus();
    procRefresh();
}
