// Menus: building them from the layout table, the command table with its shortcut keys
// and enabling states, and the shortcut list.
#include "app/ui/zunMainForm.h"

#include "app/core/menulayout.h"
#include "config/core/cfgstore.h"
#include "config/core/shortcut.h"
#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "projects/core/projectrules.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>

using namespace Zun;

namespace {
bool focused(const QWidget* w) { return w && w == QApplication::focusWidget(); }
} // namespace

// Builds every menu in two passes over the layout table. The first pass finds each name used as a
// parent. The second creates menus and actions in table order, so a parent must come earlier in
// the table than its children. A child whose parent is not built yet gets a null parent: a plain
// item is then dropped, and a submenu holder goes onto the menu bar.
void TForm1Zunfor::buildMenus()
{
    // Any name that some entry uses as its parent becomes a QMenu rather than a plain action, even
    // if nothing else marks it as a submenu.
    QSet<QString> holders;
    for (const MenuItemDef& d : menuLayout())
        if (*d.parent)
            holders.insert(QString::fromUtf8(d.parent));

    QMenuBar* bar = menuBar();
    // The bar's name is the root value that marks top-level entries, which the loop compares
    // against.
    bar->setObjectName(QStringLiteral("MainMenuZun"));
    for (const MenuItemDef& d : menuLayout()) {
        const QString root = QString::fromUtf8(d.root);
        const QString name = QString::fromUtf8(d.name);
        const QString parentName = QString::fromUtf8(d.parent);
        QMenu* parentMenu = nullptr;
        // An explicit parent is looked up among menus already built. An entry with no parent and
        // another root names a standalone popup menu, which is created the first time that root
        // appears. This is how "PopupMenuEditPage", used by showEditPopupAt, comes to exist.
        if (!parentName.isEmpty()) {
            parentMenu = m_menus.value(parentName);
        } else if (root != QLatin1String("MainMenuZun")) {
            parentMenu = m_menus.value(root);
            if (!parentMenu) {
                parentMenu = new QMenu(this);
                parentMenu->setObjectName(root);
                m_menus.insert(root, parentMenu);
            }
        }
        // Entries named "-" only add a separator and are never recorded in m_actions.
        if (name == QLatin1String("-")) {
            if (parentMenu)
                parentMenu->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(d.caption);
        // Three cases build a submenu: a name used as a parent, a runtime-filled submenu, or a
        // parentless entry under the bar's root, which becomes a top-level menu.
        if (holders.contains(name) || isRuntimeSubmenu(d.name) ||
            (parentName.isEmpty() && root == QLatin1String("MainMenuZun"))) {
            QMenu* menu = parentMenu ? parentMenu->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(name);
            // The menu action shares the name, so name lookups, the command table and the shortcut
            // list all reach submenus through m_actions.
            menu->menuAction()->setObjectName(name);
            m_menus.insert(name, menu);
            m_actions.insert(name, menu->menuAction());
        } else if (parentMenu) {
            // Reached only when a parent menu exists; a plain item without one is skipped.
            QAction* a = parentMenu->addAction(caption);
            a->setObjectName(name);
            a->setCheckable(d.checkable);
            if (*d.hint) {
                // On the item itself, and in the status bar as a hint of a menu shows.
                a->setToolTip(QString::fromUtf8(d.hint));
                a->setStatusTip(a->toolTip());
                // QMenu hides its items' tool tips unless this is switched on.
                parentMenu->setToolTipsVisible(true);
            }
            // A later entry with the same name replaces the earlier one here.
            m_actions.insert(name, a);
        }
    }

    // Each top-level menu sets its commands' enabled state when it opens.
    static const std::pair<const char*, MenuCategory> tops[] = {
        {"MenuFile", MenuCategory::File},       {"MenuEdit", MenuCategory::Edit},
        {"MenuSearch", MenuCategory::Search},   {"MenuProjects", MenuCategory::Project},
        {"MenuTool", MenuCategory::Tool},       {"MenuView", MenuCategory::View},
        {"MenuWindow", MenuCategory::Window}};
    // Only these seven menus refresh their commands' states; popups and other menus do not.
    for (const auto& [name, category] : tops)
        if (QMenu* m = m_menus.value(QLatin1String(name))) {
            const MenuCategory c = category;
            connect(m, &QMenu::aboutToShow, this, [this, c] { enableCategory(c); });
            // Shortcuts must not stay blocked by the state of the last opening: the
            // dispatcher checks the state table itself when a command runs.
            connect(m, &QMenu::aboutToHide, this, [this, c] {
                // Every command of the category is re-enabled, not only those the opening
                // disabled.
                for (QAction* a : m_commands[int(c)])
                    if (a)
                        a->setEnabled(true);
            });
        }
    // The handlers are looked up by name in m_actions, so they can only be wired after the loop
    // has filled it.
    connectHandlers();
    connectNavigationActions();
}

// Maps each category's command definitions to the built actions by name. Slot i of m_commands[c]
// always matches definition i, and a missing action leaves a null slot, so indices stay aligned.
// Must run after buildMenus. The keys come from m_keys, so procLoadShortcuts should run first;
// without it every command gets no shortcut.
void TForm1Zunfor::buildCommandTable()
{
    for (int c = 0; c < kMenuCategoryCount; ++c) {
        const auto defs = commands(MenuCategory(c));
        // Sized to the definitions up front so a missing action keeps its null slot.
        m_commands[c].assign(defs.size(), nullptr);
        for (size_t i = 0; i < defs.size(); ++i) {
            QAction* a = m_actions.value(QString::fromUtf8(defs[i].name));
            m_commands[c][i] = a;
            if (!a)
                continue;
            const MenuCategory cat = MenuCategory(c);
            // The index, not the action, goes to dispatchCommand, which checks again whether the
            // command is allowed before running it.
            const int index = int(i);
            // Submenu holders run no command of their own.
            if (!a->menu())
                connect(a, &QAction::triggered, this,
                        [this, cat, index] { dispatchCommand(cat, index); });
        }
    }
    procApplyShortcuts();
    // Set after the table's keys are applied, so this fixed key is the one that stays.
    if (QAction* wordList = m_actions.value(QStringLiteral("popMenuEditWordList")))
        wordList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
}

// Reads one combined Qt key code per command from the category's config section, keyed by the
// command's index as text ("0", "1", ...). Only as many keys as the table has commands are read,
// and the vector is reset to zeros first.
void TForm1Zunfor::procLoadShortcuts()
{
    for (int c = 0; c < kMenuCategoryCount; ++c) {
        const QString section = categorySection(MenuCategory(c));
        const size_t n = commands(MenuCategory(c)).size();
        m_keys[c].assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            m_keys[c][i] = CfgStore::getSC(ShortcutList, section, QString::number(i));
    }
}

// Gives each command action its key, or clears it when the key is 0 or m_keys has no entry for
// that index. For example, a stored value of Qt::CTRL | Qt::Key_S becomes Ctrl+S. Window keys are
// applied last.
void TForm1Zunfor::procApplyShortcuts()
{
    for (int c = 0; c < kMenuCategoryCount; ++c)
        for (size_t i = 0; i < m_commands[c].size(); ++i)
            if (QAction* a = m_commands[c][i]) {
                const int key = i < m_keys[c].size() ? m_keys[c][i] : 0;
                a->setShortcut(key ? QKeySequence(QKeyCombination::fromCombined(key))
                                   : QKeySequence());
            }
    applyWindowKeys();
}

// Returns null both for an out-of-range index and for a command whose action was never built.
QAction* TForm1Zunfor::commandAction(MenuCategory category, int index) const
{
    const auto& v = m_commands[int(category)];
    return index >= 0 && size_t(index) < v.size() ? v[index] : nullptr;
}

QAction* TForm1Zunfor::menuAction(const QString& objectName) const
{
    return m_actions.value(objectName);
}

QMenu* TForm1Zunfor::popupMenu(const QString& objectName) const
{
    return m_menus.value(objectName);
}

// Takes a snapshot of editor, focus, project and search state for menuState. editFocused is true
// only when the editor from focusedEdit() is itself the focus widget; a focused child does not
// count.
PageFacts TForm1Zunfor::funcPageFacts() const
{
    TZunEdit* edit = focusedEdit();
    PageFacts f;
    f.page = currentPage();
    f.mainEdit = mainEdit();
    f.subEdit = subEdit();
    f.hexEdit = hexView();
    f.editFocused = focused(edit);
    f.mainFocused = focused(mainEdit());
    f.subFocused = focused(subEdit());
    f.hexFocused = focused(hexView());
    f.editReadOnly = edit && edit->isReadOnly();
    f.hexReadOnly = hexView() && hexView()->ReadOnlyView;
    // A project counts as open when the project tree has at least one tab.
    f.projectOpen = PageControlZunTree->count() > 0;
    f.projectNodeState = projectCommandState(currentProject(), selectedProjectNode());
    f.inFilesRunning = InFilesRunning;
    f.console = edit && edit->ConsoleMode;
    return f;
}

int TForm1Zunfor::funcMenuState(MenuCategory category) const
{
    return menuState(category, funcPageFacts());
}

// Starts from the table rule for the category's current state, then applies overrides. In Edit,
// with a page and an editor, undo (0) and redo (1) are replaced entirely by the editor's
// availability. Items 26 to 31 also need a selection, and the two sort items use funcSortAllowed.
// In Search, a bookmark jump's answer wins, and no answer keeps the rule. The replace-in-files
// undo check applies whatever the category.
bool TForm1Zunfor::funcCommandAllowed(MenuCategory category, int index) const
{
    TZunEdit* edit = focusedEdit();
    const auto defs = commands(category);
    // Rejecting a bad index here means dispatchCommand can index the table afterwards.
    if (index < 0 || size_t(index) >= defs.size())
        return false;
    const int state = funcMenuState(category);
    bool enabled = commandEnabled(defs[index], state);
    if (category == MenuCategory::Edit && currentPage() && edit) {
        if (index == 0)
            enabled = edit->isUndoAvailable();
        else if (index == 1)
            enabled = edit->isRedoAvailable();
        else if (index >= 26 && index <= 31)
            enabled = enabled && edit->hasSelectedText();
        else if (defs[index].name == std::string_view("menuEditSortAscend") ||
                 defs[index].name == std::string_view("menuEditSortDescend"))
            enabled = funcSortAllowed();
    }
    if (category == MenuCategory::Search)
        enabled = bookmarkJumpAllowed(defs[index].name).value_or(enabled);
    if (defs[index].name == std::string_view("menuSearchReplaceInFilesUndo"))
        enabled = enabled && funcReplaceUndoAllowed();
    return enabled;
}

// Applies only the table rule for the given state; enableCategory then layers the per-item
// overrides on top.
void TForm1Zunfor::procSetMenuStates(MenuCategory category, int state)
{
    const auto defs = commands(category);
    for (size_t i = 0; i < defs.size(); ++i)
        if (QAction* a = m_commands[int(category)][i])
            a->setEnabled(commandEnabled(defs[i], state));
}

void TForm1Zunfor::enableCategory(MenuCategory category)
{
    // The menu bar takes no focus, so the focused editor stays what it was.
    procRefresh();
    // Refreshes first so the state is computed from current page and focus.
    procSetMenuStates(category, funcMenuState(category));
    if (category == MenuCategory::Search) {
        refreshBookmarkJumpStates();
        if (QAction* a = menuAction(QStringLiteral("menuSearchReplaceInFilesUndo")))
            a->setEnabled(funcCommandAllowed(category, int(commands(category).size()) - 1));
    }
    if (category == MenuCategory::Edit) {
        // These are re-evaluated through funcCommandAllowed after the plain table rule. For 45 and
        // 46, any difference can only come from the name-based overrides.
        for (int i : {0, 1, 26, 27, 28, 29, 30, 31, 45, 46})
            if (QAction* a = commandAction(category, i))
                a->setEnabled(funcCommandAllowed(category, i));
        // The user-text items show the start of their text.
        for (int i = 0; i < 10; ++i)
            if (QAction* a = menuAction(QStringLiteral("menuEditInsText%1").arg(i, 2, 10, QLatin1Char('0')))) {
                const QString t = UserTexts.value(i);
                // For example, slot 3 holding "Hello, world" is labelled "(&3)Hello, wo", keeping
                // the first nine characters.
                a->setText(QStringLiteral("(&%1)").arg(i) + (t.size() > 9 ? t.left(9) : t));
            }
    }
}

// Runs a command by its table position. It refreshes, fetches the focused editor, and refuses if
// the command is not allowed now. It then tries, in order, the name-to-method table, the two name
// patterns, direct editor operations and the project, console, hex and navigation dispatchers.
// Returns true only when something handled the name.
bool TForm1Zunfor::dispatchCommand(MenuCategory category, int index)
{
    procRefresh();
    // Taken after the refresh so it reflects the current focus.
    TZunEdit* edit = focusedEdit();
    if (!funcCommandAllowed(category, index))
        return false;
    const QString name = QString::fromUtf8(commands(category)[index].name);
    using Handler = void (TForm1Zunfor::*)();
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("menuFileNewFile"), &TForm1Zunfor::menuFileNewFileClick},
        {QStringLiteral("menuFileOpen"), &TForm1Zunfor::menuFileOpenClick},
        {QStringLiteral("menuFileOpenBin"), &TForm1Zunfor::menuFileOpenBinClick},
        {QStringLiteral("menuFileSave"), &TForm1Zunfor::menuFileSaveClick},
        {QStringLiteral("menuFileSaveAs"), &TForm1Zunfor::menuFileSaveAsClick},
        {QStringLiteral("menuFileClose"), &TForm1Zunfor::menuFileCloseClick},
        {QStringLiteral("menuFileAppExit"), &TForm1Zunfor::menuFileAppExitClick},
        {QStringLiteral("menuFilePrint"), &TForm1Zunfor::menuFilePrintClick},
        {QStringLiteral("menuViewProject"), &TForm1Zunfor::menuViewProjectClick},
        {QStringLiteral("menuViewOutput"), &TForm1Zunfor::menuViewOutputClick},
        {QStringLiteral("menuViewRuler"), &TForm1Zunfor::menuViewRulerClick},
        {QStringLiteral("menuViewEditTabMoveLeft"), &TForm1Zunfor::menuViewEditTabMoveLeftClick},
        {QStringLiteral("menuViewEditTabMoveRight"),
         &TForm1Zunfor::menuViewEditTabMoveRightClick},
        {QStringLiteral("menuWindowDivide"), &TForm1Zunfor::menuWindowDivideClick},
        {QStringLiteral("menuWindowUnDivide"), &TForm1Zunfor::menuWindowUnDivideClick},
        {QStringLiteral("menuWindowDivideSetFocus"),
         &TForm1Zunfor::menuWindowDivideSetFocusClick},
        {QStringLiteral("menuToolViewShortcut"), &TForm1Zunfor::menuToolViewShortcutClick},
        {QStringLiteral("menuToolCodeExploler"), &TForm1Zunfor::menuToolCodeExplolerClick},
        {QStringLiteral("menuToolEditorOption"), &TForm1Zunfor::menuToolEditorOptionClick},
        {QStringLiteral("menuEditConvertToLower"), &TForm1Zunfor::menuEditConvertToLowerClick},
        {QStringLiteral("menuEditConvertToUpper"), &TForm1Zunfor::menuEditConvertToUpperClick},
        {QStringLiteral("menuEditConvertToZen"), &TForm1Zunfor::menuEditConvertToZenClick},
        {QStringLiteral("menuEditConvertToHan"), &TForm1Zunfor::menuEditConvertToHanClick},
        {QStringLiteral("menuEditConvertToHira"), &TForm1Zunfor::menuEditConvertToHiraClick},
        {QStringLiteral("menuEditConvertToKata"), &TForm1Zunfor::menuEditConvertToKataClick},
        {QStringLiteral("menuEditSortAscend"), &TForm1Zunfor::menuEditSortAscendClick},
        {QStringLiteral("menuEditSortDescend"), &TForm1Zunfor::menuEditSortDescendClick},
        {QStringLiteral("menuEditInsDate"), &TForm1Zunfor::menuEditInsDateClick},
        {QStringLiteral("menuEditInsTime"), &TForm1Zunfor::menuEditInsTimeClick},
        {QStringLiteral("menuEditInsIndent"), &TForm1Zunfor::menuEditInsIndentClick},
        {QStringLiteral("menuEditInsUnIndent"), &TForm1Zunfor::menuEditInsUnIndentClick},
        {QStringLiteral("menuEditInsStringToFirst"),
         &TForm1Zunfor::menuEditInsStringToFirstClick},
        {QStringLiteral("menuEditInsStringToPos"), &TForm1Zunfor::menuEditInsStringToPosClick},
        {QStringLiteral("menuEditInsStringToEnd"), &TForm1Zunfor::menuEditInsStringToEndClick},
        {QStringLiteral("menuSearchJumpOffsetAddress"), &TForm1Zunfor::procZunAddrInputQuery},
        {QStringLiteral("menuSearchWord"), &TForm1Zunfor::menuSearchWordClick},
        {QStringLiteral("menuSearchReplace"), &TForm1Zunfor::menuSearchReplaceClick},
        {QStringLiteral("menuSearchNext"), &TForm1Zunfor::menuSearchNextClick},
        {QStringLiteral("menuSearchPreview"), &TForm1Zunfor::menuSearchPreviewClick},
        {QStringLiteral("menuSearchInFiles"), &TForm1Zunfor::menuSearchInFilesClick},
        {QStringLiteral("menuReplaceInFiles"), &TForm1Zunfor::menuReplaceInFilesClick},
        {QStringLiteral("menuSearchReplaceInFilesStop"),
         &TForm1Zunfor::menuSearchReplaceInFilesStopClick},
        {QStringLiteral("menuSearchReplaceInFilesUndo"),
         &TForm1Zunfor::menuSearchReplaceInFilesUndoClick},
        {QStringLiteral("menuEditSortOneUp"), &TForm1Zunfor::menuEditSortOneUpClick},
        {QStringLiteral("menuEditSortOneDown"), &TForm1Zunfor::menuEditSortOneDownClick},
        {QStringLiteral("menuSearchJumpLineNumber"),
         &TForm1Zunfor::menuSearchJumpLineNumberClick},
    };
    // "menuEditConvertTabToSpace4" captures "4" in group 1, giving (true, 4).
    // "menuEditConvertSpace8ToTab" captures only group 2, giving (false, 8). The empty group adds
    // nothing to the concatenated width.
    static const QRegularExpression tabSpace(
        QStringLiteral("^menuEditConvert(?:TabToSpace([248])|Space([248])ToTab)$"));
    // Only slots 00 to 09 match, and the captured digit is the slot number.
    static const QRegularExpression userText(QStringLiteral("^menuEditInsText0([0-9])$"));
    // A name found in the table wins over the patterns and every later branch.
    if (const auto h = handlers.value(name))
        (this->*h)();
    else if (const auto m = tabSpace.match(name); m.hasMatch())
        procConvertTabSpace(m.hasCaptured(1), (m.captured(1) + m.captured(2)).toInt());
    else if (const auto m = userText.match(name); m.hasMatch())
        menuEditInsUserText(m.captured(1).toInt());
    else if (name == QLatin1String("menuEditUndo") && edit)
        edit->undo();
    else if (name == QLatin1String("menuEditRedo") && edit)
        edit->redo();
    else if (name == QLatin1String("menuEditCopy") && edit)
        edit->CommandDispatcher(TZunEdit::cmCopy);
    else if (name == QLatin1String("menuEditPaste") && edit)
        edit->CommandDispatcher(TZunEdit::cmPaste);
    else if (name == QLatin1String("menuEditSelWord") && edit)
        edit->CommandDispatcher(TZunEdit::cmSelectWord);
    else if (name == QLatin1String("menuEditSelWordEx") && edit)
        edit->CommandDispatcher(TZunEdit::cmSelectWordEx);
    else if (name == QLatin1String("menuEditSelWordCopy") && edit)
        edit->CommandDispatcher(TZunEdit::cmSelectWordCopy);
    else if (name == QLatin1String("menuEditConvertStrToLineComment") && edit)
        edit->CommandDispatcher(TZunEdit::cmLineComment);
    else if (name == QLatin1String("menuEditConvertStrToDelLineComment") && edit)
        edit->CommandDispatcher(TZunEdit::cmDeleteLineComment);
    else if (name == QLatin1String("menuEditConvertStrToBlockComment") && edit)
        edit->CommandDispatcher(TZunEdit::cmBlockComment);
    else if (name == QLatin1String("menuEditConvertStrToDelBlockComment") && edit)
        edit->CommandDispatcher(TZunEdit::cmDeleteBlockComment);
    else if (dispatchProjectCommand(name)) {
    } else if (dispatchConsoleCommand(name)) {
    } else if (dispatchHexCommand(name)) {
    } else if (dispatchNavigationCommand(name)) {
    } else {
        // Said rather than silently ignored: the user must not take it for done.
        procSetStatusBarString(
            StatusPanel::Message,
            QStringLiteral("このコマンドはまだ使えません : ") +
                listCaption(QString::fromUtf8(commands(category)[index].caption)));
        // Also false here, so callers cannot tell a refused command from one that has no handler.
        return false;
    }
    return true;
}

