// Navigation in the text from the main window's side: block jumps, bookmarks, the cursor
// trace and the changed-line jump. Each handler reads the window's state and hands over to
// the editor or to the navigation core.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "editor/ui/zunWordList.h"
#include "navigation/core/bookmarkfile.h"
#include "navigation/core/cursortrace.h"
#include "projects/core/projectmodel.h"
#include "tools/ui/zunMessage.h"

#include <QAction>
#include <QRegularExpression>

using namespace Zun;

namespace {

// Each name's position is the index of its filter kind: procSetTraceFilter gets it as k, and
// procJumpCursorTrace reads the check mark at the same index of its four-slot filter. Reordering
// the names changes which kind each menu entry controls.
const char* const kTraceFilterNames[] = {
    "menuSearchJumpCursorTraceMouseDown",
    "menuSearchJumpCursorTraceKeyDown",
    "menuSearchJumpCursorTraceEvent",
    "menuSearchJumpCursorTraceAll",
};

} // namespace

// Returns true when the name is a navigation command and its handler has run. False tells the
// caller to try other dispatchers. Numbered bookmark commands are split by the pattern:
// "menuSearchJumpBookMarks7" gives group 1 "menuSearchJumpBookMarks" and group 2 "7", so bookmark
// 7 is jumped to. A name with no digit or with two digits does not match and falls through to the
// table.
bool TForm1Zunfor::dispatchNavigationCommand(const QString& name)
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression numbered(
        QStringLiteral("^(menuToolSetBookMarks|menuSearchJumpBookMarks)([0-9])$"));
    if (const auto m = numbered.match(name); m.hasMatch()) {
        const int tag = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("menuToolSetBookMarks"))
            menuToolSetBookMarksClick(tag);
        else
            menuSearchJumpBookMarksClick(tag);
        return true;
    }
    using Handler = void (TForm1Zunfor::*)();
    // The table of member-function pointers is built on the first call. value() yields a null
    // pointer for an unknown name, which is the false case below.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("menuSearchJumpBracket"), &TForm1Zunfor::menuSearchJumpBracketClick},
        {QStringLiteral("menuToolSetBookMarkList"), &TForm1Zunfor::menuToolSetBookMarkListClick},
        {QStringLiteral("menuToolRestoreBookMarks"), &TForm1Zunfor::menuToolRestoreBookMarksClick},
        {QStringLiteral("menuSearchJumpCursorTraceBefore"),
         &TForm1Zunfor::menuSearchJumpCursorTraceBeforeClick},
        {QStringLiteral("menuSearchJumpCursorTraceNext"),
         &TForm1Zunfor::menuSearchJumpCursorTraceNextClick},
        {QStringLiteral("menuSearchJumpModified"), &TForm1Zunfor::menuSearchJumpModifiedClick},
    };
    if (const auto h = handlers.value(name)) {
        (this->*h)();
        return true;
    }
    return false;
}

// The lambda captures k by value, so each of the four actions keeps its own filter index. A
// trace-filter action that menuAction cannot find is simply not connected.
void TForm1Zunfor::connectNavigationActions()
{
    for (int k = 0; k < 4; ++k) {
        if (QAction* a = menuAction(QLatin1String(kTraceFilterNames[k])))
            connect(a, &QAction::triggered, this, [this, k] { procSetTraceFilter(k); });
    }
    // The popup's completion entry carries Ctrl+Space: on the window, the key works
    // without the popup open.
    if (QAction* wordList = menuAction(QStringLiteral("popMenuEditWordList"))) {
        addAction(wordList);
        connect(wordList, &QAction::triggered, this, &TForm1Zunfor::popOnMenuEditWordList);
    }
    // Every kind is checked at each start; the check marks are not saved.
    procSetTraceFilter(TraceFilterAll);
}

void TForm1Zunfor::menuSearchJumpBracketClick()
{
    // Only a text editor with the focus: the command follows the caret the user sees.
    if (auto* edit = qobject_cast<TZunEdit*>(funcGetFocusedEditObj()))
        edit->CommandDispatcher(TZunEdit::cmJumpBracket);
}

// ---- bookmarks ---------------------------------------------------------------------

QString TForm1Zunfor::currentBookmarkFile() const
{
    // Empty when no project is current. Both bookmark handlers below treat an empty name as "no
    // bookmark file" and skip the file step.
    const ProjectModel* model = currentProject();
    return model ? model->bookmarkFileName() : QString();
}

