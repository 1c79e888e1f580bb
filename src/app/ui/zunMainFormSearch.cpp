// The Search menu's find and replace in the current document, through the one search
// engine of search/core.
#include "app/ui/zunMainForm.h"
#include "documents/core/softbreaks.h"
#include "documents/ui/zunDocPage.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "projects/core/projectmodel.h"
#include "search/core/textsearch.h"
#include "search/ui/zunFindReplaceForm.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

using namespace Zun;

namespace {

using Sci = QsciScintillaBase;

const QString kEndReached = QStringLiteral("ファイルの末尾まで検索しました。");

// The editor's text and the conversions between its byte positions and the text's
// character indexes (UTF-16, as the search engine counts). The search sees the file's
// text: display breaks of long lines are not in it, so a match may run across one.
struct EditorText {
    explicit EditorText(TZunEdit* edit)
        : view(editorText(edit)), rows(edit->doc().softBreakRows() > 0),
          utf8(rows ? withoutSoftBreaks(view) : view), text(QString::fromUtf8(utf8))
    {
    }
    qsizetype indexOf(long viewPosition) const
    {
        const qsizetype at = rows ? documentPositionOf(view, viewPosition) : viewPosition;
        return QString::fromUtf8(utf8.left(at)).size();
    }
    // Where a match ends; startOf is where one starts (after a display break, not before).
    long positionOf(qsizetype index) const
    {
        const qsizetype at = QStringView(text).left(index).toUtf8().size();
        return long(rows ? viewPositionOf(view, at) : at);
    }
    long startOf(qsizetype index) const
    {
        const long at = positionOf(index);
        return rows && isSoftBreakAt(view, at) ? at + 1 : at;
    }
    QByteArray view;
    bool rows;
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
    connect(Form4FindReplace, &TForm4FindReplace::inFilesRequested, this,
            &TForm1Zunfor::procStartInFiles);
}

// The word at the caret (or the selection) starts the dialog.
QString TForm1Zunfor::funcInitialFindWord()
{
    TZunEdit* edit = focusedEdit();
    int line = 0, index = 0;
    edit->getCursorPosition(&line, &index);
    if (!edit->hasSelectedText() && edit->text(line).trimmed().size() > 2)
        edit->CommandDispatcher(TZunEdit::cmSelectWord);
    return edit->selectedText();
}

void TForm1Zunfor::procShowFindDialog(bool replace)
{
    procRefresh();
    if (!focusedEdit())
        return;
    procSetStatusBarString(StatusPanel::Message, QString());
    const QString word = funcInitialFindWord();
    replace ? Form4FindReplace->procSetupReplace(word) : Form4FindReplace->procSetupFind(word);
    Form4FindReplace->exec();
}

void TForm1Zunfor::menuSearchWordClick()
{
    if (procHexSearchCommand(HexSearchCommand::Find))
        return;
    procShowFindDialog(false);
}
void TForm1Zunfor::menuSearchReplaceClick()
{
    if (procHexSearchCommand(HexSearchCommand::Replace))
        return;
    procShowFindDialog(true);
}

void TForm1Zunfor::menuSearchNextClick()
{
    if (procHexSearchCommand(HexSearchCommand::Next))
        return;
    Form4FindReplace->OptRegExp ? procOnFindRE() : procOnFind();
}

void TForm1Zunfor::menuSearchPreviewClick()
{
    if (procHexSearchCommand(HexSearchCommand::Previous))
        return;
    Form4FindReplace->OptRegExp ? procOnBackFindRE() : procOnBackFind();
}

bool TForm1Zunfor::procFindInDocument(bool backward, bool reportBadPattern)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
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
    // Forward from the caret or the end of the last match: an empty match right there was
    // found already.
    const SearchMatch m = backward ? search.findPrevious(t.text, t.indexOf(selStart))
                                   : search.findNext(t.text, t.indexOf(selEnd), true);
    if (!m.found()) {
        // The next find starts over from the other end.
        const long line = backward ? edit->lines() - 1 : 0;
        edit->SendScintilla(Sci::SCI_GOTOPOS, edit->SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
        // The editor clears the message when it sees the caret moved (at the release of
        // F3, for one): it learns of the jump here, before the message is shown.
        edit->procCaretMoved();
        procSetStatusBarString(StatusPanel::Message, kEndReached);
        return false;
    }
    const long start = t.startOf(m.start);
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

// The editor a replace may change and the search it runs; none when the focused editor
// is read-only or the pattern or replacement is refused.
TZunEdit* TForm1Zunfor::funcReplaceTarget(std::optional<TextSearch>& search)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit || edit->isReadOnly())
        return nullptr;
    search.emplace(documentSearch(Form4FindReplace, edit, true));
    return funcReplaceAllowed(*search) ? edit : nullptr;
}

