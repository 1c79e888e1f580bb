// The Search menu's find and replace in the current document, through the one search
// engine of search/core.
#include "app/ui/zunMainForm.h"

#include "app/core/windowparts.h"
#include "documents/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "search/core/textsearch.h"
#include "search/ui/zunFindReplaceForm.h"
#include "tools/ui/zunMessage.h"

using namespace Zun;

namespace {

using Sci = QsciScintillaBase;

const QString kEndReached = QStringLiteral("ファイルの末尾まで検索しました。");

// The editor's text and the conversions between its byte positions and the text's
// character indexes (UTF-16, as the search engine counts).
struct EditorText {
    explicit EditorText(TZunEdit* edit) : utf8(editorText(edit)), text(QString::fromUtf8(utf8)) {}
    qsizetype indexOf(long bytePosition) const
    {
        return QString::fromUtf8(utf8.left(bytePosition)).size();
    }
    long positionOf(qsizetype index) const
    {
        return long(QStringView(text).left(index).toUtf8().size());
    }
    QByteArray utf8;
    QString text;
};

// Texts from the multi-line box break lines with LF; the document may break them otherwise.
QString withBreaksOf(const TZunEdit* edit, QString text)
{
    const QString lineBreak = edit->lineBreak();
    if (!text.contains(QLatin1Char('\n')) || lineBreak == QLatin1String("\n"))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(QLatin1Char('\n'), lineBreak);
}

TextSearch documentSearch(const TForm4FindReplace* d, const TZunEdit* edit, bool multiLine)
{
    return TextSearch(
        withBreaksOf(edit, d->FindWord),
        SearchOptions{d->OptMatchCase, d->OptWholeWord, d->OptRegExp, d->OptRegExp && multiLine});
}

} // namespace

void TForm1Zunfor::connectFindDialog()
{
    Form4FindReplace = new TForm4FindReplace(this);
    connect(Form4FindReplace, &TForm4FindReplace::findRequested, this,
            [this](bool backward) { backward ? menuSearchPreviewClick() : menuSearchNextClick(); });
    connect(Form4FindReplace, &TForm4FindReplace::replaceRequested, this,
            [this](bool one) { one ? procOnReplace() : procOnReplaceAll(); });
}

// The word at the caret (or the selection) starts the dialog.
QString TForm1Zunfor::funcInitialFindWord()
{
    int line = 0, index = 0;
    FocusedEdit->getCursorPosition(&line, &index);
    if (!FocusedEdit->hasSelectedText() && FocusedEdit->text(line).trimmed().size() > 2)
        FocusedEdit->CommandDispatcher(TZunEdit::cmSelectWord);
    return FocusedEdit->selectedText();
}

void TForm1Zunfor::procShowFindDialog(bool replace)
{
    procRefresh();
    if (!FocusedEdit)
        return;
    procSetStatusBarString(StatusPanel::Message, QString());
    const QString word = funcInitialFindWord();
    replace ? Form4FindReplace->procSetupReplace(word) : Form4FindReplace->procSetupFind(word);
    Form4FindReplace->exec();
}

void TForm1Zunfor::menuSearchWordClick()
{
    procShowFindDialog(false);
}
void TForm1Zunfor::menuSearchReplaceClick()
{
    procShowFindDialog(true);
}

void TForm1Zunfor::menuSearchNextClick()
{
    Form4FindReplace->OptRegExp ? procOnFindRE() : procOnFind();
}

void TForm1Zunfor::menuSearchPreviewClick()
{
    Form4FindReplace->OptRegExp ? procOnBackFindRE() : procOnBackFind();
}

