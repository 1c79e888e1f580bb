// Pages of the document area: new, open, activate, close.
#include "app/ui/zunMainForm.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "platform/atomicfile.h"
#include "tools/ui/zunMessage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMenu>
#include <QVBoxLayout>

using namespace Zun;

QWidget* TForm1Zunfor::buildTextPage(TZunEdit** editOut)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetZunEdit"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* edit = new TZunEdit(page);
    layout->addWidget(edit);
    attachEditor(edit);
    *editOut = edit;
    return page;
}

void TForm1Zunfor::attachEditor(TZunEdit* edit)
{
    QFont font(m_settings.editFontName.isEmpty() ? QStringLiteral("ＭＳ ゴシック")
                                                 : m_settings.editFontName,
               m_settings.editFontSize > 0 ? m_settings.editFontSize : 9);
    font.setStyleHint(QFont::Monospace);
    edit->setFont(font);
    edit->installEventFilter(this);
    connect(edit, &QsciScintilla::cursorPositionChanged, this, [this, edit](int line, int index) {
        if (edit == FocusedEdit)
            procSetStatusBarString(0, QStringLiteral("Line:%1 - Col:%2 Total:%3")
                                          .arg(line + 1)
                                          .arg(index + 1)
                                          .arg(edit->lines()));
    });
    connect(edit, &QsciScintilla::modificationChanged, this, [this, edit](bool modified) {
        edit->IsSaved = !modified;
        if (edit == FocusedEdit || edit == MainEdit)
            procSetStatusBarString(1, modified ? QStringLiteral("*") : QString());
    });
    connect(edit, &QWidget::customContextMenuRequested, this, &TForm1Zunfor::showEditPopup);
    setUpEditor(edit);
}

TZunEdit* TForm1Zunfor::procNewFile()
{
    TZunEdit* edit = nullptr;
    QWidget* page = buildTextPage(&edit);
    edit->EncodingName = QStringLiteral("UTF8");
    edit->LineEndingName = QStringLiteral("CRLF");
    edit->IsSaved = false;
    const QString caption = QStringLiteral("Zunforo%1.txt").arg(m_untitledCount++);
    const int i = PageControlZunEdit->addPage(page, caption);
    PageControlZunEdit->FocusChildList[i] = edit;
    PageControlZunEdit->setCurrentIndex(i);
    procRefresh();
    return edit;
}

void TForm1Zunfor::menuFileNewFileClick()
{
    procNewFile();
    procRefresh();
    if (PageControlZunEdit->count() == 1)
        procCtrlSetFocus();
}

bool TForm1Zunfor::procOpenFile(const QString& fileName) { return procOpenTextPage(fileName); }

bool TForm1Zunfor::procOpenTextPage(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    TZunEdit* edit = nullptr;
    QWidget* page = buildTextPage(&edit);
    edit->FileName = QFileInfo(fileName).absoluteFilePath();
    // Decoding by encoding arrives with the documents room; until then text is UTF-8.
    edit->setText(QString::fromUtf8(bytes));
    edit->setModified(false);
    edit->IsSaved = true;
    prepareEditorForFile(edit);
    const int i = PageControlZunEdit->addPage(page, QFileInfo(fileName).fileName());
    PageControlZunEdit->FocusChildList[i] = edit;
    const FileSpec pos = PendingFilePos;
    PendingFilePos = FileSpec{};
    edit->setCaretAndTop(pos.line, pos.column, pos.top);
    PageControlZunEdit->setCurrentIndex(i);
    procRefresh();
    return true;
}

bool TForm1Zunfor::procOpenBinaryPage(const QString& fileName)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetZunEdit"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hex = new TZunEditHex(page);
    if (!hex->loadFromFile(fileName)) {
        delete page;
        return false;
    }
    hex->SelStart = PendingFilePos.line;
    hex->TopRow = PendingFilePos.top;
    PendingFilePos = FileSpec{};
    layout->addWidget(hex);
    hex->installEventFilter(this);
    const int i = PageControlZunEdit->addPage(page, QFileInfo(fileName).fileName());
    PageControlZunEdit->FocusChildList[i] = hex;
    PageControlZunEdit->setCurrentIndex(i);
    procRefresh();
    return true;
}

