// The console and the calculator from the main window's side: the popups' and the Tool
// menu's items, and what the console commands ask of the main window. The console room's
// control does the work.
#include "app/ui/zunMainForm.h"

#include "console/ui/zunConsoleControl.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "tools/ui/zunMessage.h"

#include <QAction>

using namespace Zun;

namespace {

// This is the console control's view of the main window. Each call forwards to the form, which
// must outlive the host handed to ConsoleControl.
class MainFormConsoleHost : public ConsoleHost {
public:
    explicit MainFormConsoleHost(TForm1Zunfor* form) : m_form(form) {}

    Editors currentEditors() override
    {
        // The page state is refreshed before the current page is read, so the editors returned
        // match what is shown.
        m_form->procRefresh();
        const TZunDocPage* page = m_form->currentPage();
        if (!page)
            return {};
        return {page->focusedEdit(), page->mainEdit(), page->subEdit()};
    }
    ProjectItem selectedProjectItem() const override
    {
        const ProjectNode* node = m_form->selectedProjectNode();
        if (!node)
            return {};
        // The first field marks that an item is selected; a default ProjectItem stands for no
        // selection. The node path goes through localPathOf.
        return {true, localPathOf(node->path()), node->isFile()};
    }
    bool calculatorChecked() const override
    {
        const QAction* a = m_form->menuAction(QStringLiteral("menuToolCalculator"));
        // A missing calculator action counts as unchecked.
        return a && a->isChecked();
    }
    void procAddRecentCommand(const QString& command) override
    {
        m_form->procAddRecentCommand(command);
    }
    void showMessage(const QString& text) override
    {
        Zun::showMessage(m_form, text, QMessageBox::Ok, QMessageBox::Warning);
    }

private:
    TForm1Zunfor* m_form;
};

} // namespace

void TForm1Zunfor::connectConsoleHandlers()
{
    // The control is made once; a second call would trip this assertion in debug builds.
    Q_ASSERT(!m_console);
    m_console = new ConsoleControl(std::make_unique<MainFormConsoleHost>(this), this);
    const std::pair<const char*, void (TForm1Zunfor::*)()> items[] = {
        {"popMenuEditDosWindowStart", &TForm1Zunfor::popMenuEditDosWindowStartClick},
        {"popMenuEditDosWindowStop", &TForm1Zunfor::popMenuEditDosWindowStopClick},
        {"popMenuProjectsDosWindowStart", &TForm1Zunfor::popMenuProjectsDosWindowStartClick},
    };
    // An action missing from m_actions is skipped, so its popup item stays unconnected without an
    // error.
    for (const auto& [name, handler] : items)
        if (QAction* a = m_actions.value(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    // Stop starts checked, so exactly one of the pair's check marks is set, as the two click
    // handlers below keep it.
    if (QAction* stop = menuAction(QStringLiteral("menuToolDosWindowStop")))
        stop->setChecked(true);
}

bool TForm1Zunfor::dispatchConsoleCommand(const QString& name)
{
    using Handler = void (TForm1Zunfor::*)();
    // The table is built on the first call. A name not in it returns false, so the caller can
    // handle the command some other way.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("menuToolCalculator"), &TForm1Zunfor::menuToolCalculatorClick},
        {QStringLiteral("menuToolDosWindowStart"), &TForm1Zunfor::menuToolDosWindowStartClick},
        {QStringLiteral("menuToolDosWindowStop"), &TForm1Zunfor::menuToolDosWindowStopClick},
    };
    const auto h = handlers.value(name);
    if (!h)
        return false;
    (this->*h)();
    return true;
}

void TForm1Zunfor::popMenuEditDosWindowStartClick()
{
    m_console->startInDocumentFolder();
}
void TForm1Zunfor::popMenuEditDosWindowStopClick()
{
    m_console->stopFocused();
}
void TForm1Zunfor::popMenuProjectsDosWindowStartClick()
{
    m_console->startInProjectItem();
}
void TForm1Zunfor::menuToolCalculatorClick()
{
    m_console->applyCalculator();
}

// The tool menu's two items only move their check marks (the action has toggled the one
// clicked); the console is started and stopped from the popups.
void TForm1Zunfor::menuToolDosWindowStartClick()
{
    QAction* start = menuAction(QStringLiteral("menuToolDosWindowStart"));
    // Both actions must exist; the check mark is moved only then.
    if (QAction* stop = menuAction(QStringLiteral("menuToolDosWindowStop")); start && stop)
        stop->setChecked(!start->isChecked());
}

void TForm1Zunfor::menuToolDosWindowStopClick()
{
    QAction* stop = menuAction(QStringLiteral("menuToolDosWindowStop"));
    // This mirrors the start handler: Stop's new state sets Start to the opposite.
    if (QAction* start = menuAction(QStringLiteral("menuToolDosWindowStart")); start && stop)
        start->setChecked(!stop->isChecked());
}
