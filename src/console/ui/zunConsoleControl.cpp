#include "console/ui/zunConsoleControl.h"

#include "console/core/consolefolder.h"
#include "console/ui/zunCommandWindow.h"
#include "editor/ui/zunEditPage.h"

#include <QPointer>

namespace Zun {

ConsoleControl::ConsoleControl(std::unique_ptr<ConsoleHost> host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
}

ConsoleControl::~ConsoleControl() = default;

void ConsoleControl::attach(TZunEdit* edit)
{
    // Shown after the key or timer handler that asked has returned: the box's own event
    // loop could otherwise close the page under it. Queued to this object, so a message
    // still pending when the window goes (and takes this with it first) is dropped.
    connect(
        edit, &TZunEdit::messageRequested, this,
        [this](const QString& text) { m_host->showMessage(text); }, Qt::QueuedConnection);
    connect(TZunCommandWindow::attach(edit), &TZunCommandWindow::commandSent, this,
            [this](const QString& command) { m_host->procAddRecentCommand(command); });
    edit->CalculatorChecked = [self = QPointer<ConsoleControl>(this)] {
        return self && self->m_host->calculatorChecked();
    };
}

void ConsoleControl::startInDocumentFolder()
{
    TZunEdit* edit = m_host->currentEditors().focused;
    if (edit)
        edit->procStartConsole(consoleFolderOfDocument(edit->FileName()));
}

void ConsoleControl::stopFocused()
{
    // The next poll ends the console and writes the closing line.
    if (TZunEdit* edit = m_host->currentEditors().focused)
        edit->ConsoleMode = false;
}

void ConsoleControl::startInProjectItem()
{
    const ConsoleHost::Editors editors = m_host->currentEditors();
    TZunEdit* edit = editors.focused ? editors.focused : editors.main;
    if (!edit)
        return;
    const ConsoleHost::ProjectItem item = m_host->selectedProjectItem();
    edit->procStartConsole(item.selected ? consoleFolderOfProjectItem(item.path, item.isFile)
                                         : QString());
    if (edit->ConsoleMode)
        edit->setFocus();
}

void ConsoleControl::applyCalculator()
{
    const ConsoleHost::Editors editors = m_host->currentEditors();
    const bool on = m_host->calculatorChecked();
    // Both panes of a divided page show the one document.
    for (TZunEdit* edit : {editors.main, editors.sub})
        if (edit)
            edit->CalculatorMode = on;
}

} // namespace Zun
