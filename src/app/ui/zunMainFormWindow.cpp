// The Window menu: dividing a text page into two panes over one document, undividing, and
// moving the focus between the panes.
#include "app/ui/zunMainForm.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"

#include <QApplication>
#include <QLayout>
#include <QSplitter>

using namespace Zun;

void TForm1Zunfor::menuWindowDivideClick()
{
    procRefresh();
    if (!MainEdit || SubEdit || !MainEdit->hasFocus())
        return;
    QLayout* layout = CurrentPage->layout();
    const int at = layout ? layout->indexOf(MainEdit) : -1;
    if (at < 0)
        return;
    TZunEdit* main = MainEdit;
    const int height = main->height();

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("PageSplitter"));
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    static_cast<QBoxLayout*>(layout)->insertWidget(at, splitter);
    splitter->addWidget(main);

    // The second pane shows the same document, so every edit, the undo history, the change
    // marks and the saved state are one; each pane keeps its own caret, scroll position
    // and highlighter.
    auto* sub = new TZunEdit;
    sub->setObjectName(QStringLiteral("zunEditD"));
    sub->shareDocumentOf(main);
    sub->CalculatorMode = main->CalculatorMode;
    splitter->addWidget(sub);
    splitter->setSizes({height / 2, height - height / 2});
    attachEditor(sub);
    sub->setWordHighlight(main->WordHighlightOn, main->highlightWords());
    sub->setCaretAndTop(main->caretLine(), main->caretColumn(), main->topLine());
    main->IsDivided = sub->IsDivided = true;

    PageControlZunEdit->FocusChildList[CurrentPageIndex] = sub;
    sub->show();
    sub->setFocus();
    FocusedEdit = sub;
    procRefresh();
    procApplyEditorSettings(sub);
}

void TForm1Zunfor::menuWindowUnDivideClick()
{
    procRefresh();
    if (!MainEdit || !SubEdit)
        return;
    TZunEdit* main = MainEdit;
    QWidget* splitter = CurrentPage->findChild<QSplitter*>(QStringLiteral("PageSplitter"));
    QLayout* layout = CurrentPage->layout();
    if (!splitter || !layout)
        return;
    const int at = layout->indexOf(splitter);
    static_cast<QBoxLayout*>(layout)->insertWidget(at, main);
    // The document lives on in the first pane.
    delete splitter;
    main->IsDivided = false;
    PageControlZunEdit->FocusChildList[CurrentPageIndex] = main;
    procRefresh();
    main->setFocus();
    procRefresh();
}

void TForm1Zunfor::menuWindowDivideSetFocusClick()
{
    procRefresh();
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = nullptr;
    if (MainEdit && SubEdit)
        target = focus == SubEdit ? static_cast<QWidget*>(MainEdit) : SubEdit;
    else if (MainEdit && HexEdit)
        target = focus == HexEdit ? static_cast<QWidget*>(MainEdit) : HexEdit;
    if (!target)
        return;
    target->setFocus();
    PageControlZunEdit->FocusChildList[CurrentPageIndex] = target;
    procRefresh();
}
