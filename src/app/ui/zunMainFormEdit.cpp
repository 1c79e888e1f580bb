// The Edit menu's text commands: each takes the selection (or the whole text), hands it
// to a transform of editor/core and puts the result back as one undo step.
#include "app/ui/zunMainForm.h"
#include "documents/core/softbreaks.h"

#include "editor/core/edittransforms.h"
#include "editor/core/textconvert.h"
#include "editor/ui/zunEditPage.h"
#include "hex/core/hexentry.h"
#include "hex/ui/zunEditPageHex.h"
#include "projects/ui/zunTreeView.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace Zun;

namespace {

using Sci = QsciScintillaBase;

using UndoStep = TZunEdit::UndoStep;

// The selection replaced by what `transform` makes of it; the result stays selected.
void transformSelection(TZunEdit* edit, QString (*transform)(QStringView))
{
    if (!edit || edit->isReadOnly() || !edit->hasSelectedText())
        return;
    const long start = edit->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const QString result = transform(edit->selectedText());
    UndoStep step(edit);
    edit->replaceSelectedText(result);
    const long end = edit->SendScintilla(Sci::SCI_GETCURRENTPOS);
    edit->SendScintilla(Sci::SCI_SETSEL, start, end);
}

// The text at the caret, in place of a selection.
void insertAtCaret(TZunEdit* edit, const QString& text)
{
    if (!edit || edit->isReadOnly() || text.isEmpty())
        return;
    UndoStep step(edit);
    edit->replaceSelectedText(text);
}

} // namespace

namespace {
// The sort commands need a selection that spans at least three lines.
bool sortRowsSelected(const TZunEdit* edit)
{
    if (!edit || edit->isReadOnly() || !edit->hasSelectedText())
        return false;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    edit->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return edit->fileLineOfRow(lineTo) - edit->fileLineOfRow(lineFrom) >= 2;
}

// Commands that rewrite lines see the file's lines: the display breaks go out of the
// selected text before and come back after.
QString selectedFileText(const TZunEdit* edit)
{
    const QString selected = edit->selectedText();
    if (edit->doc().softBreakRows() == 0)
        return selected;
    return QString::fromUtf8(withoutSoftBreaks(selected.toUtf8()));
}

void replaceSelectedFileText(TZunEdit* edit, const QString& text)
{
    if (edit->doc().softBreakRows() == 0) {
        edit->replaceSelectedText(text);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    edit->replaceSelectedText(
        QString::fromUtf8(wantsSoftBreaks(utf8) ? insertSoftBreaks(utf8) : utf8));
}

// Indenting a selection of several rows where lines are shown in rows: each file line
// once, at its first row (the component would indent every row). False when the
// component's own command does.
bool indentFileLines(TZunEdit* edit, bool in)
{
    if (edit->doc().softBreakRows() == 0 || !edit->hasSelectedText())
        return false;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    edit->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineTo > lineFrom && indexTo == 0)
        --lineTo;
    if (lineTo == lineFrom)
        return false;
    long width = edit->SendScintilla(Sci::SCI_GETINDENT);
    if (width <= 0)
        width = edit->SendScintilla(Sci::SCI_GETTABWIDTH);
    UndoStep step(edit);
    for (int line = edit->fileLineOfRow(lineFrom), last = edit->fileLineOfRow(lineTo); line <= last;
         ++line) {
        const long row = edit->firstRowOfFileLine(line);
        const long indent = edit->SendScintilla(Sci::SCI_GETLINEINDENTATION, row);
        edit->SendScintilla(Sci::SCI_SETLINEINDENTATION, row,
                            in ? indent + width : qMax(0L, (indent - 1) / width * width));
    }
    return true;
}
} // namespace

// The sort commands are offered for three rows or more with some text.
bool TForm1Zunfor::funcSortAllowed() const
{
    TZunEdit* edit = focusedEdit();
    if (!sortRowsSelected(edit))
        return false;
    // Some text besides line breaks: the sort has lines to order. Read in place, as the
    // first byte that is no break is almost always the first one.
    const long start = edit->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long length = edit->SendScintilla(Sci::SCI_GETSELECTIONEND) - start;
    const auto* bytes =
        reinterpret_cast<const char*>(edit->SendScintilla(Sci::SCI_GETRANGEPOINTER, start, length));
    return std::any_of(bytes, bytes + length, [](char c) { return c != '\n' && c != '\r'; });
}

