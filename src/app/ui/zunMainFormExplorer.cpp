// The code explorer from the main window's side: the Tool menu command and what the
// explorer window asks of the main window.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "explorer/ui/zunCodeExplorer.h"

namespace {

class MainFormExplorerHost : public Zun::CodeExplorerHost {
public:
    explicit MainFormExplorerHost(TForm1Zunfor* form) : m_form(form) {}

    ActiveDocument activeDocument() override
    {
        m_form->procRefresh();
        ActiveDocument d;
        if (TZunDocPage* page = m_form->currentPage()) {
            d.index = m_form->editPages()->indexOf(page);
            d.caption = page->caption();
            d.editor = page->focusedEdit() ? page->focusedEdit() : page->mainEdit();
        }
        return d;
    }
    TZunPageControl* documentPages() const override { return m_form->editPages(); }
    QWidget* mainWindow() const override { return m_form; }
    void activateDocument(int index) override
    {
        if (m_form->editPages()->currentIndex() != index)
            m_form->editPages()->setCurrentIndex(index);
        m_form->procRefresh();
    }
    void procOnSetLineToSpecific(TZunEdit* edit, int line) override
    {
        // Placing the caret scrolls just enough to show it; then the line goes to the top
        // of the view, as far down as the view can scroll (Scintilla stops at the end).
        // The outline's lines are the editor's rows.
        edit->setCursorPosition(line - 1, 0);
        if (edit->firstVisibleLine() + 1 < line)
            edit->setFirstVisibleLine(int(edit->SendScintilla(
                QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line - 1))));
    }
    void procOnAddCursorTrace(int kind) override { m_form->procAddCursorTrace(kind); }

private:
    TForm1Zunfor* m_form;
};

} // namespace

void TForm1Zunfor::menuToolCodeExplolerClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit() ? focusedEdit() : mainEdit();
    if (!currentPage() || !edit || edit->length() == 0)
        return;
    if (!Form8ZunCodeExplorer)
        Form8ZunCodeExplorer =
            new TForm8ZunCodeExplorer(std::make_unique<MainFormExplorerHost>(this), this);
    if (Form8ZunCodeExplorer->isVisible()) {
        // As the update button does: a tree left empty is not kept on show.
        Form8ZunCodeExplorer->procUpdate();
        Form8ZunCodeExplorer->procReveal();
    } else {
        Form8ZunCodeExplorer->FormShow();
    }
}

