// Pages of the document area: build, open, activate, save and close.
#include "app/ui/zunMainForm.h"

#include "documents/core/filetypes.h"
#include "documents/core/textmemory.h"
#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "editor/ui/zunWordListThread.h"
#include "hex/ui/zunEditPageHex.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunMessage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMenu>
#include <QLabel>
#include <QVBoxLayout>

using namespace Zun;

namespace {
// Prefix for the caption of save questions; the page caption is appended to it.
const QString kSaveCaption = QStringLiteral("ファイル保存 : ");
const QString kOpenCaption = QStringLiteral("ファイルを開く");
const QString kNotFound = QStringLiteral("ファイルは見つかりません。");

// The answer of a box as the modal result the save questions keep.
int modalResult(QMessageBox::StandardButton button)
{
    // Yes and No map to their own answers. Any other button, including Cancel, becomes
    // AnswerCancel.
    switch (button) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    default:
        return AnswerCancel;
    }
}
} // namespace

// Builds a text page around a new editor that shares its document with the page. The caller
// receives the editor through editOut and adds the page to the page control.
TZunDocPage* TForm1Zunfor::buildTextPage(TZunEdit** editOut)
{
    auto* edit = new TZunEdit;
    auto* page = new TZunDocPage(PageKind::Text, edit->sharedDoc());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit);
    page->setMainEdit(edit);
    // Attaching connects and prepares the editor before the ruler and banner exist.
    attachEditor(edit);
    // Both widgets go in at index 0. After addWidget the layout is [edit]; the ruler makes it
    // [ruler, edit], and the banner makes it [banner, ruler, edit].
    layout->insertWidget(0, buildRulerPanel(edit, page));
    layout->insertWidget(0, buildSoftBreakBanner(edit, page));
    *editOut = edit;
    return page;
}

QWidget* TForm1Zunfor::buildSoftBreakBanner(TZunEdit* edit, QWidget* page)
{
    auto* banner = new QLabel(page);
    banner->setObjectName(QStringLiteral("LabelSoftBreaks"));
    banner->setWordWrap(true);
    banner->setMargin(4);
    banner->setStyleSheet(QStringLiteral("background: #FFF8C4; color: #000000;"));
    banner->hide();
    // The count comes from softBreaksChanged. A count of 0 hides the banner; a count of 3 shows it
    // with 3 in the text.
    connect(edit, &TZunEdit::softBreaksChanged, banner, [banner](int rows) {
        banner->setText(QStringLiteral("長い行を表示のために %1 か所で折り返しています。"
                                       "折り返しは表示だけのもので、保存される内容は変わりません"
                                       " (行番号と桁位置は表示上の行で数えます)。")
                            .arg(rows));
        banner->setVisible(rows > 0);
    });
    return banner;
}

QFont TForm1Zunfor::editFont() const
{
    // An empty font name, or a size of 0 or less, falls back to the defaults, so a blank setting
    // still gives a font.
    QFont font(m_settings.editFontName.isEmpty() ? defaultFontName() : m_settings.editFontName,
               m_settings.editFontSize > 0 ? m_settings.editFontSize : kDefaultEditFontSize);
    // The monospace hint lets Qt pick a fixed-pitch face when the named font is not available.
    font.setStyleHint(QFont::Monospace);
    return font;
}

void TForm1Zunfor::attachEditor(TZunEdit* edit)
{
    edit->setFont(editFont());
    // The window filters the editor's events, so eventFilter can record which view of a page last
    // had the focus.
    edit->installEventFilter(this);
    connect(TZunWordListThread::attach(edit), &TZunWordListThread::statusText, this,
            [this](const QString& text) { procSetStatusBarString(StatusPanel::Message, text); });
    // The unsaved mark follows only the current page's focused or main editor. A change in a
    // background page leaves the status bar alone.
    connect(edit, &QsciScintilla::modificationChanged, this, [this, edit] {
        if (edit == focusedEdit() || edit == mainEdit())
            procSetStatusBarString(StatusPanel::Unsaved,
                                   edit->IsSaved() ? QString() : QStringLiteral("*"));
    });
    connect(edit, &QWidget::customContextMenuRequested, this, &TForm1Zunfor::showEditPopup);
    setUpEditor(edit);
    watchForRecovery(edit);
}

// ---- building pages -----------------------------------------------------------------

