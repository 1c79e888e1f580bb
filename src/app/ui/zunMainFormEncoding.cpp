// The encoding and line-ending submenus of the File menu and the editor popup.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"

#include "documents/core/encoding.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunMessage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

using namespace Zun;

// Fills the File-menu and popup copies of the encoding and line-ending submenus. Each action
// carries its name as data, so checkEncodingItems can mark the current one, and its index as the
// tag for the click handler.
void TForm1Zunfor::buildEncodingMenus()
{
    // The holder names are string literals, so the pointers captured by the aboutToShow lambdas
    // stay valid for as long as the program runs.
    for (const char* holder : {"menuFileConvertEncoding", "popMenuEditConvertEncoding"}) {
        QMenu* menu = popupMenu(QLatin1String(holder));
        // A menu that is not found is skipped, and the other copy is still filled.
        if (!menu)
            continue;
        // The same index picks both the caption and the name, so EncodingCaptions is read in step
        // with EncodingNames.
        for (int tag = 0; tag < int(EncodingNames.size()); ++tag) {
            QAction* a = menu->addAction(QString::fromUtf8(EncodingCaptions[tag]));
            a->setCheckable(true);
            a->setData(QString::fromLatin1(EncodingNames[tag]));
            connect(a, &QAction::triggered, this, [this, tag] { menuFileEncodingOnPopupClick(tag); });
        }
        // Only the File-menu copy needs the focus check below. The popup copy is marked every time
        // it opens.
        const bool needsFocus = QLatin1String(holder) == QLatin1String("menuFileConvertEncoding");
        connect(menu, &QMenu::aboutToShow, this, [this, holder, needsFocus] {
            procRefresh();
            // The File-menu copy is marked only when the focused widget is the current page's
            // focused editor. If a byte view or another widget has the focus, the marks stay as
            // they were.
            if (!needsFocus || (currentPage() && funcGetFocusedEditObj() == focusedEdit()))
                checkEncodingItems(QLatin1String(holder), true);
        });
    }
    for (const char* holder : {"menuFileConvertLineEnding", "popMenuEditConvertLineEnding"}) {
        QMenu* menu = popupMenu(QLatin1String(holder));
        if (!menu)
            continue;
        for (int tag = 0; tag < int(LineEndingNames.size()); ++tag) {
            // For line endings, the caption and the data are the same name.
            QAction* a = menu->addAction(QString::fromLatin1(LineEndingNames[tag]));
            a->setCheckable(true);
            a->setData(QString::fromLatin1(LineEndingNames[tag]));
            connect(a, &QAction::triggered, this,
                    [this, tag] { menuFileConvertLineEndingOnPopupClick(tag); });
        }
        const bool needsFocus = QLatin1String(holder) == QLatin1String("menuFileConvertLineEnding");
        connect(menu, &QMenu::aboutToShow, this, [this, holder, needsFocus] {
            procRefresh();
            if (!needsFocus || (currentPage() && funcGetFocusedEditObj() == focusedEdit()))
                checkEncodingItems(QLatin1String(holder), false);
        });
    }
}

// Builds the reopen submenu. Its data holds the full name from encodingNameFor so it can be
// compared with the editor's EncodingName. The click handler, by contrast, reads the short name by
// index.
void TForm1Zunfor::buildReopenEncodingMenu()
{
    QMenu* menu = popupMenu(QStringLiteral("menuFileReopenEncoding"));
    if (!menu)
        return;
    for (int i = 0; i < int(ReopenEncodingChoices.size()); ++i) {
        QAction* a = menu->addAction(QString::fromUtf8(ReopenEncodingChoices[i].caption));
        a->setCheckable(true);
        a->setData(encodingNameFor(QString::fromLatin1(ReopenEncodingChoices[i].shortName)));
        connect(a, &QAction::triggered, this, [this, i] { menuFileReopenEncodingClick(i); });
    }
    // Only a page with a file can be read again; the mark shows how it was read.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        procRefresh();
        // file is false when there is no focused editor or the editor is untitled; all items are
        // then disabled and unchecked. The && also keeps focusedEdit() from being used when it is
        // null.
        const bool file = focusedEdit() && !focusedEdit()->FileName().isEmpty();
        for (QAction* a : menu->actions()) {
            a->setEnabled(file);
            a->setChecked(file && a->data().toString() == focusedEdit()->EncodingName());
        }
    });
}

