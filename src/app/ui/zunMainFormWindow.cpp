// The Window menu: dividing a text page into two panes over one document, undividing, and
// moving the focus between the panes.
#include "app/ui/zunMainForm.h"

#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"

#include <QApplication>
#include <QLayout>
#include <QSplitter>

using namespace Zun;

void TForm1Zunfor::menuWindowDivideClick()
{
    procRefresh();
    TZunDocPage* page = currentPage();
    TZunEdit* main = page ? page->mainEdit() : nullptr;
    if (!main || page->subEdit() || !main->hasFocus())
        return;
    QLayout* layout = page->layout();
    const int at = layout ? layout->indexOf(main) : -1;
    if (at < 0)
        return;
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
    page->setSubEdit(sub);
    attachEditor(sub);
    sub->setWordHighlight(main->WordHighlightOn, main->highlightWords());
    sub->setCaretAndTop(main->caretLine(), main->caretColumn(), main->topLine());
    main->IsDivided = sub->IsDivided = true;

    page->setFocusedView(sub);
    sub->show();
    sub->setFocus();
    procRefresh();
    procApplyEditorSettings(sub);
}

void TForm1Zunfor::menuWindowUnDivideClick()
{
    procRefresh();
    TZunDocPage* page = currentPage();
    TZunEdit* main = page ? page->mainEdit() : nullptr;
    if (!main || !page->subEdit())
        return;
    QWidget* splitter = page->findChild<QSplitter*>(QStringLiteral("PageSplitter"));
    QLayout* layout = page->layout();
    if (!splitter || !layout)
        return;
    const int at = layout->indexOf(splitter);
    static_cast<QBoxLayout*>(layout)->insertWidget(at, main);
    // The document lives on in the first pane.
    delete splitter;
    main->IsDivided = false;
    page->setFocusedView(main);
    procRefresh();
    main->setFocus();
    procRefresh();
}

void TForm1Zunfor::menuWindowDivideSetFocusClick()
{
    procRefresh();
    TZunDocPage* page = currentPage();
    if (!page)
        return;
    QWidget* focus = QApplication::focusWidget();
    TZunEdit* main = page->mainEdit();
    TZunEdit* sub = page->subEdit();
    TZunEditHex* hex = page->hexView();
    QWidget* target = nullptr;
    if (main && sub)
        target = focus == sub ? static_cast<QWidget*>(main) : sub;
    else if (main && hex)
        target = focus == hex ? static_cast<QWidget*>(main) : hex;
    if (!target)
        return;
    target->setFocus();
    page->setFocusedView(target);
    procRefresh();
}