bool TForm1Zunfor::procOpenTextPage(QString fileName, bool newDocument)
{
    // The memory check applies only to existing files; a new document has nothing to load.
    if (!newDocument) {
        const qint64 size = QFileInfo(fileName).size();
        // When the text would run short of available memory, the user is offered binary mode.
        // Answering No goes on with the text page anyway.
        if (const qint64 available = availableMemory(); textWouldRunShort(size, available)) {
            const QString path = QFileInfo(fileName).absoluteFilePath();
            if (showMessage(this, binaryInsteadQuestion(path, size, available),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                            kOpenCaption) == QMessageBox::Yes)
                return procOpenBinaryPage(fileName);
        }
    }
    TZunEdit* edit = nullptr;
    TZunDocPage* page = buildTextPage(&edit);
    // The pending position is taken and cleared before loading. It therefore applies to this page
    // only, and a failed load does not pass it on to the next open.
    const FileSpec pos = PendingFilePos;
    PendingFilePos = FileSpec{};
    QString caption;
    if (newDocument) {
        // Untitled pages are numbered from m_untitledCount, which only grows; closing an untitled
        // page does not free its number.
        caption = QStringLiteral("Zunforo%1.txt").arg(m_untitledCount++);
        edit->doc().markUnsaved();
    } else {
        // The wait cursor is restored before any failure box appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const LoadResult r = procLoadFile(edit, QFileInfo(fileName).absoluteFilePath());
        QApplication::restoreOverrideCursor();
        if (!r.ok) {
            // The page and its editor are discarded before the failure is reported.
            // reportOpenFailure may still open the file as binary, but this call returns false.
            delete page;
            reportOpenFailure(fileName, r.error, r.message);
            return false;
        }
        caption = QFileInfo(fileName).fileName();
        // Prepared after loading, so the highlighter and colours follow the loaded file's name.
        prepareEditorForFile(edit);
        // Caret to the start of its line without scrolling it into view: scrolling lays
        // out the whole line, seconds for a file that is one long line. The saved top line
        // shows it.
        const long caret = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                               static_cast<unsigned long>(qMax(0, pos.line - 1)));
        // Positions are 1-based. A pending line of 10 puts the caret at the start of document line
        // index 9, and a line of 0 or less gives index 0.
        edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
        // Up and Down keep the caret's column; measuring it lays the line out too.
        if (edit->SendScintilla(QsciScintillaBase::SCI_LINELENGTH,
                                static_cast<unsigned long>(qMax(0, pos.line - 1))) < 100000)
            edit->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
        // The top line is 1-based in the same way, so a top of 1 or less shows the first line.
        edit->setFirstVisibleLine(qMax(0, pos.top - 1));
    }
    page->setCaption(caption);
    // The page is appended, given the text icon and made current before the status bar and title
    // are refreshed.
    const int i = PageControlZunEdit->addPage(page, caption);
    PageControlZunEdit->setTabIcon(i, pageIcon(PageKind::Text));
    PageControlZunEdit->setCurrentIndex(i);
    procRefresh();
    updateStatusFromPage();
    // The title changes only once the window has been activated. A new document uses the caption
    // mode; a loaded file uses its file name.
    if (WindowActivated)
        procSetTitle(newDocument ? TitleMode::Caption : TitleMode::File, edit->FileName());
    return true;
}

