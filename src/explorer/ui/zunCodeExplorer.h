#pragma once
// The code explorer window: one outline tab per document it was asked about, a filter and
// an update button. It follows the main window only on request (update button, showing,
// the Tool menu command), never by itself.
#include "explorer/ui/zunCodeExplorerCore.h"
#include "explorer/ui/zunCodeExplorerHost.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;
class TZunPageControl;

// The outline tree of one explorer tab, with the mouse and keys of a navigator: the
// selection follows the pointer, a press or Enter asks for the jump.
class TZunCodeExTree : public TZunCodeExplorerCore {
    Q_OBJECT
public:
    explicit TZunCodeExTree(QWidget* parent = nullptr);

    // The main window's tab index of the document, refreshed whenever it is looked up.
    int DocumentIndex = -1;
    QString FilterText;

    // Shows the selected node's whole caption beside it when the tree clips it; the hint
    // hides itself after a second.
    void procCaptionHintCheck();

signals:
    void jumpRequested();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TForm8ZunCodeExplorer : public QWidget {
    Q_OBJECT
public:
    // The window keeps the host; `parent` is the main window (the explorer is its tool
    // window and goes with it).
    TForm8ZunCodeExplorer(std::unique_ptr<Zun::CodeExplorerHost> host, QWidget* parent = nullptr);
    ~TForm8ZunCodeExplorer() override;

    // Placed beside the main window, updated and shown with the caret's node in view; stays
    // hidden when nothing is left to show.
    void FormShow();
    // Brings the active document's tab up to date: Sync, every node expanded; a tree that
    // comes out empty goes with its tab, and the window closes once no tab is left.
    void procUpdate();
    void procSync();
    void procReveal();
    void procFilter();
    void procFindCurrentTree();
    // Moves the caret of the tree's own document to the selected node's line.
    void procJump(TZunCodeExTree* tree);
    TZunCodeExTree* treeAt(int tab) const;

    QPointer<TZunCodeExTree> CurrentTree;
    int ActiveTabIndex = -1;
    QString ActiveTabCaption;
    int TabCount = 0;
    bool Ready = true;

    QWidget* PanelFilterOperate = nullptr;
    QLineEdit* EditCodeExFilter = nullptr;
    QPushButton* ButtonUpdateCodeExtree = nullptr;
    TZunPageControl* PageControlZunCodeExTree = nullptr;

private:
    void FormCreate();
    void ButtonUpdateCodeExtreeClick();
    void EditCodeExFilterChange(const QString& text);
    void PageControlZunCodeExTreeChange(int index);
    void procPlace();
    void removeTab(int tab);
    // The document tab whose caption is `caption` (case-insensitively), preferring the one
    // that holds `editor`; -1 when none.
    int documentTabOf(const QString& caption, const TZunEdit* editor) const;
    TZunCodeExTree* newTree();

    std::unique_ptr<Zun::CodeExplorerHost> m_host;
    // Above zero while tabs are added, removed or switched by a sync: those switches are not
    // the user's and must not switch the main window's document.
    int m_syncing = 0;
};