// Wires popup and help items that are outside the command table straight to their methods. Their
// triggers skip funcCommandAllowed. Names missing from the layout are skipped without error.
void TForm1Zunfor::connectHandlers()
{
    // Popup items outside the command table.
    const std::pair<const char*, void (TForm1Zunfor::*)()> items[] = {
        {"popMenuTabClose", &TForm1Zunfor::menuFileCloseClick},
        {"popMenuTabMoveLeft", &TForm1Zunfor::menuViewEditTabMoveLeftClick},
        {"popMenuTabMoveRight", &TForm1Zunfor::menuViewEditTabMoveRightClick},
        {"popMenuEditConvertReadOnly", &TForm1Zunfor::popMenuEditConvertReadOnlyClick},
        {"popMenuTabCloseAnotherTab", &TForm1Zunfor::popMenuTabCloseAnotherTabClick},
        {"popMenuEditCopyFileName", &TForm1Zunfor::popMenuEditCopyFileNameClick},
        {"popMenuEditCopyPath", &TForm1Zunfor::popMenuEditCopyPathClick},
        {"menuEditHilightWordAtCursol", &TForm1Zunfor::menuEditHilightWordAtCursolClick},
        {"menuEditDuplicateLine", &TForm1Zunfor::menuEditDuplicateLineClick},
        {"popMenuEditOpenURL", &TForm1Zunfor::popMenuEditOpenURLClick},
        {"popMenuEditCopy", &TForm1Zunfor::popMenuEditCopyClick},
        {"popMenuOutputCopyAll", &TForm1Zunfor::popMenuOutputCopyAllClick},
        {"popMenuOutputCopyLine", &TForm1Zunfor::popMenuOutputCopyLineClick},
        {"menuHelpManualOnline", &TForm1Zunfor::menuHelpManualOnlineClick},
        {"menuHelpVersion", &TForm1Zunfor::menuHelpVersionClick},
    };
    // Popup user-text slots 00 to 09 pass their slot number to the same insert method as the menu
    // items.
    for (int i = 0; i < 10; ++i)
        if (QAction* a = m_actions.value(QStringLiteral("popMenuEditInsText%1").arg(i, 2, 10,
                                                                                   QLatin1Char('0'))))
            connect(a, &QAction::triggered, this, [this, i] { menuEditInsUserText(i); });
    for (const auto& [name, handler] : items)
        if (QAction* a = m_actions.value(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    connectProjectHandlers();
    connectConsoleHandlers();
    connectHexHandlers();
}

// Only a TZunEdit sender is handled; a signal from any other sender is ignored.
void TForm1Zunfor::showEditPopup(const QPoint& pos)
{
    // Scroll areas report the position in their viewport.
    if (auto* edit = qobject_cast<TZunEdit*>(sender()))
        showEditPopupAt(edit, edit->viewport()->mapToGlobal(pos));
}

// Refreshes labels and states each time before showing, then opens the popup without blocking; the
// chosen item's handler runs later.
void TForm1Zunfor::showEditPopupAt(TZunEdit* edit, const QPoint& globalPos)
{
    QMenu* menu = popupMenu(QStringLiteral("PopupMenuEditPage"));
    if (!menu)
        return;
    // Refreshes before the item states are read from the editor.
    procRefresh();
    // User-text items show the start of their text.
    for (int i = 0; i < 10; ++i)
        if (QAction* a = menuAction(QStringLiteral("popMenuEditInsText%1").arg(i, 2, 10, QLatin1Char('0')))) {
            const QString t = UserTexts.value(i);
            a->setText(QStringLiteral("(&%1)").arg(i) + (t.size() > 9 ? t.left(9) : t));
        }
    // Start and Stop are always set opposite each other. A focused editor with no console running
    // enables Start only; any other case enables Stop only.
    const bool consoleRunning = edit->ConsoleMode;
    if (QAction* a = menuAction(QStringLiteral("popMenuEditDosWindowStart")))
        a->setEnabled(edit->hasFocus() && !consoleRunning);
    if (QAction* a = menuAction(QStringLiteral("popMenuEditDosWindowStop")))
        a->setEnabled(!(edit->hasFocus() && !consoleRunning));
    // Enabled only when the selection contains "http", matched case-sensitively.
    if (QAction* a = menuAction(QStringLiteral("popMenuEditOpenURL")))
        a->setEnabled(edit->selectedText().contains(QLatin1String("http")));
    // Keeps the check mark matched to the editor, so the click handler can read the new state from
    // it.
    if (QAction* a = menuAction(QStringLiteral("popMenuEditConvertReadOnly")))
        a->setChecked(edit->isReadOnly());
    // Opened from the keyboard, the popup leaves the console submenu off.
    if (QAction* a = menuAction(QStringLiteral("popMenuEditDosWindow")))
        a->setEnabled(edit->PopupFromMouse);
    popMenuEditLinkProjectOnPopup(edit);
    popMenuEditShowHexEditorOnPopup();
    menu->popup(globalPos);
}

// Reads the check state after the click has already toggled it, applies that to the focused editor
// and shows or clears the read-only status text. It does nothing without an editor or the action.
void TForm1Zunfor::popMenuEditConvertReadOnlyClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    QAction* a = menuAction(QStringLiteral("popMenuEditConvertReadOnly"));
    if (!edit || !a)
        return;
    edit->setReadOnly(a->isChecked());
    procSetStatusBarString(StatusPanel::ReadOnly,
                           a->isChecked() ? QString::fromUtf8(ReadOnlyStatusText) : QString());
}

// Appends one line per non-separator item, depth first: a submenu's children come before the
// submenu's own line. Submenus with at most one item, or whose caption contains either of two
// fixed words, are listed but not expanded. Only the first chord of a shortcut is shown.
void TForm1Zunfor::listMenuChildren(QMenu* menu, QStringList& out) const
{
    const QString tabs(6, QLatin1Char('\t'));
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString caption = listCaption(a->text());
        if (QMenu* sub = a->menu())
            if (sub->actions().size() > 1 && !caption.contains(QStringLiteral("履歴")) &&
                !caption.contains(QStringLiteral("定型文")))
                listMenuChildren(sub, out);
        const int key = a->shortcut().isEmpty() ? 0 : a->shortcut()[0].toCombined();
        QString line = caption + tabs + shortcutToText(key);
        // Characters at or below U+0020 are chopped from the end, so an item whose key text is
        // empty does not end in six tabs.
        while (!line.isEmpty() && line.back().unicode() <= 0x20)
            line.chop(1);
        out << line;
    }
}

