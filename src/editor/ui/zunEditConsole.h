#pragma once
// What a text editor sees of the console bound to its document. The console room implements
// it (TZunCommandWindow::attach) and registers itself with the editor, so the editor forwards
// the start request and Enter without knowing the console's type. The console is a child
// of the editor and lives exactly as long as it: the editor never deletes it.
#include <QString>

class TZunEditConsole {
public:
    // Starts an interpreter in `directory` (empty: this program's working directory) and
    // puts the editor in console mode. False when it did not start.
    virtual bool procStartConsole(const QString& directory) = 0;
    // Enter in console mode: the key is consumed whatever happens.
    virtual void procEnter() = 0;

protected:
    ~TZunEditConsole() = default;
};
