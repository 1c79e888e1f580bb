// The output lists: search results, clipboard history and command history, their keys,
// line actions and copy commands.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunDocumentIo.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "search/core/resultline.h"
#include "tools/core/history.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>

using namespace Zun;

namespace {
// Values are tab indices of PageControlZunOutPut, so they must follow the tab order.
enum OutputTab : int { SearchTab = 0, ClipTab = 1, CommandTab = 2 };
} // namespace

// Any index other than the clipboard or command tab, including -1, gives the search result list.
TZunListBox* TForm1Zunfor::outputList(int tab) const
{
    switch (tab) {
    case ClipTab:
        return ListBoxZunClipHistory;
    case CommandTab:
        return ListBoxZunCommandHistory;
    default:
        return ListBoxZunSearchResult;
    }
}

void TForm1Zunfor::connectOutputLists()
{
    // Each list is paired with its own activation handler. The escape, switch and popup
    // connections below are the same for all three lists.
    const std::pair<TZunListBox*, void (TForm1Zunfor::*)()> lists[] = {
        {ListBoxZunSearchResult, &TForm1Zunfor::procOnListBoxZunSearchResultDblClick},
        {ListBoxZunClipHistory, &TForm1Zunfor::procOnListBoxZunClipHistoryDblClick},
        {ListBoxZunCommandHistory, &TForm1Zunfor::procOnListBoxZunCommandHistoryDblClick}};
    for (const auto& [list, action] : lists) {
        connect(list, &TZunListBox::lineActivated, this, action);
        connect(list, &TZunListBox::escapePressed, this, &TForm1Zunfor::procCtrlSetFocus);
        connect(list, &TZunListBox::switchRequested, this, [this] {
            // Between the search results and the clipboard history.
            const int next = PageControlZunOutPut->currentIndex() == SearchTab ? ClipTab
                                                                              : SearchTab;
            PageControlZunOutPut->setCurrentIndex(next);
            outputList(next)->setFocus();
        });
        connect(list, &TZunListBox::popupRequested, this, [this, list] {
            QMenu* menu = popupMenu(QStringLiteral("PopupMenuOutput"));
            // An empty list gets no popup; the focus goes back through procCtrlSetFocus instead.
            if (menu && list->lineCount() > 0)
                menu->popup(list->PopupPos);
            else
                procCtrlSetFocus();
        });
    }
    // A tab the user picks gets the keyboard; a change made by a command leaves it.
    connect(PageControlZunOutPut->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        // Index -1 is a click outside any tab. The focus change is queued so it runs after the tab
        // bar has finished handling the click.
        if (index >= 0)
            QMetaObject::invokeMethod(
                this, [this, index] { outputList(index)->setFocus(); }, Qt::QueuedConnection);
    });
}

void TForm1Zunfor::procAddRecentClip(const QString& text)
{
    QStringList lines = ListBoxZunClipHistory->lines();
    // addToHistory reports whether the lines changed. Only then is the list rewritten.
    if (addToHistory(lines, text))
        ListBoxZunClipHistory->setLines(lines);
}

void TForm1Zunfor::procAddRecentCommand(const QString& text)
{
    QStringList lines = ListBoxZunCommandHistory->lines();
    if (addToHistory(lines, text))
        ListBoxZunCommandHistory->setLines(lines);
}

// Replaces the editor's selection, or inserts at the caret, with the list's caret line. This needs
// a focused writable editor, a focused list and at least one line. The start position is read
// before the replacement, since the replacement moves the caret.
void TForm1Zunfor::insertHistoryLine(TZunListBox* list)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit || !list->hasFocus() || list->lineCount() == 0 || edit->isReadOnly())
        return;
    const long start = edit->hasSelectedText()
                           ? edit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)
                           : edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    {
        // The UndoStep lives only for this block, so the insertion is one undo step and the caret
        // move is outside it.
        TZunEdit::UndoStep step(edit);
        edit->replaceSelectedText(list->caretLineText());
    }
    // The caret stays at the beginning of what was inserted.
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start);
}

void TForm1Zunfor::procOnListBoxZunClipHistoryDblClick()
{
    insertHistoryLine(ListBoxZunClipHistory);
}

