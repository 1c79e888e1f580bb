// Text editors of the pages: wiring them to the window, preparing them for their file and
// applying the editor settings.
#include "app/ui/zunMainForm.h"

#include "console/ui/zunConsoleControl.h"
#include "documents/ui/zunAppPage.h"
#include "editor/core/highlightgroup.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"

#include <QAction>
#include <QMenu>

using namespace Zun;

// Connects the editor's signals to the window, then prepares it for its file. The lambdas capture
// the editor pointer, so each connection serves only the editor it was made for.
void TForm1Zunfor::setUpEditor(TZunEdit* edit)
{
    m_console->attach(edit);
    // Status text reaches the status bar only from the current page's focused editor or from the
    // editor that holds the focus. Nothing is shown while the window is being torn down.
    connect(edit, &TZunEdit::statusTextChanged, this, [this, edit](int panel, const QString& text) {
        if (!m_destroying && (edit == focusedEdit() || edit->hasFocus()))
            procSetStatusBarString(panel, text);
    });
    connect(edit, &TZunEdit::pageSelectRequested, this, &TForm1Zunfor::selectPageStep);
    connect(edit, &TZunEdit::textCopied, this, &TForm1Zunfor::procAddRecentClip);
    connect(edit, &TZunEdit::cursorTraceRequested, this,
            [this, edit](int kind) { procOnAddCursorTrace(edit, kind); });
    // When editMenu is true, the editor's own popup opens at the point. Otherwise the tab popup
    // opens, but only if a menu with that name exists.
    connect(edit, &TZunEdit::popupRequested, this, [this, edit](bool editMenu, const QPoint& at) {
        if (editMenu) {
            showEditPopupAt(edit, at);
            return;
        }
        if (QMenu* menu = popupMenu(QStringLiteral("PopupMenuTabSheet")))
            menu->popup(at);
    });
    connect(edit, &TZunEdit::pageActivated, this, [this, edit] {
        if (m_destroying)
            return;
        // A key or click in an editor of another page makes that page the current one.
        for (int i = 0; i < PageControlZunEdit->count(); ++i)
            if (PageControlZunEdit->widget(i)->isAncestorOf(edit)) {
                if (i != PageControlZunEdit->currentIndex())
                    PageControlZunEdit->setCurrentIndex(i);
                return;
            }
    });
    connect(edit, &TZunEdit::currentEditInfoRequested, this, [this] {
        procRefresh();
        updateStatusFromPage();
    });
    // Highlight groups, colours and settings are taken from the window's state at the time of this
    // call.
    prepareEditorForFile(edit);
}

// Applies page colours and output fonts again, then restores the input-method state of the current
// page's focused editor, if it has one.
void TForm1Zunfor::refreshPageEditors()
{
    applyPageColours();
    procApplyOutputFonts();
    if (focusedEdit())
        focusedEdit()->restoreImeState();
}

void TForm1Zunfor::prepareEditorForFile(TZunEdit* edit)
{
    // The editor gets its highlight groups first; colours and settings are applied after that.
    edit->procPrepareForFile(highlightGroupsFrom(m_extGroups));
    applyEditorColours(edit);
    procApplyEditorSettings(edit);
}

void TForm1Zunfor::procApplyEditorSettings(TZunEdit* edit)
{
    if (PageControlZunEdit->count() == 1)
        applyEditorColours(edit);
    // Bookmark icons of the gutter come with the bookmarks.
    if (m_settings.rightMarginIndex < 0 || m_settings.rightMarginIndex > 2)
        m_settings.rightMarginIndex = 1;
    edit->setFont(editFont());
    // The ruler measures in the editor's font: a new font resizes it.
    if (TZunRulerPanel* panel = TZunRulerPanel::of(edit))
        panel->setEditFont(editFont());
    edit->applySettings(m_settings);
    edit->setWindowKeys(windowKeys());
    applyTabSides();
    // Ends by recording a cursor trace of the key kind for this editor.
    procOnAddCursorTrace(edit, TZunEdit::TraceKey);
}

// Takes the first key combination of each non-empty shortcut of each action. A two-chord sequence
// such as Ctrl+K, Ctrl+C contributes only Ctrl+K.
QList<int> TForm1Zunfor::windowKeys() const
{
    QList<int> keys;
    for (const QAction* a : std::as_const(m_actions))
        for (const QKeySequence& seq : a->shortcuts())
            if (!seq.isEmpty())
                keys.append(seq[0].toCombined());
    return keys;
}

void TForm1Zunfor::applyWindowKeys()
{
    // The list is computed once and the same list is handed to every editor found below the page
    // control.
    const QList<int> keys = windowKeys();
    for (TZunEdit* edit : PageControlZunEdit->findChildren<TZunEdit*>())
        edit->setWindowKeys(keys);
}

void TForm1Zunfor::selectPageStep(int step)
{
    const int n = PageControlZunEdit->count();
    // With fewer than two pages there is nothing to step to, and the focus is not moved.
    if (n < 2)
        return;
    // Adding n before the modulo keeps a step of -1 from index 0 in range: with n = 3, (0 - 1 + 3)
    // % 3 = 2, the last page. A step of +1 from index 2 gives 0.
    PageControlZunEdit->setCurrentIndex((PageControlZunEdit->currentIndex() + step + n) % n);
    procCtrlSetFocus();
}

void TForm1Zunfor::menuEditHilightWordAtCursolClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit)
        return;
    edit->toggleWordHighlight();
    // Both panes of a divided page draw the one document's styles.
    TZunEdit* other = edit == subEdit() ? mainEdit() : subEdit();
    if (other && other != edit)
        other->setWordHighlight(edit->WordHighlightOn, edit->highlightWords());
}