// Toggles bookmark `number` on the focused editor. A positive bookmarkLine means the bookmark is
// set, so it is cleared. Otherwise it is placed on the caret line. The bookmark is then written to
// the project's bookmark file when there is one.
void TForm1Zunfor::menuToolSetBookMarksClick(int number)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit)
        return;
    // Refreshes the editor popup's project-link entry for this editor before the bookmark changes.
    popMenuEditLinkProjectOnPopup(edit);
    edit->setBookmarkImageSet(settings().bookmarkImageSet);
    if (edit->bookmarkLine(number) > 0)
        edit->clearBookmark(number);
    else
        edit->setBookmark(number, 1, edit->caretLine());

    const QString file = currentBookmarkFile();
    // With the project area hidden or no bookmark file, the bookmark stays in the editor only and
    // nothing is written.
    if (!ProjectPaneShown || file.isEmpty())
        return;
    edit->doc().setProjectBookmarkFile(file);
    const BookmarkFileResult saved = edit->procSaveBookmarks();
    // A failed read and a failed write give the same warning with the result's message. Any other
    // status passes silently.
    if (saved.status == BookmarkFileStatus::WriteFailed ||
        saved.status == BookmarkFileStatus::ReadFailed) {
        showMessage(this,
                    QStringLiteral("ブックマークファイルに書き込めません。\n") + saved.message,
                    QMessageBox::Ok, QMessageBox::Warning);
    }
}

void TForm1Zunfor::menuToolSetBookMarkListClick()
{
    procRefresh();
    if (TZunEdit* edit = focusedEdit())
        showMessage(this, edit->BookmarkText, QMessageBox::Ok, QMessageBox::NoIcon);
}

// Both a focused editor and a project bookmark file are needed. The file is stored on the document
// first because procRestoreBookmarks is handed doc().projectBookmarkFile().
void TForm1Zunfor::menuToolRestoreBookMarksClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    const QString file = currentBookmarkFile();
    if (!edit || file.isEmpty())
        return;
    edit->doc().setProjectBookmarkFile(file);
    popMenuEditLinkProjectOnPopup(edit);
    edit->setBookmarkImageSet(settings().bookmarkImageSet);
    edit->procRestoreBookmarks(edit->doc().projectItemNo(), edit->doc().projectBookmarkFile());
}

