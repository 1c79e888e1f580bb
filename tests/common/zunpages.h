#pragma once
// What a test asks of the window's current document page: null (or empty) without a
// page or without that view. `form` is anything that points to the window.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"

namespace ZunTest {

template <class Form> TZunEdit* focusedEdit(const Form& form)
{
    TZunDocPage* page = form->currentPage();
    return page ? page->focusedEdit() : nullptr;
}

template <class Form> TZunEdit* mainEdit(const Form& form)
{
    TZunDocPage* page = form->currentPage();
    return page ? page->mainEdit() : nullptr;
}

template <class Form> TZunEdit* subEdit(const Form& form)
{
    TZunDocPage* page = form->currentPage();
    return page ? page->subEdit() : nullptr;
}

template <class Form> TZunEditHex* hexView(const Form& form)
{
    TZunDocPage* page = form->currentPage();
    return page ? page->hexView() : nullptr;
}

template <class Form> QString currentCaption(const Form& form)
{
    TZunDocPage* page = form->currentPage();
    return page ? page->caption() : QString();
}

// The page at tab index of the document area.
template <class Form> TZunDocPage* pageAt(const Form& form, int index)
{
    return qobject_cast<TZunDocPage*>(form->editPages()->widget(index));
}

} // namespace ZunTest