void TForm1Zunfor::menuEditConvertToLowerClick()
{
    transformSelection(focusedEdit(), &toLowerAscii);
}
void TForm1Zunfor::menuEditConvertToUpperClick()
{
    transformSelection(focusedEdit(), &toUpperLatinCyrillic);
}
void TForm1Zunfor::menuEditConvertToZenClick()
{
    transformSelection(focusedEdit(), &toFullWidth);
}
void TForm1Zunfor::menuEditConvertToHanClick()
{
    transformSelection(focusedEdit(), &toHalfWidth);
}
void TForm1Zunfor::menuEditConvertToHiraClick()
{
    transformSelection(focusedEdit(), &toHiragana);
}
void TForm1Zunfor::menuEditConvertToKataClick()
{
    transformSelection(focusedEdit(), &toKatakana);
}

void TForm1Zunfor::menuEditSortAscendClick() { procSortLines(false); }
void TForm1Zunfor::menuEditSortDescendClick() { procSortLines(true); }

void TForm1Zunfor::procSortLines(bool descending)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!sortRowsSelected(edit))
        return;
    const QString selected = selectedFileText(edit);
    const QString sorted = sortedLines(selected, descending);
    if (sorted == selected)
        return;
    UndoStep step(edit);
    replaceSelectedFileText(edit, sorted);
}

void TForm1Zunfor::procConvertTabSpace(bool toSpaces, int width)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    // The conversion is saved at once, as the save command would.
    if (edit && edit->convertTabsAndSpaces(toSpaces, width))
        menuFileSaveClick();
}

void TForm1Zunfor::menuEditInsDateClick()
{
    procRefresh();
    insertAtCaret(focusedEdit(), dateText(QDate::currentDate(), m_settings.weekdayMode != 0,
                                          m_settings.weekdayLang == 1));
}

void TForm1Zunfor::menuEditInsTimeClick()
{
    procRefresh();
    insertAtCaret(focusedEdit(), timeText(QTime::currentTime()));
}

void TForm1Zunfor::menuEditInsUserText(int index)
{
    procRefresh();
    insertAtCaret(focusedEdit(), UserTexts.value(index));
}

void TForm1Zunfor::menuEditDuplicateLineClick()
{
    procRefresh();
    if (TZunEdit* edit = focusedEdit())
        edit->duplicateLine();
}

void TForm1Zunfor::menuEditInsIndentClick()
{
    procRefresh();
    if (TZunEdit* edit = focusedEdit(); edit && !edit->isReadOnly() && !indentFileLines(edit, true))
        edit->SendScintilla(Sci::SCI_TAB);
}

void TForm1Zunfor::menuEditInsUnIndentClick()
{
    procRefresh();
    if (TZunEdit* edit = focusedEdit();
        edit && !edit->isReadOnly() && !indentFileLines(edit, false))
        edit->SendScintilla(Sci::SCI_BACKTAB);
}

void TForm1Zunfor::popMenuEditCopyClick()
{
    procRefresh();
    if (TZunEdit* edit = focusedEdit())
        edit->CommandDispatcher(TZunEdit::cmCopy);
}

void TForm1Zunfor::popMenuEditOpenURLClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit)
        return;
    // Only a web address goes to the system: a path or another scheme would be run.
    const QUrl url = webAddressIn(edit->selectedText());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// ---- input boxes and the commands that ask for a text --------------------------------

QString TForm1Zunfor::procZunInputQuery(const QString& caption, const QString& prompt)
{
    InputRequest request{caption, prompt, QString()};
    if (const TZunTree* tree = currentProjectTree())
        request.position = tree->PopupPoint;
    return runInputBox(this, request).value_or(QString());
}