// Three answers. nullopt means the command is no bookmark jump, false means no text editor has the
// focus, and true means the jump can go somewhere. The bare prefix asks for any bookmark. Prefix
// plus one digit asks for that bookmark: "menuSearchJumpBookMarks3" checks bookmarkLine(3) > 0,
// while "menuSearchJumpBookMarks12" has a two-character rest and is false.
std::optional<bool> TForm1Zunfor::bookmarkJumpAllowed(std::string_view command) const
{
    constexpr std::string_view prefix = "menuSearchJumpBookMarks";
    if (command.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const auto* edit = qobject_cast<const TZunEdit*>(funcGetFocusedEditObj());
    if (!edit)
        return false;
    const std::string_view rest = command.substr(prefix.size());
    if (rest.empty())
        return !edit->bookmarks().isEmpty();
    return rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9' &&
           edit->bookmarkLine(rest[0] - '0') > 0;
}

void TForm1Zunfor::refreshBookmarkJumpStates()
{
    // n = -1 stands for the unnumbered entry; 0 to 9 are the numbered ones.
    for (int n = -1; n < 10; ++n) {
        const QString name = n < 0 ? QStringLiteral("menuSearchJumpBookMarks")
                                   : QStringLiteral("menuSearchJumpBookMarks%1").arg(n);
        // For a nullopt answer the action keeps its current enabled state.
        if (QAction* a = menuAction(name))
            a->setEnabled(bookmarkJumpAllowed(name.toStdString()).value_or(a->isEnabled()));
    }
}

void TForm1Zunfor::menuSearchJumpBookMarksClick(int number)
{
    if (auto* edit = qobject_cast<TZunEdit*>(funcGetFocusedEditObj()))
        edit->gotoBookmark(number);
}

// ---- cursor trace ------------------------------------------------------------------

void TForm1Zunfor::procAddCursorTrace(int kind)
{
    procRefresh();
    // Falls back to the main editor when no editor has the focus.
    if (TZunEdit* edit = focusedEdit() ? focusedEdit() : mainEdit())
        procOnAddCursorTrace(edit, kind);
}

void TForm1Zunfor::procOnAddCursorTrace(TZunEdit* edit, int kind)
{
    if (!edit)
        return;
    // A negative TraceIndex means no walk has started. It is set to the last entry, or to 0 for an
    // empty list: 5 entries give 4, none give 0. The new entry is then recorded against that
    // index, with the list capped at cursorTraceMax.
    if (TraceIndex < 0)
        TraceIndex = qMax(0, int(TraceList.size()) - 1);
    addTraceEntry(TraceList, TraceIndex, edit->FileName(), edit->caretColumn(), edit->caretLine(),
                  kind, settings().cursorTraceMax);
}

void TForm1Zunfor::procSetTraceFilter(int k)
{
    // traceFilterAfterChoosing decides all four marks from the chosen index. Each action is made
    // checkable so that procJumpCursorTrace reads its mark.
    const std::array<bool, 4> checks = traceFilterAfterChoosing(k);
    for (int i = 0; i < 4; ++i) {
        if (QAction* a = menuAction(QLatin1String(kTraceFilterNames[i]))) {
            a->setCheckable(true);
            a->setChecked(checks[size_t(i)]);
        }
    }
}

void TForm1Zunfor::procJumpCursorTrace(bool backwards)
{
    // Before the first walk the current entry is the last one loaded.
    if (TraceIndex < 0)
        TraceIndex = qMax(0, int(TraceList.size()) - 1);
    // Every kind starts allowed. A missing action, or one not yet checkable, leaves its kind
    // allowed.
    std::array<bool, 4> filter{true, true, true, true};
    for (int i = 0; i < 4; ++i) {
        if (const QAction* a = menuAction(QLatin1String(kTraceFilterNames[i])))
            filter[size_t(i)] = !a->isCheckable() || a->isChecked();
    }
    // walkTrace moves TraceIndex over the entries that pass the filter. The callback tells it
    // whether the entry could be shown.
    walkTrace(TraceList, TraceIndex, backwards, filter, [this](const TraceEntry& entry) {
        if (entry.path.isEmpty())
            return false;
        for (int i = 0; i < PageControlZunEdit->count(); ++i) {
            auto* page = qobject_cast<TZunDocPage*>(PageControlZunEdit->widget(i));
            if (!page || !sameTraceFileName(entry.path, page->caption()))
                continue;
            // The first tab of that name decides; a binary page has no caret to take.
            TZunEdit* edit = page->mainEdit();
            if (!edit)
                return false;
            // The tab is switched before procRefresh, so the refresh sees the entry's page as the
            // current one.
            PageControlZunEdit->setCurrentIndex(i);
            procRefresh();
            // The trace keeps the file's lines; a page with display rows finds them in its map.
            const long position =
                edit->doc().softBreakRows() > 0
                    ? edit->positionOfFilePlace(
                          qBound(0, entry.line - 1, edit->fileLineCount() - 1), entry.column - 1)
                    : long(edit->SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN,
                                               long(entry.line - 1), long(entry.column - 1)));
            edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
            edit->centreCaretLine();
            edit->setFocus();
            return true;
        }
        // No open tab carries the entry's file name.
        return false;
    });
}

void TForm1Zunfor::menuSearchJumpCursorTraceBeforeClick()
{
    procJumpCursorTrace(true);
}

void TForm1Zunfor::menuSearchJumpCursorTraceNextClick()
{
    procJumpCursorTrace(false);
}

// ---- changed lines -----------------------------------------------------------------

void TForm1Zunfor::menuSearchJumpModifiedClick()
{
    if (auto* edit = qobject_cast<TZunEdit*>(funcGetFocusedEditObj()))
        edit->jumpToNextChangedLine();
}

// ---- ruler and marker --------------------------------------------------------------

QWidget* TForm1Zunfor::buildRulerPanel(TZunEdit* edit, QWidget* page)
{
    // The page is the panel's parent. procSelectColor must run before setColours, because it is
    // what fills CurrentColors for this editor's ColorIndex.
    auto* panel = new TZunRulerPanel(edit, page);
    panel->setEditFont(editFont());
    procSelectColor(edit->ColorIndex);
    panel->setColours(CurrentColors);
    panel->setVisible(m_settings.rulerVisible);
    return panel;
}

void TForm1Zunfor::menuViewRulerClick()
{
    procRefresh();
    // With the ruler turned off in the settings, the menu command toggles nothing.
    if (!m_settings.rulerVisible)
        return;
    if (TZunRulerPanel* panel = TZunRulerPanel::of(mainEdit())) {
        panel->setVisible(!panel->isVisible());
        panel->followEditor();
    }
}

// ---- completion --------------------------------------------------------------------

void TForm1Zunfor::popOnMenuEditWordList()
{
    procRefresh();
    // The completion list opens only in a writable editor that has the focus.
    if (TZunEdit* edit = focusedEdit(); edit && !edit->isReadOnly())
        TZunWordList::of(edit)->popOn();
}