void TForm1Zunfor::procRefresh()
{
    CurrentPageIndex = PageControlZunEdit->currentIndex();
    CurrentPage = PageControlZunEdit->currentWidget();
    MainEdit = SubEdit = FocusedEdit = nullptr;
    HexEdit = nullptr;
    if (!CurrentPage) {
        CurrentCaption.clear();
        CurrentDir.clear();
        procSetStatusBarString(0, QStringLiteral("Line :  - Col :  Total : "));
        for (int p : {1, 3, 4, 6})
            procSetStatusBarString(p, QString());
        return;
    }
    CurrentCaption = PageControlZunEdit->tabText(CurrentPageIndex);
    MainEdit = CurrentPage->findChild<TZunEdit*>(QStringLiteral("zunEditS"));
    SubEdit = CurrentPage->findChild<TZunEdit*>(QStringLiteral("zunEditD"));
    HexEdit = CurrentPage->findChild<TZunEditHex*>(QStringLiteral("zunEditH"));
    QWidget* focus = PageControlZunEdit->FocusChildList.value(CurrentPageIndex);
    if (auto* e = qobject_cast<TZunEdit*>(focus))
        FocusedEdit = e;
    else if (!focus || !HexEdit)
        FocusedEdit = MainEdit;
    const QString file = FocusedEdit ? FocusedEdit->FileName : HexEdit ? HexEdit->FileName : QString();
    CurrentDir = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QWidget* TForm1Zunfor::funcGetFocusedEditObj() const
{
    QWidget* w = QApplication::focusWidget();
    if (qobject_cast<TZunEdit*>(w) || qobject_cast<TZunEditHex*>(w))
        return w;
    return nullptr;
}

void TForm1Zunfor::updateStatusFromPage()
{
    if (FocusedEdit) {
        procSetStatusBarString(0, QStringLiteral("Line:%1 - Col:%2 Total:%3")
                                      .arg(FocusedEdit->caretLine())
                                      .arg(FocusedEdit->caretColumn())
                                      .arg(FocusedEdit->lines()));
        procSetStatusBarString(1, FocusedEdit->isModified() ? QStringLiteral("*") : QString());
        procSetStatusBarString(3, FocusedEdit->LineEndingName);
        procSetStatusBarString(4, FocusedEdit->EncodingName);
        procSetStatusBarString(5, FocusedEdit->isReadOnly() ? QStringLiteral("読み取り専用")
                                                            : QString());
    } else if (HexEdit) {
        procSetStatusBarString(1, HexEdit->Modified ? QStringLiteral("*") : QString());
        procSetStatusBarString(3, QString());
    }
}

void TForm1Zunfor::PageControlZunEditChange(int)
{
    procRefresh();
    updateStatusFromPage();
    if (WindowActivated)
        procSetTitle(FocusedEdit && FocusedEdit->FileName.isEmpty() ? 1 : 2);
    refreshPageEditors();
}

bool TForm1Zunfor::procClosePage()
{
    procRefresh();
    if (CurrentPageIndex < 0)
        return true;
    if (MainEdit && MainEdit->isModified() && !(MainEdit->FileName.isEmpty() && MainEdit->length() == 0)) {
        if (SaveAllAnswer == 7) {
            const auto answer = showMessage(
                this, QStringLiteral("ファイルが変更されています。\n保存しますか？"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
            if (answer == QMessageBox::Cancel)
                return false;
            if (answer == QMessageBox::Yes && !MainEdit->FileName.isEmpty()) {
                const WriteResult w =
                    writeFileAtomically(MainEdit->FileName, MainEdit->text().toUtf8());
                if (!w.ok) {
                    showMessage(this,
                                QStringLiteral("ファイルを保存できません : %1\n%2")
                                    .arg(MainEdit->FileName, w.error),
                                QMessageBox::Ok, QMessageBox::Warning);
                    return false;
                }
            }
        }
    }
    QWidget* page = CurrentPage;
    PageControlZunEdit->removePage(CurrentPageIndex);
    delete page;
    procRefresh();
    return true;
}

bool TForm1Zunfor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Remember per page which control last had the focus.
        auto* w = qobject_cast<QWidget*>(watched);
        for (int i = 0; w && i < PageControlZunEdit->count(); ++i)
            if (PageControlZunEdit->widget(i)->isAncestorOf(w)) {
                PageControlZunEdit->FocusChildList[i] = w;
                if (i == PageControlZunEdit->currentIndex()) {
                    procRefresh();
                    updateStatusFromPage();
                }
                break;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}