void TForm1Zunfor::procZunJumpInputQuery(const QString& caption, const QString& prompt)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit)
        return; // the address jump of the hex editor comes with it
    const auto text = runInputBox(this, InputRequest{caption, prompt, QString()});
    if (!text || text->isEmpty())
        return;
    // Anything but a number of an existing line is refused, never taken as line 0.
    // The number entry rules of the address jump: "3", "3h" and "0x3" are all line 3.
    const std::optional<qint64> line = parseJumpNumber(*text);
    if (!line || *line < 1 || *line > edit->fileLineCount()) {
        showMessage(this, QStringLiteral("行番号は不正です。"), QMessageBox::Ok,
                    QMessageBox::Warning, QStringLiteral("行番号ジャンプ : ") + *text);
        return;
    }
    edit->setCaretAndTop(int(*line), 1, qMax(1, int(*line) - 5));
    edit->setFocus();
}

void TForm1Zunfor::menuSearchJumpLineNumberClick()
{
    procZunJumpInputQuery(QStringLiteral("行番号ジャンプ"), QStringLiteral("行番号"));
}

namespace {

// The rows a line-start or line-end insertion works on, selected whole (without the last
// row's line break): the selected rows, but not a last row the selection only touches at
// its column 1; the caret row without a selection.
void selectWholeRows(TZunEdit* edit)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    if (edit->hasSelectedText()) {
        edit->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        if (lineTo > lineFrom && indexTo == 0)
            --lineTo;
    } else {
        edit->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    }
    // All rows of the file lines touched.
    lineFrom = edit->firstRowOfFileLine(edit->fileLineOfRow(lineFrom));
    lineTo = edit->lastRowOfFileLine(edit->fileLineOfRow(lineTo));
    const long start = edit->SendScintilla(Sci::SCI_POSITIONFROMLINE, long(lineFrom));
    const long end = edit->SendScintilla(Sci::SCI_GETLINEENDPOSITION, long(lineTo));
    edit->SendScintilla(Sci::SCI_SETSEL, start, end);
}

} // namespace

void TForm1Zunfor::procInsertString(int where)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit || edit->isReadOnly())
        return;
    static const char* prompts[] = {"行頭に挿入する文字列", "行中に挿入する文字列",
                                    "行末に挿入する文字列"};
    const QString caption = QString::fromUtf8(prompts[where]);
    const auto s = runInputBox(this, InputRequest{caption, caption, QString()});
    if (!s || s->isEmpty())
        return;
    UndoStep step(edit);
    if (where == 1) {
        // A column selection: the text goes in at the same column of every row.
        const long n = edit->SendScintilla(Sci::SCI_GETSELECTIONS);
        if (n > 1 || edit->SendScintilla(Sci::SCI_GETSELECTIONMODE) != Sci::SC_SEL_STREAM) {
            const QByteArray bytes = s->toUtf8();
            std::vector<long> starts;
            for (long i = 0; i < n; ++i)
                starts.push_back(edit->SendScintilla(Sci::SCI_GETSELECTIONNSTART, i));
            std::sort(starts.begin(), starts.end());
            for (auto it = starts.rbegin(); it != starts.rend(); ++it)
                edit->SendScintilla(Sci::SCI_INSERTTEXT, *it, bytes.constData());
            return;
        }
        edit->replaceSelectedText(insertAtColumn(edit->selectedText(), *s));
        return;
    }
    selectWholeRows(edit);
    const QString rows = selectedFileText(edit);
    replaceSelectedFileText(edit,
                            where == 0 ? insertAtLineStarts(rows, *s) : insertAtLineEnds(rows, *s));
}

void TForm1Zunfor::menuEditInsStringToFirstClick() { procInsertString(0); }
void TForm1Zunfor::menuEditInsStringToPosClick() { procInsertString(1); }
void TForm1Zunfor::menuEditInsStringToEndClick() { procInsertString(2); }

// ---- moving lines ------------------------------------------------------------------

void TForm1Zunfor::procMoveLine(bool up)
{
    procRefresh();
    if (TZunEdit* edit = focusedEdit())
        edit->moveLine(up);
}

void TForm1Zunfor::menuEditSortOneUpClick() { procMoveLine(true); }
void TForm1Zunfor::menuEditSortOneDownClick() { procMoveLine(false); }