bool TForm1Zunfor::procFindInDocument(bool backward, bool reportBadPattern)
{
    procRefresh();
    TZunEdit* edit = FocusedEdit;
    if (!edit)
        return false;
    // Backward finds take no multi-line regular expressions.
    const TextSearch search = documentSearch(Form4FindReplace, edit, !backward);
    if (!search.isValid() && reportBadPattern && !Form4FindReplace->FindWord.isEmpty()) {
        showMessage(this, QStringLiteral("パラメータに誤りがあります"), QMessageBox::Ok,
                    QMessageBox::Critical, QStringLiteral("検索"));
    }
    const EditorText t(edit);
    const long selStart = edit->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = edit->SendScintilla(Sci::SCI_GETSELECTIONEND);
    const SearchMatch m = backward ? search.findPrevious(t.text, t.indexOf(selStart))
                                   : search.findNext(t.text, t.indexOf(selEnd), selStart == selEnd);
    if (!m.found()) {
        procSetStatusBarString(StatusPanel::Message, kEndReached);
        // The next find starts over from the other end.
        const long line = backward ? edit->lines() - 1 : 0;
        edit->SendScintilla(Sci::SCI_GOTOPOS, edit->SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
        return false;
    }
    const long start = t.positionOf(m.start);
    edit->SendScintilla(Sci::SCI_SETSEL, start, t.positionOf(m.end()));
    // A match below the first half of the window comes to its middle.
    const int caretLine = int(edit->SendScintilla(Sci::SCI_LINEFROMPOSITION, start));
    const int visible = int(edit->SendScintilla(Sci::SCI_LINESONSCREEN));
    if (caretLine > edit->firstVisibleLine() + visible / 2)
        edit->setFirstVisibleLine(qMax(0, caretLine - visible / 2));
    return true;
}

void TForm1Zunfor::procOnFind()
{
    procFindInDocument(false, false);
}
void TForm1Zunfor::procOnFindRE()
{
    procFindInDocument(false, true);
}
void TForm1Zunfor::procOnBackFind()
{
    procFindInDocument(true, false);
}
void TForm1Zunfor::procOnBackFindRE()
{
    procFindInDocument(true, true);
}

// Refuses a pattern that does not compile and a replacement naming a missing group:
// nothing is replaced on any path then.
bool TForm1Zunfor::funcReplaceAllowed(const TextSearch& search)
{
    if (search.isValid() && search.replacementValid(Form4FindReplace->ReplaceWord))
        return true;
    showMessage(this, QStringLiteral("パラメータに誤りがあります"), QMessageBox::Ok,
                QMessageBox::Critical, QStringLiteral("検索"));
    return false;
}

void TForm1Zunfor::procOnReplace()
{
    procRefresh();
    TZunEdit* edit = FocusedEdit;
    if (!edit || edit->isReadOnly())
        return;
    const TextSearch search = documentSearch(Form4FindReplace, edit, true);
    if (!funcReplaceAllowed(search))
        return;
    int count = 0;
    const EditorText t(edit);
    const long selStart = edit->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = edit->SendScintilla(Sci::SCI_GETSELECTIONEND);
    // The match the last find selected is the one replaced.
    const SearchMatch m = search.findNext(t.text, t.indexOf(selStart));
    if (m.found() && t.positionOf(m.start) == selStart && t.positionOf(m.end()) == selEnd) {
        TZunEdit::UndoStep step(edit);
        edit->replaceSelectedText(
            search.replacementFor(t.text, m, withBreaksOf(edit, Form4FindReplace->ReplaceWord)));
        count = 1;
    }
    procOnFind();
    procSetStatusBarString(StatusPanel::Message, QStringLiteral("%1件置換しました。").arg(count));
}

void TForm1Zunfor::procOnReplaceAll()
{
    procRefresh();
    TZunEdit* edit = FocusedEdit;
    if (!edit || edit->isReadOnly())
        return;
    const TextSearch search = documentSearch(Form4FindReplace, edit, true);
    if (!funcReplaceAllowed(search))
        return;
    const EditorText t(edit);
    const qsizetype from = Form4FindReplace->ReplaceArea == 0
                               ? 0
                               : t.indexOf(edit->SendScintilla(Sci::SCI_GETCURRENTPOS));
    const TextSearch::Replaced r =
        search.replaceAll(t.text, from, withBreaksOf(edit, Form4FindReplace->ReplaceWord));
    if (r.count > 0) {
        // One replacement of everything from the first position on: one undo step and
        // one repaint, however many matches there were.
        const long start = t.positionOf(from);
        const QByteArray tail = QStringView(r.text).mid(from).toUtf8();
        TZunEdit::UndoStep step(edit);
        edit->SendScintilla(Sci::SCI_SETTARGETRANGE, start, long(t.utf8.size()));
        edit->SendScintilla(Sci::SCI_REPLACETARGET, long(tail.size()), tail.constData());
    }
    procSetStatusBarString(StatusPanel::Message, QStringLiteral("%1件置換しました。").arg(r.count));
}