// Lists application shortcuts from the menu bar, then the focused editor's QScintilla standard
// command keys. With no editor, the second section is only its header. The header carries its own
// leading line break to separate it from the menus.
QStringList TForm1Zunfor::funcShortcutListLines() const
{
    TZunEdit* edit = focusedEdit();
    QStringList out{QStringLiteral("--- Application Level --------------------")};
    for (QAction* top : menuBar()->actions())
        if (QMenu* m = top->menu())
            listMenuChildren(m, out);
    out << QStringLiteral("\r\n--- System Level --------------------");
    if (edit) {
        const QString tabs(6, QLatin1Char('\t'));
        int i = 0;
        for (QsciCommand* cmd : edit->standardCommands()->commands())
            for (int key : {cmd->key(), cmd->alternateKey()}) {
                if (!key)
                    continue;
                // A command with no description is identified by its numeric command id.
                const QString id = cmd->description().isEmpty()
                                       ? QString::number(int(cmd->command()))
                                       : cmd->description();
                // The counter advances once per key, so a command with both a primary and an
                // alternate key takes two numbers.
                out << QStringLiteral("%1:%2").arg(i++).arg(id) + tabs + shortcutToText(key);
            }
    }
    return out;
}

// Writes the shortcut list atomically to ShotCut.txt in the config directory and opens it as a
// document. If the write fails, it shows a warning with the path and the writer's message and
// opens nothing.
void TForm1Zunfor::menuToolViewShortcutClick()
{
    procRefresh();
    const QString path = CfgDir + QStringLiteral("ShotCut.txt");
    const WriteResult w = writeFileAtomically(path, cfgBytesFromLines(funcShortcutListLines()));
    if (!w.ok) {
        showMessage(this, QStringLiteral("ファイルを書き込めません : %1\n%2").arg(path, w.message),
                    QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    procParseFileSpec(path);
    // Opens the file name that procParseFileSpec has just left in PendingFilePos.
    procOpenFile(PendingFilePos.fileName);
}