void TForm1Zunfor::menuFileReopenEncodingClick(int choice)
{
    procRefresh();
    TZunDocPage* page = currentPage();
    TZunEdit* edit = page ? page->focusedEdit() : nullptr;
    // An untitled page, or an index outside ReopenEncodingChoices, ends the command without a
    // message.
    if (!edit || edit->FileName().isEmpty() || choice < 0 ||
        choice >= int(ReopenEncodingChoices.size()))
        return;
    const QString encoding = QLatin1String(ReopenEncodingChoices[choice].shortName);
    const QString caption = QStringLiteral("エンコード指定で開き直す : ") + page->caption();
    // A modified document asks first. Any answer but Yes keeps the edits and the current encoding.
    if (!funcEditObjectSaved() &&
        showMessage(this,
                    QStringLiteral("ファイルが変更されています。\n"
                                   "変更を破棄して %1 で開き直しますか？")
                        .arg(QString::fromUtf8(ReopenEncodingChoices[choice].caption)),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                    caption) != QMessageBox::Yes)
        return;
    // On failure, the message from procReloadFileAs is shown under the same caption, and the
    // status bar is not refreshed.
    const LoadResult r = procReloadFileAs(edit, encoding);
    if (!r.ok) {
        showMessage(this, QStringLiteral("ファイルを開けませんでした。\n") + r.message,
                    QMessageBox::Ok, QMessageBox::Warning, caption);
        return;
    }
    procRefresh();
    updateStatusFromPage();
}

// encodings chooses whether EncodingName or LineEndingName is the value to mark. Matching ignores
// case, so data of "utf-8" marks the item when the editor reports "UTF-8".
void TForm1Zunfor::checkEncodingItems(const QString& menuName, bool encodings)
{
    TZunEdit* edit = focusedEdit();
    QMenu* menu = popupMenu(menuName);
    if (!menu)
        return;
    // Without a focused editor, the comparison is made against an empty string.
    const QString current = !edit       ? QString()
                            : encodings ? edit->EncodingName()
                                        : edit->LineEndingName();
    for (QAction* a : menu->actions())
        a->setChecked(a->data().toString().compare(current, Qt::CaseInsensitive) == 0);
}

namespace {
// When the editor is read-only, posts the error status text and a warning box, then returns true;
// callers stop on true.
bool refuseReadOnly(TForm1Zunfor* form, TZunEdit* edit)
{
    if (!edit->isReadOnly())
        return false;
    form->procSetStatusBarString(StatusPanel::Message, QString::fromUtf8(ConvertErrorStatusText));
    showMessage(form, QString::fromUtf8(ConvertReadOnlyMessage), QMessageBox::Ok,
                QMessageBox::Warning);
    return true;
}
} // namespace

void TForm1Zunfor::menuFileEncodingOnPopupClick(int tag)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    // The index is checked before the read-only refusal, so an out-of-range tag returns without
    // any message.
    if (!edit || tag < 0 || tag >= int(EncodingNames.size()))
        return;
    if (refuseReadOnly(this, edit))
        return;
    const QString target = QString::fromLatin1(EncodingNames[tag]);
    // Choosing the encoding already in use does nothing and asks no question.
    if (target.compare(edit->EncodingName(), Qt::CaseInsensitive) == 0)
        return;
    // The status bar is refreshed only when procChangeEncoding reports Saved. Any other outcome
    // leaves it as it was.
    if (procChangeEncoding(edit, target, this) == SaveOutcome::Saved)
        updateStatusFromPage();
}

void TForm1Zunfor::menuFileConvertLineEndingOnPopupClick(int tag)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit || tag < 0 || tag >= int(LineEndingNames.size()))
        return;
    if (refuseReadOnly(this, edit))
        return;
    const QString name = QString::fromLatin1(LineEndingNames[tag]);
    // An empty document, or a choice equal to the current line ending, returns without converting
    // or asking.
    if (edit->length() == 0 || name.compare(edit->LineEndingName(), Qt::CaseInsensitive) == 0)
        return;
    if (procChangeLineEnding(edit, name, this) == SaveOutcome::Saved)
        updateStatusFromPage();
}