void TForm1Zunfor::procOnReplace()
{
    std::optional<TextSearch> found;
    TZunEdit* edit = funcReplaceTarget(found);
    if (!edit)
        return;
    const TextSearch& search = *found;
    int count = 0;
    const EditorText t(edit);
    const long selStart = edit->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = edit->SendScintilla(Sci::SCI_GETSELECTIONEND);
    // The match the last find selected is the one replaced.
    const SearchMatch m = search.findNext(t.text, t.indexOf(selStart));
    if (m.found() && t.startOf(m.start) == selStart && t.positionOf(m.end()) == selEnd) {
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
    std::optional<TextSearch> found;
    TZunEdit* edit = funcReplaceTarget(found);
    if (!edit)
        return;
    const TextSearch& search = *found;
    const EditorText t(edit);
    const qsizetype from = Form4FindReplace->ReplaceArea == 0
                               ? 0
                               : t.indexOf(edit->SendScintilla(Sci::SCI_GETCURRENTPOS));
    const QList<TextEdit> replaced =
        search.replacements(t.text, from, withBreaksOf(edit, Form4FindReplace->ReplaceWord));
    edit->replaceRanges(viewEditsOf(t.view, t.rows, t.text, replaced));
    procSetStatusBarString(StatusPanel::Message,
                           QStringLiteral("%1件置換しました。").arg(replaced.size()));
}

// ---- runs in files ------------------------------------------------------------------

namespace {
enum : int { SearchResultTab = 0 };
} // namespace

void TForm1Zunfor::menuSearchInFilesClick()
{
    procShowInFilesDialog(false);
}
void TForm1Zunfor::menuReplaceInFilesClick()
{
    procShowInFilesDialog(true);
}

// The folder of the current document (of the program without one) and the word at its
// caret start the dialog.
void TForm1Zunfor::procShowInFilesDialog(bool replace)
{
    if (m_searchThread)
        return; // one run at a time
    procRefresh();
    QString directory =
        QDir::toNativeSeparators(m_homeStartDir.isEmpty() ? m_programDir : m_homeStartDir);
    QString word;
    if (TZunEdit* edit = focusedEdit()) {
        word = funcInitialFindWord();
        if (!edit->FileName().isEmpty())
            directory = QFileInfo(edit->FileName()).absolutePath();
    }
    procSetStatusBarString(StatusPanel::Message, QString());
    if (replace)
        Form4FindReplace->procSetupReplaceInFiles(directory, word);
    else
        Form4FindReplace->procSetupFindInFiles(directory, word, PageControlZunTree->count() > 0);
    InFilesRunning = true;
    Form4FindReplace->exec();
    InFilesRunning = !m_searchThread.isNull();
}

void TForm1Zunfor::menuSearchReplaceInFilesStopClick()
{
    procOnStopSearch();
}

class MainFormReplaceUndoHost : public ReplaceUndoHost {
public:
    explicit MainFormReplaceUndoHost(TForm1Zunfor* form) : m_form(form) {}
    bool askYesNo(const QString& question) override
    {
        return showMessage(m_form, question, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Question) == QMessageBox::Yes;
    }
    void showInResultPane(const QStringList& lines) override
    {
        m_form->procOpenOutputArea();
        m_form->PageControlZunOutPut->setCurrentIndex(SearchResultTab);
        TZunListBox* pane = m_form->ListBoxZunSearchResult;
        pane->clear();
        pane->ResultFirstLine = pane->ResultLastLine = -1;
        pane->addLines(lines);
    }
    void offerReload(const QStringList& files) override { m_form->procCheckChangedFiles(files); }
    void searchStateChanged() override { m_form->procOnSearchtop(); }

private:
    TForm1Zunfor* m_form;
};

void TForm1Zunfor::menuSearchReplaceInFilesUndoClick()
{
    if (!funcReplaceUndoAllowed())
        return;
    MainFormReplaceUndoHost host(this);
    putBackLastReplace(*m_replaceUndo, host);
}

void TForm1Zunfor::startReplaceUndo(const QString& recoveryRoot)
{
    const QString folder = replaceUndoFolderFor(recoveryRoot);
    if (!folder.isEmpty())
        m_replaceUndo = std::make_shared<ReplaceUndoStore>(folder);
}

bool TForm1Zunfor::funcReplaceUndoAllowed() const
{
    return m_replaceUndo && !m_searchThread && m_replaceUndo->count() > 0;
}

void TForm1Zunfor::procOnStopSearch()
{
    InFilesRunning = false;
    if (m_searchThread)
        m_searchThread->requestStop();
}

void TForm1Zunfor::procOnSearchtop()
{
    enableCategory(MenuCategory::Search);
}

namespace {

InFilesParams runParams(const TForm4FindReplace* d, bool replace)
{
    InFilesParams p;
    p.filter = d->FilterText;
    p.singleFile = d->SingleFileFilter;
    p.findWord = d->FindWord;
    p.replaceWord = replace ? d->ReplaceWord : QString();
    p.options = SearchOptions{d->OptMatchCase, d->OptWholeWord, d->OptRegExp, d->OptRegExp};
    p.locale = processLocale();
    return p;
}

} // namespace

void TForm1Zunfor::procStartInFiles(bool project, bool directory)
{
    const bool replace = Form4FindReplace->DialogMode == TForm4FindReplace::ReplaceInFiles;
    QList<InFilesParams> runs;
    if (project) {
        InFilesParams p = runParams(Form4FindReplace, replace);
        p.mode = replace ? InFilesMode::ReplaceInProject : InFilesMode::FindInProject;
        if (!funcProjectRunParams(p)) {
            showMessage(this, QStringLiteral("プロジェクトを選択して下さい。"));
            if (replace)
                InFilesRunning = false;
            return;
        }
        runs << p;
    }
    if (directory) {
        InFilesParams p = runParams(Form4FindReplace, replace);
        p.mode = replace ? InFilesMode::ReplaceInDirectory : InFilesMode::FindInDirectory;
        p.descend = true;
        p.directory = QDir::fromNativeSeparators(Form4FindReplace->DirectoryText);
        runs << p;
    }
    if (runs.isEmpty())
        return;
    // A new replace run can no longer take back the previous one's files.
    // A store that could not be made refuses every keep, so each file then stays as it
    // is and its line in the pane says why.
    if (replace && m_replaceUndo) {
        m_replaceUndo->begin();
        for (InFilesParams& p : runs)
            p.undo = m_replaceUndo;
    }
    procStartSearchThread(runs);
}

void TForm1Zunfor::procOnFindInDirectory()
{
    procStartInFiles(false, true);
}

// The whole project or the selected group, as the dialog chose.
bool TForm1Zunfor::funcProjectRunParams(InFilesParams& params)
{
    ProjectModel* project = currentProject();
    ProjectNode* selected = selectedProjectNode();
    if (!project || !selected)
        return false;
    params.projectFiles =
        projectRunPaths(Form4FindReplace->WholeProject ? *project->root() : *selected);
    return true;
}

void TForm1Zunfor::procStartSearchThread(const QList<InFilesParams>& runs)
{
    procOpenOutputArea();
    PageControlZunOutPut->setCurrentIndex(SearchResultTab);
    TZunListBox* pane = ListBoxZunSearchResult;
    pane->clear();
    pane->ResultFirstLine = pane->ResultLastLine = -1;
    const InFilesParams& first = runs.first();
    const bool replace = first.mode == InFilesMode::ReplaceInDirectory ||
                         first.mode == InFilesMode::ReplaceInProject;
    // Plain finds select what they found when a result is opened.
    pane->ResultMatchLength = replace || first.options.regExp ? 0 : int(first.findWord.size());

    auto* thread = new TZunSearchThread(runs, this);
    m_searchThread = thread;
    InFilesRunning = true;
    connect(thread, &TZunSearchThread::linesReady, pane, &TZunListBox::addLinePieces);
    connect(thread, &TZunSearchThread::lineChanged, pane, &TZunListBox::setLineText);
    connect(thread, &TZunSearchThread::runFinished, this,
            [this, thread, pane, replace](const InFilesOutcome& outcome) {
                pane->ResultFirstLine = outcome.firstResultLine;
                pane->ResultLastLine = outcome.lastResultLine;
                pane->moveCursor(QTextCursor::End);
                pane->ensureCursorVisible();
                InFilesRunning = false;
                Form4FindReplace->DialogMode = TForm4FindReplace::Closed;
                if (m_searchThread == thread)
                    m_searchThread = nullptr;
                thread->deleteLater();
                if (replace && m_replaceUndo)
                    if (const int files = m_replaceUndo->count(); files > 0)
                        pane->addLines({replaceUndoSummaryLine(files)});
                procOnSearchtop();
                // Pages whose files were rewritten offer to reload them; the question is
                // a modal box, so it runs from the window's own queue, not from here.
                if (!outcome.changedFiles.isEmpty()) {
                    const QStringList changed = outcome.changedFiles;
                    QMetaObject::invokeMethod(
                        this, [this, changed] { procCheckChangedFiles(changed); },
                        Qt::QueuedConnection);
                }
            });
    thread->start();
}

void TForm1Zunfor::procCheckChangedFiles(const QStringList& files)
{
    for (int i = 0; i < PageControlZunEdit->count(); ++i) {
        auto* page = qobject_cast<TZunDocPage*>(PageControlZunEdit->widget(i));
        TZunEdit* edit = page ? page->mainEdit() : nullptr;
        if (edit && !edit->FileName().isEmpty() &&
            files.contains(QFileInfo(edit->FileName()).absoluteFilePath()))
            procCheckFileStamp(edit);
    }
    updateStatusFromPage();
}