bool TForm1Zunfor::reportOpenFailure(const QString& fileName, const LoadError error,
                                     const QString& message)
{
    const QString text = QStringLiteral("ファイルを開けませんでした。\n") + message;
    // Only a TooLarge failure offers binary mode. Any other error shows a warning and returns
    // false.
    if (error != LoadError::TooLarge) {
        showMessage(this, text, QMessageBox::Ok, QMessageBox::Warning, kOpenCaption);
        return false;
    }
    const auto answer = showMessage(this, text + QStringLiteral("\nバイナリモードで開きますか？"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                                    kOpenCaption);
    // Returns true only when the user answers Yes and the binary page opens.
    return answer == QMessageBox::Yes && procOpenBinaryPage(fileName);
}

bool TForm1Zunfor::procOpenBinaryPage(QString fileName, bool titleMode1)
{
    // A binary page has a Document of its own rather than one shared with a text editor.
    auto doc = std::make_shared<Document>();
    auto* page = new TZunDocPage(PageKind::Binary, doc);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hex = new TZunEditHex(doc, page);
    page->setHexView(hex);
    // The reason from notOpenableReason is checked before any loading and takes priority in the
    // message. Otherwise the hex view's lastError is shown.
    const QString why = notOpenableReason(fileName);
    if (!why.isEmpty() || !hex->loadFromFile(fileName)) {
        const QString reason = why.isEmpty() ? hex->lastError() : why;
        delete page;
        showMessage(this,
                    QStringLiteral("ファイルを開けませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), reason),
                    QMessageBox::Ok, QMessageBox::Warning, kOpenCaption);
        return false;
    }
    // The position stays pending: reopening the last run reads it after this.
    hex->SelStart = PendingFilePos.line;
    // Unlike on a text page, the stored line and top are used as they are, without subtracting 1.
    hex->TopRow = PendingFilePos.top;
    procSetupHexPage(layout, hex);
    // The hex view is filtered like the editors, so eventFilter records when it gets the focus.
    hex->installEventFilter(this);
    page->setCaption(QFileInfo(fileName).fileName());
    const int i = PageControlZunEdit->addPage(page, page->caption());
    PageControlZunEdit->setTabIcon(i, pageIcon(PageKind::Binary));
    PageControlZunEdit->setCurrentIndex(i);
    procRefresh();
    if (WindowActivated)
        procSetTitle(titleMode1 ? TitleMode::Caption : TitleMode::File, doc->fileName());
    return true;
}

// Returns the new page's main editor, or null when the page did not open.
TZunEdit* TForm1Zunfor::procNewFile()
{
    if (!procOpenTextPage(QString(), true))
        return nullptr;
    return mainEdit();
}

bool TForm1Zunfor::procOpenFile(QString fileName, int itemNumber)
{
    Q_UNUSED(itemNumber) // project items arrive with the project tree
    procRefresh();
    // The history records the absolute path, and only after the page has opened.
    if (!procOpenTextPage(fileName, false))
        return false;
    procAddFileHistory(QFileInfo(fileName).absoluteFilePath());
    return true;
}

bool TForm1Zunfor::procOpenBinaryFile(QString fileName)
{
    procRefresh();
    return procOpenBinaryPage(fileName, false);
}

// ---- the active page ----------------------------------------------------------------

TZunDocPage* TForm1Zunfor::currentPage() const
{
    // Returns null when there is no page control yet or when the current widget is not a document
    // page.
    return PageControlZunEdit ? qobject_cast<TZunDocPage*>(PageControlZunEdit->currentWidget())
                              : nullptr;
}

TZunEdit* TForm1Zunfor::focusedEdit() const
{
    TZunDocPage* page = currentPage();
    return page ? page->focusedEdit() : nullptr;
}

TZunEdit* TForm1Zunfor::mainEdit() const
{
    TZunDocPage* page = currentPage();
    return page ? page->mainEdit() : nullptr;
}

TZunEdit* TForm1Zunfor::subEdit() const
{
    TZunDocPage* page = currentPage();
    return page ? page->subEdit() : nullptr;
}

TZunEditHex* TForm1Zunfor::hexView() const
{
    TZunDocPage* page = currentPage();
    return page ? page->hexView() : nullptr;
}

QString TForm1Zunfor::currentDir() const
{
    TZunDocPage* page = currentPage();
    const QString& file = page ? page->document().fileName() : QString();
    const QString dir = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    // A root folder counts as none, as an untitled page does.
    return dir.size() > 2 ? dir : funcStartDir();
}

void TForm1Zunfor::procRefresh()
{
    TZunDocPage* page = currentPage();
    if (!page) {
        // With no page, the caret panel shows empty labels and the other listed panels are
        // cleared. The read-only panel is not among those cleared.
        procSetStatusBarString(StatusPanel::Caret, QStringLiteral("Line :  - Col :  Total : "));
        for (int p : {StatusPanel::Unsaved, StatusPanel::LineEnding, StatusPanel::Encoding,
                      StatusPanel::Message})
            procSetStatusBarString(p, QString());
        return;
    }
    // The two panes of a divided page share one ruler: its marker follows the focused one.
    TZunEdit* edit = page->focusedEdit();
    if (TZunRulerPanel* panel = TZunRulerPanel::of(edit))
        panel->watch(edit);
}

QWidget* TForm1Zunfor::funcGetFocusedEditObj() const
{
    // Only a text editor or a hex view counts; focus in any other widget gives null.
    QWidget* w = QApplication::focusWidget();
    if (qobject_cast<TZunEdit*>(w) || qobject_cast<TZunEditHex*>(w))
        return w;
    return nullptr;
}

bool TForm1Zunfor::funcEditObjectSaved() const
{
    // The hex view of a text page shows the page's document: it is as saved as the text.
    TZunDocPage* page = currentPage();
    // Having no page counts as saved, so an empty window asks no save question.
    return !page || page->document().isSaved();
}

void TForm1Zunfor::updateStatusFromPage()
{
    TZunDocPage* page = currentPage();
    if (!page)
        return;
    const Document& doc = page->document();
    procSetStatusBarString(StatusPanel::Unsaved, doc.isSaved() ? QString() : QStringLiteral("*"));
    // A focused text editor fills the line ending, encoding and read-only panels from the
    // document. Otherwise the hex view supplies the address and the binary encoding name.
    if (TZunEdit* edit = page->focusedEdit()) {
        edit->procUpdateStatusLine();
        procSetStatusBarString(StatusPanel::LineEnding, doc.lineEndingName());
        procSetStatusBarString(StatusPanel::Encoding, doc.encodingName());
        procSetStatusBarString(StatusPanel::ReadOnly, edit->isReadOnly()
                                                          ? QString::fromUtf8(ReadOnlyStatusText)
                                                          : QString());
    } else if (TZunEditHex* hex = page->hexView()) {
        procSetStatusBarString(StatusPanel::LineEnding, QString());
        procSetStatusBarString(StatusPanel::Caret, hex->procShowAddress());
        procSetStatusBarString(StatusPanel::Encoding, QString::fromLatin1(BinaryEncodingName));
        // A text page's byte view is never edited, whatever its document allows.
        procSetStatusBarString(StatusPanel::ReadOnly, page->kind() == PageKind::Binary
                                                          ? doc.readOnlyText()
                                                          : QString::fromUtf8(ReadOnlyStatusText));
    }
}

// Refresh, status and colours run on every page change. Focus and title are handled only once the
// window has been activated and a page is current.
void TForm1Zunfor::PageControlZunEditChange(int)
{
    procRefresh();
    updateStatusFromPage();
    // Colours follow the page even before the first activation (pages reopened at start).
    refreshPageEditors();
    TZunDocPage* page = currentPage();
    if (!WindowActivated || !page)
        return;
    const QString& file = page->document().fileName();
    TZunEdit* edit = page->focusedEdit();
    if (!edit) {
        if (TZunEditHex* hex = page->hexView()) {
            hex->setFocus();
            // A hex page without a file keeps the previous title.
            if (!file.isEmpty())
                procSetTitle(TitleMode::File, file);
        }
        return;
    }
    edit->setFocus();
    // The argument is false because procRefresh has already run above.
    procCheckEditObjectUpdated(false);
    procSetTitle(file.isEmpty() ? TitleMode::Caption : TitleMode::File, file);
}

void TForm1Zunfor::procCheckEditObjectUpdated(bool refresh)
{
    if (refresh)
        procRefresh();
    // The status bar is refreshed only when procCheckFileStamp returns true.
    if (TZunEdit* edit = focusedEdit(); edit && procCheckFileStamp(edit))
        updateStatusFromPage();
}

// ---- saving -------------------------------------------------------------------------

bool TForm1Zunfor::saveEditorAs(TZunEdit* edit, const QString& path)
{
    // Names are compared as absolute paths, so the same file given as a relative path is not
    // treated as a rename.
    const bool renamed = edit->FileName() != QFileInfo(path).absoluteFilePath();
    // Any outcome other than Saved stops here, and the editors are not prepared again.
    if (procSaveFile(edit, path, this) != SaveOutcome::Saved)
        return false;
    // A new name can mean another file type: highlighter and colours follow it in every
    // pane that shows the document.
    if (renamed)
        for (TZunEdit* e : {mainEdit(), subEdit()})
            if (e && &e->doc() == &edit->doc())
                prepareEditorForFile(e);
    return true;
}

QString TForm1Zunfor::askSaveName(const QString& proposed, int filterIndex,
                                  const QString& directory)
{
    FileDialogRequest req;
    req.save = true;
    req.title = QStringLiteral("名前を付けて保存");
    req.directory = directory;
    req.fileName = proposed;
    req.filters = dialogFilters(true);
    req.filterIndex = filterIndex;
    const FileDialogAnswer a = runFileDialog(this, req);
    // A cancelled dialog, or one with no file chosen, gives an empty string, which callers treat
    // as no save.
    if (!a.accepted || a.files.isEmpty())
        return QString();
    // The chosen filter can add a missing extension to the name.
    return completeExtension(a.files.first(), a.filterIndex);
}

bool TForm1Zunfor::procSaveCurrentPage()
{
    procRefresh();
    // Held weakly: the name dialog below runs an event loop in which a hand-over may
    // close pages.
    const QPointer<TZunDocPage> page = currentPage();
    if (!page)
        return false;
    // A binary page is saved through its hex view; the result is false if it has none.
    if (page->kind() == PageKind::Binary)
        return page->hexView() && procSaveHexPage(page->hexView());
    // The hex view of a text page shows the file: saving saves the text.
    QPointer<TZunEdit> edit = page->focusedEdit();
    if (!edit)
        edit = page->mainEdit();
    if (!edit)
        return false;
    const QString& file = page->document().fileName();
    // A file that still exists is saved in place. A path that is gone, or is no longer a file,
    // falls through to the name dialog.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        return saveEditorAs(edit, file);
    // No file yet, or it disappeared: ask for a name, starting in the program's folder (the home folder when installed).
    const QString name = askSaveName(page->caption(), 0, funcStartDir());
    // The page or editor may be gone after the dialog; in that case nothing is saved.
    if (name.isEmpty() || !page || !edit)
        return false;
    if (!saveEditorAs(edit, name))
        return false;
    // The caption takes the chosen name, and the history takes the document's file name as the
    // save left it.
    page->setCaption(QFileInfo(name).fileName());
    procAddFileHistory(page->document().fileName());
    return true;
}

void TForm1Zunfor::menuFileSaveClick()
{
    if (procSaveCurrentPage()) {
        procRefresh();
        updateStatusFromPage();
        TZunDocPage* page = currentPage();
        // After a successful save, the title names the current page's file, or is empty when no
        // page is current.
        procSetTitle(TitleMode::File, page ? page->document().fileName() : QString());
    }
}

void TForm1Zunfor::menuFileSaveAsClick()
{
    procRefresh();
    // Held weakly: the name dialog below runs an event loop in which a hand-over may
    // close pages.
    const QPointer<TZunDocPage> page = currentPage();
    if (!page)
        return;
    // Only a binary page saves its bytes; on a text page binary stays null.
    const QPointer<TZunEditHex> binary =
        page->kind() == PageKind::Binary ? page->hexView() : nullptr;
    // A text page is saved from its text: not while its byte view has the focus.
    const QPointer<TZunEdit> edit = page->focusedEdit();
    if (!edit && !binary)
        return;
    // The caption's extension picks the starting filter: "Notes.TXT" gives ".txt", and a caption
    // without an extension passes an empty string.
    const QString ext = QFileInfo(page->caption()).suffix().toLower();
    const QString name =
        askSaveName(page->caption(), saveFilterForExtension(ext.isEmpty() ? QString() : "." + ext),
                    currentDir());
    // These are checked again after the dialog, since the page or its views may have been closed
    // in the meantime.
    if (name.isEmpty() || !page || (!edit && !binary))
        return;
    if (binary) {
        // The status bar and title are updated only if the saved page is still the current one.
        if (procSaveHexPageAs(binary, name) && page == currentPage()) {
            procRefresh();
            updateStatusFromPage();
            procSetTitle(TitleMode::File, page->document().fileName());
        }
        return;
    }
    if (!saveEditorAs(edit, name))
        return;
    // Saving under a new name makes the document writable: both the editor and the document lose
    // their read-only state.
    edit->setReadOnly(false);
    page->document().dropReadOnlyMark();
    page->setCaption(QFileInfo(name).fileName());
    procAddFileHistory(page->document().fileName());
    // The title names the page shown, which may be another one by now.
    if (page != currentPage())
        return;
    procRefresh();
    updateStatusFromPage();
    procSetTitle(TitleMode::File, page->document().fileName());
}

// ---- opening from the menus ---------------------------------------------------------

void TForm1Zunfor::menuFileOpenClick() { openWithDialog(false); }
void TForm1Zunfor::menuFileOpenBinClick() { openWithDialog(true); }

void TForm1Zunfor::openWithDialog(bool binary)
{
    procRefresh();
    FileDialogRequest req;
    req.title = binary ? QStringLiteral("バイナリモード") : QStringLiteral("テキストモード");
    req.directory = currentDir();
    req.filters = dialogFilters(false);
    req.multiple = true;
    // Only text mode picks the starting filter from the current page's extension.
    if (TZunDocPage* page = currentPage(); page && !binary)
        req.filterIndex = openFilterForExtension(QFileInfo(page->caption()).suffix().toLower());
    const FileDialogAnswer a = runFileDialog(this, req);
    if (!a.accepted)
        return;
    for (const QString& f : a.files) {
        // The first missing file ends the loop with a message. Files opened before it stay open,
        // and the options are still saved.
        if (!QFileInfo::exists(f)) {
            showMessage(this, kNotFound, QMessageBox::Ok, QMessageBox::Critical, kOpenCaption);
            break;
        }
        if (binary) {
            procOpenBinaryFile(f);
        } else {
            // procParseFileSpec fills PendingFilePos. Its file name is opened here, and
            // procOpenTextPage takes its position.
            procParseFileSpec(f);
            procOpenFile(PendingFilePos.fileName);
        }
    }
    procSaveAppOption();
    procRefresh();
    // The focus moves only when exactly one page is open.
    if (PageControlZunEdit->count() == 1)
        procCtrlSetFocus();
}

void TForm1Zunfor::menuFileRecentClick(const QString& path)
{
    // A missing file is shown in a message, dropped from the history, and the menus are rebuilt.
    if (!QFileInfo::exists(path)) {
        showMessage(this, kNotFound, QMessageBox::Ok, QMessageBox::Critical, kOpenCaption);
        FileHistory.removeAll(path);
        rebuildHistoryMenus();
        return;
    }
    procParseFileSpec(path);
    if (procOpenTextPage(PendingFilePos.fileName, false))
        procAddFileHistory(QFileInfo(path).absoluteFilePath());
    procRefresh();
    if (PageControlZunEdit->count() == 1)
        procCtrlSetFocus();
    procSaveAppOption();
}

void TForm1Zunfor::menuFileRecentPrjClick(const QString& path)
{
    // With two or more tree pages, the command does nothing.
    if (PageControlZunTree->count() >= 2)
        return;
    if (!QFileInfo::exists(path)) {
        showMessage(this, kNotFound, QMessageBox::Ok, QMessageBox::Critical, kOpenCaption);
        ProjectHistory.removeAll(path);
        rebuildHistoryMenus();
        return;
    }
    procOpenProject(path);
}

void TForm1Zunfor::procAddFileHistory(const QString& path)
{
    addRecent(FileHistory, path);
    rebuildHistoryMenus();
}

void TForm1Zunfor::procAddProjectHistory(const QString& path)
{
    addRecent(ProjectHistory, path);
    rebuildHistoryMenus();
}

void TForm1Zunfor::rebuildHistoryMenus()
{
    // Both menus are rebuilt from scratch. The list pointer decides which click handler their
    // actions call.
    const std::pair<const char*, const QStringList*> menus[] = {
        {"menuFileHistory", &FileHistory}, {"menuFilePrjHistory", &ProjectHistory}};
    for (const auto& [name, list] : menus) {
        QMenu* menu = popupMenu(QLatin1String(name));
        if (!menu)
            continue;
        menu->clear();
        const bool files = list == &FileHistory;
        for (int i = 0; i < list->size(); ++i) {
            const QString path = list->at(i);
            // Items are numbered from 0 with an accelerator, so the fourth path reads "(&3) path".
            QAction* a = menu->addAction(QStringLiteral("(&%1) %2").arg(i).arg(path));
            // The path is captured by value, so an item keeps opening its own entry even after the
            // list changes.
            connect(a, &QAction::triggered, this, [this, path, files] {
                files ? menuFileRecentClick(path) : menuFileRecentPrjClick(path);
            });
        }
    }
}

// ---- closing ------------------------------------------------------------------------

bool TForm1Zunfor::procClosePage()
{
    procRefresh();
    // The page is fixed now: a question below runs its own event loop, in which a
    // hand-over may open pages and change the current index.
    const QPointer<TZunDocPage> page = currentPage();
    // With no page current there is nothing to close, which counts as success.
    if (!page)
        return true;
    const QString caption = page->caption();
    SaveQuestionSteps steps;
    // The caption is captured by reference. The steps run only inside decideClose below, while the
    // caption is still alive.
    steps.askSave = [this, &caption] {
        return modalResult(showMessage(
            this, QStringLiteral("ファイルが変更されています。\n保存しますか？"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
            kSaveCaption + caption));
    };
    steps.askApplyToAll = [this] {
        return modalResult(showMessage(this, QStringLiteral("以降、全て同じ動作にする。"),
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Question, kSaveCaption));
    };
    // Saving first makes the page current again, because procSaveCurrentPage works on the current
    // page. A page deleted in the meantime is not saved.
    steps.save = [this, &page] {
        if (!page)
            return false;
        if (PageControlZunEdit->currentWidget() != page)
            PageControlZunEdit->setCurrentWidget(page);
        return procSaveCurrentPage();
    };
    // A Keep decision ends the close and returns false.
    if (decideClose(SaveQuestions, funcEditObjectSaved(), steps) == CloseDecision::Keep)
        return false;
    // A page that disappeared during the questions counts as closed.
    if (!page)
        return true;
    PendingFilePos = FileSpec{};
    const int index = PageControlZunEdit->indexOf(page);
    // Selecting the left neighbour first makes it the current page after removal. For index 0, no
    // page is selected here.
    if (index > 0)
        PageControlZunEdit->setCurrentIndex(index - 1);
    PageControlZunEdit->removePage(index);
    delete page.data();
    if (PageControlZunEdit->count() == 0) {
        // Once the last page has closed, the title drops back to the plain mode.
        procSetTitle(TitleMode::Plain);
    }
    procRefresh();
    return true;
}

void TForm1Zunfor::popMenuTabCloseAnotherTabClick()
{
    procRefresh();
    if (!currentPage())
        return;
    // The kept page moves to index 0 and the last page becomes current, so each close takes the
    // rightmost page and the selection moves left. With A B C and B current, the order becomes B A
    // C; C closes, then A, leaving B.
    PageControlZunEdit->movePage(PageControlZunEdit->currentIndex(), 0);
    PageControlZunEdit->setCurrentIndex(PageControlZunEdit->count() - 1);
    while (PageControlZunEdit->count() > 1) {
        procRefresh();
        const int before = PageControlZunEdit->count();
        menuFileCloseClick();
        // A page held by a background job, or kept by Cancel, ends the command.
        if (PageControlZunEdit->count() == before)
            break;
    }
}

// ---- copying the document's name ----------------------------------------------------

void TForm1Zunfor::popMenuEditCopyFileNameClick()
{
    procRefresh();
    TZunDocPage* page = currentPage();
    // Puts an empty text on the clipboard when no page is current.
    QApplication::clipboard()->setText(page ? page->caption() : QString());
    if (TZunEdit* edit = focusedEdit())
        edit->setFocus();
}

void TForm1Zunfor::popMenuEditCopyPathClick()
{
    procRefresh();
    // Text editors only: with the byte view focused, the clipboard gets nothing.
    TZunEdit* edit = focusedEdit();
    QString dir;
    // Copies the folder of the file, not its full path; an untitled page gives an empty string.
    if (edit && !edit->FileName().isEmpty())
        dir = QDir::toNativeSeparators(QFileInfo(edit->FileName()).absolutePath());
    QApplication::clipboard()->setText(dir);
    if (edit)
        edit->setFocus();
}

void TForm1Zunfor::menuFileNewFileClick()
{
    procNewFile();
    procRefresh();
    // The focus moves only when the new page is the only one.
    if (PageControlZunEdit->count() == 1)
        procCtrlSetFocus();
}

bool TForm1Zunfor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !m_destroying) {
        // Each page remembers which of its views last had the focus.
        auto* w = qobject_cast<QWidget*>(watched);
        // Only views inside a page of this page control are recorded, and the status bar is
        // updated only for the current page.
        if (TZunDocPage* page = TZunDocPage::of(w);
            page && PageControlZunEdit->indexOf(page) >= 0) {
            page->setFocusedView(w);
            if (page == currentPage()) {
                procRefresh();
                updateStatusFromPage();
            }
        }
    }
    // The event always goes on to the base class, so this filter never consumes it.
    return QMainWindow::eventFilter(watched, event);
}