void TForm1Zunfor::procOnListBoxZunCommandHistoryDblClick()
{
    insertHistoryLine(ListBoxZunCommandHistory);
}

void TForm1Zunfor::procOnListBoxZunSearchResultDblClick()
{
    TZunListBox* list = ListBoxZunSearchResult;
    const QStringList lines = list->lines();
    // Only a result list whose first line contains one of the two header words is acted on. Then
    // only a caret line between ResultFirstLine and ResultLastLine opens anything.
    if (lines.isEmpty() || (!lines.first().contains(QStringLiteral("プロジェクト")) &&
                            !lines.first().contains(QStringLiteral("ディレクトリ"))))
        return;
    const int at = list->caretLine();
    if (at < list->ResultFirstLine || at > list->ResultLastLine)
        return;
    // A line of the run's own messages is no result: nothing to open.
    const std::optional<ResultTarget> target = parseResultLine(lines.value(at));
    if (!target)
        return;
    if (!QFileInfo(target->fileName).isFile()) {
        showMessage(this, QStringLiteral("ファイルを開けませんでした。"), QMessageBox::Yes,
                    QMessageBox::Warning, QStringLiteral("ファイルを開く"));
        return;
    }
    const QString absolute = QFileInfo(target->fileName).absoluteFilePath();
    // Paths are compared case-insensitively. The loop stops at the first matching text page.
    int page = -1;
    // Text pages only: a binary page has no line to go to.
    for (int i = 0; i < PageControlZunEdit->count() && page < 0; ++i)
        if (auto* p = qobject_cast<TZunDocPage*>(PageControlZunEdit->widget(i));
            p && p->mainEdit() &&
            p->document().fileName().compare(absolute, Qt::CaseInsensitive) == 0)
            page = i;
    if (page >= 0) {
        PageControlZunEdit->setCurrentIndex(page);
    } else {
        // The result's file is not open yet. It is opened through the file-spec parser, and a
        // failed open ends the jump.
        procParseFileSpec(absolute);
        if (!procOpenFile(PendingFilePos.fileName))
            return;
    }
    procRefresh();
    if (focusedEdit()) {
        // Columns count characters, a tab one, as the result lines do.
        const int line = qMin(target->line, focusedEdit()->lines()) - 1;
        const int column = target->column - 1;
        // The trace keeps where the caret was, so that walking back returns there.
        procOnAddCursorTrace(focusedEdit(), TZunEdit::TraceEvent);
        if (TZunEdit* edit = focusedEdit(); edit->doc().softBreakRows() > 0) {
            // Result lines count the file's lines; the editor shows long ones in rows.
            const int fileLine = qBound(0, target->line - 1, edit->fileLineCount() - 1);
            // The selection spans ResultMatchLength characters from the column. A negative length
            // counts as 0, giving an empty selection at the column.
            const long from = edit->positionOfFilePlace(fileLine, column);
            const long to =
                edit->positionOfFilePlace(fileLine, column + qMax(0, list->ResultMatchLength));
            edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
        } else if (list->ResultMatchLength > 0) {
            focusedEdit()->setSelection(line, column, line, column + list->ResultMatchLength);
        } else {
            focusedEdit()->setCursorPosition(line, column);
        }
        focusedEdit()->ensureCursorVisible();
    }
    // The focus returns to the list so the next result can be picked from the keyboard.
    list->setFocus();
}

void TForm1Zunfor::procPopCopyToClip(bool all)
{
    // The clipboard tab offers no copy. The other tabs copy either the whole list or the caret
    // line.
    if (PageControlZunOutPut->currentIndex() == ClipTab)
        return;
    TZunListBox* list = outputList(PageControlZunOutPut->currentIndex());
    if (list->lineCount() == 0)
        return;
    QApplication::clipboard()->setText(all ? list->toPlainText() : list->caretLineText());
}

void TForm1Zunfor::popMenuOutputCopyAllClick() { procPopCopyToClip(true); }
void TForm1Zunfor::popMenuOutputCopyLineClick() { procPopCopyToClip(false); }
