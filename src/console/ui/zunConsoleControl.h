#pragma once
// The console and calculator commands of the window's popups and Tool menu, and the wiring
// every text editor's console needs. The window keeps its menu items and forwards them.
#include "console/ui/zunConsoleHost.h"

#include <QObject>

#include <memory>

class TZunEdit;

namespace Zun {

class ConsoleControl : public QObject {
    Q_OBJECT
public:
    explicit ConsoleControl(std::unique_ptr<ConsoleHost> host, QObject* parent = nullptr);
    ~ConsoleControl() override;

    // Gives a new editor its console: what it sends goes into the history, what it must
    // tell the user is shown by the host, and Enter asks whether the calculator is on.
    void attach(TZunEdit* edit);

    // The document popup: a console in the focused document's folder, or its end.
    void startInDocumentFolder();
    void stopFocused();
    // The project popup: a console in the active document, in the selected item's folder.
    void startInProjectItem();
    // The calculator item was toggled: both panes of a divided page follow it.
    void applyCalculator();

private:
    std::unique_ptr<ConsoleHost> m_host;
};

} // namespace Zun
