// The console and the calculator: starting and stopping a document's console from the
// editor and project popups, the tool menu's items, and what the window does for an editor
// (the command history, messages, the calculator check). The editor and its command
// window do the work.
#include "app/ui/zunMainForm.h"

#include "console/ui/zunCommandWindow.h"
#include "editor/ui/zunEditPage.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "tools/ui/zunMessage.h"

#include <QAction>
#include <QFileInfo>

using namespace Zun;

namespace {

// A folder as the console gets it: with a trailing separator, or empty.
QString withTrailingSeparator(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

} // namespace

void TForm1Zunfor::connectConsoleHandlers()
{
    const std::pair<const char*, void (TForm1Zunfor::*)()> items[] = {
        {"popMenuEditDosWindowStart", &TForm1Zunfor::popMenuEditDosWindowStartClick},
        {"popMenuEditDosWindowStop", &TForm1Zunfor::popMenuEditDosWindowStopClick},
        {"popMenuProjectsDosWindowStart", &TForm1Zunfor::popMenuProjectsDosWindowStartClick},
    };
    for (const auto& [name, handler] : items)
        if (QAction* a = m_actions.value(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    if (QAction* stop = menuAction(QStringLiteral("menuToolDosWindowStop")))
        stop->setChecked(true);
}

void TForm1Zunfor::connectConsole(TZunEdit* edit)
{
    // Shown after the key or timer handler that asked has returned: the box's own event
    // loop could otherwise close the page under it.
    connect(
        edit, &TZunEdit::messageRequested, this,
        [this](const QString& text) {
            if (!m_destroying)
                showMessage(this, text, QMessageBox::Ok, QMessageBox::Warning);
        },
        Qt::QueuedConnection);
    connect(TZunCommandWindow::attach(edit), &TZunCommandWindow::commandSent, this,
            &TForm1Zunfor::procAddRecentCommand);
    edit->CalculatorChecked = [this] {
        const QAction* a = menuAction(QStringLiteral("menuToolCalculator"));
        return a && a->isChecked();
    };
}

bool TForm1Zunfor::dispatchConsoleCommand(const QString& name)
{
    using Handler = void (TForm1Zunfor::*)();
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
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit)
        return;
    const QString file = edit->FileName();
    edit->procStartConsole(file.isEmpty() ? QString()
                                          : withTrailingSeparator(QFileInfo(file).absolutePath()));
}

void TForm1Zunfor::popMenuEditDosWindowStopClick()
{
    procRefresh();
    // The next poll ends the console and writes the closing line.
    if (TZunEdit* edit = focusedEdit())
        edit->ConsoleMode = false;
}

void TForm1Zunfor::popMenuProjectsDosWindowStartClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit() ? focusedEdit() : mainEdit();
    if (!edit)
        return;
    const ProjectNode* node = selectedProjectNode();
    QString dir = node ? localPathOf(node->path()) : QString();
    if (node && node->isFile() && !dir.isEmpty())
        dir = QFileInfo(dir).absolutePath();
    edit->procStartConsole(withTrailingSeparator(dir));
    if (edit->ConsoleMode)
        edit->setFocus();
}

// The tool menu's two items only move their check marks (the action has toggled the one
// clicked); the console is started and stopped from the popups.
void TForm1Zunfor::menuToolDosWindowStartClick()
{
    QAction* start = menuAction(QStringLiteral("menuToolDosWindowStart"));
    if (QAction* stop = menuAction(QStringLiteral("menuToolDosWindowStop")); start && stop)
        stop->setChecked(!start->isChecked());
}

void TForm1Zunfor::menuToolDosWindowStopClick()
{
    QAction* stop = menuAction(QStringLiteral("menuToolDosWindowStop"));
    if (QAction* start = menuAction(QStringLiteral("menuToolDosWindowStart")); start && stop)
        start->setChecked(!stop->isChecked());
}

void TForm1Zunfor::menuToolCalculatorClick()
{
    procRefresh();
    QAction* a = menuAction(QStringLiteral("menuToolCalculator"));
    if (!a)
        return;
    // Both panes of a divided page show the one document.
    for (TZunEdit* edit : {mainEdit(), subEdit()})
        if (edit)
            edit->CalculatorMode = a->isChecked();
}
