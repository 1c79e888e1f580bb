#pragma once
// The main window: the hub that owns the settings, the three areas, the menus and the
// routines that open and close pages. Handlers live in zunMainForm*.cpp split by menu;
// each reads the UI state, calls into its subsystem and shows the result.
#include "app/core/menustate.h"
#include "app/core/savequestions.h"
#include "config/core/coloursets.h"
#include "config/core/extgroups.h"
#include "config/core/settings.h"
#include "documents/core/document.h"
#include "platform/installlayout.h"
#include "search/core/replaceundo.h"
#include "search/core/searchthread.h"
#include "tools/core/commandtable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <optional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class TZunStatusCell;
class QMenu;
class QSplitter;
class QWidget;
class TZunEdit;
class TZunEditHex;
class TZunDocPage;
class TZunListBox;
class TZunPageControl;
class TForm4FindReplace;
class TForm9FindReplaceHex;
class QVBoxLayout;
class TForm8ZunCodeExplorer;
class TZunTree;
class MainFormRecoveryHost;

namespace Zun {
class ConsoleControl;
class HandOverServer;
class TextSearch;
class ProjectModel;
class ProjectNode;
class RecoveryKeeper;
class OptionsModel;
class ProjectsControl;
}

class TForm1Zunfor : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString programDir;     // folder of the executable; RootDir is its parent
        QStringList startFiles; // this instance's own command-line files
        bool registerInstance = true;
        // Recovery files of unsaved pages are kept under this folder, and those a crash
        // left there are offered at start; empty: none (tests that do not ask for them).
        QString recoveryDir;
        // Where cfg/, ext/, prj/ and help/ are; rootDir empty: beside programDir, as in
        // the build tree.
        Zun::InstallLayout layout;
    };
    explicit TForm1Zunfor(const Options& options, QWidget* parent = nullptr);
    ~TForm1Zunfor() override;

    // ---- settings ----
    void procAppOption(bool reapply = false);
    void procSetAppOption();
    bool procSaveAppOption();
    void procWriteRunState();
    void procParseFileSpec(const QString& text);

    // ---- pages ----
    void procRefresh();
    TZunEdit* procNewFile();
    bool procOpenFile(QString fileName, int itemNumber = 0); // by value: callers pass PendingFilePos.fileName
    bool procOpenBinaryFile(QString fileName);
    bool procOpenTextPage(QString fileName, bool newDocument = false);
    bool procOpenBinaryPage(QString fileName, bool titleMode1 = false);
    // Returns false when the user cancelled (or a needed save failed): the page stays.
    bool procClosePage();
    bool procSaveCurrentPage();
    bool funcEditObjectSaved() const;
    void procCheckEditObjectUpdated(bool refresh);
    void procAddFileHistory(const QString& path);
    void procAddProjectHistory(const QString& path);
    QWidget* funcGetFocusedEditObj() const;

    // ---- layout, status bar, title ----
    void procArrangeAreas();
    void procCtrlProjectViewVisible();
    void procCtrlOutPutViewVisible();
    void procCtrlSetFocus();
    void procSetTitle(int mode, const QString& fileName = QString());
    void procSetStatusBarString(int panel, const QString& text);
    QString procGetStatusBarString(int panel) const;

    // Files dropped from the desktop, in order; a folder first is refused with a message.
    void FormDropFiles(const QStringList& names);

    // ---- menus ----
    int funcMenuState(Zun::MenuCategory category) const;
    Zun::PageFacts funcPageFacts() const;
    void procSetMenuStates(Zun::MenuCategory category, int state);
    void procApplyShortcuts();
    QAction* commandAction(Zun::MenuCategory category, int index) const;
    QAction* menuAction(const QString& objectName) const;
    QMenu* popupMenu(const QString& objectName) const;
    QStringList funcShortcutListLines() const;

    // ---- state read by tests and other rooms ----
    const Zun::Settings& settings() const { return m_settings; }
    const QStringList& extFiles() const { return ExtFiles; }
    const QList<Zun::ExtGroup>& extGroups() const { return m_extGroups; }
    const QStringList& userTexts() const { return UserTexts; }
    TZunPageControl* editPages() const { return PageControlZunEdit; }
    // The page of the current document tab; null without one.
    TZunDocPage* currentPage() const;

    // A copy of the state tests look at; nothing changes the window through it.
    struct Probe {
        QString rootDir, cfgDir, extDir, prjDir;
        QStringList traceList, fileHistory, projectHistory;
        int traceIndex = -1;
        Zun::FileSpec pendingFilePos;
        bool inFilesRunning = false;
        bool closingApp = false;
        bool projectPaneShown = false;
        bool outputPaneShown = false;
    };
    Probe probe() const;

private:
    QString RootDir, CfgDir, ExtDir, PrjDir, LocalAppDir;
    QStringList CfgList, ShortcutList, UserTextList, TraceList;
    QStringList LastFileList, LastProjectList, FileHistory, ProjectHistory;
    QStringList ExtFiles, UserTexts;
    Zun::FileSpec PendingFilePos;
    // The find and replace dialog: created once, it keeps the last texts and options.
    TForm4FindReplace* Form4FindReplace = nullptr;
    // Runs in files: true from the in-files dialog's opening until its run has ended.
    bool InFilesRunning = false;

    // The save questions of closing pages; the three names are the fields they drive.
    Zun::SaveQuestionState SaveQuestions;
    int& SaveAllAnswer = SaveQuestions.SaveAllAnswer;
    int& LastSaveAnswer = SaveQuestions.LastSaveAnswer;
    bool& ClosingAll = SaveQuestions.ClosingAll;
    bool ClosingApp = false;
    bool WindowActivated = false;
    bool FirstShowPending = true;
    bool AllWordListsIdle = false;
    bool StartedUntitled = false;

    bool ProjectPaneShown = false;
    bool OutputPaneShown = false;
    int EditPaneWidth = 800;
    int ProjectPaneWidth = 100;
    int OutputPaneHeight = 100;

    // ---- editors: settings, colour sets, dividing ----
    // Built-in colour sets, index = set number + 1; filled at window creation.
    std::array<Zun::ColourRecord, 8> ColorSets{};
    // The set of the editor coloured last; output lists and project tree follow it.
    Zun::ColourRecord CurrentColors{};

public:
    void procSetDefaultColors();
    void procSelectColor(int index);
    void procApplyOutputColors();
    void procApplyOutputFonts();
    void procApplyProjectColors();
    void procApplyEditorSettings(TZunEdit* edit);
    // Highlighter, colours and settings for the editor's file name: after a load, a save
    // under a new name and for a new document.
    void prepareEditorForFile(TZunEdit* edit);
    void menuEditHilightWordAtCursolClick();

public slots:
    void procOnHandOverMessage(const QStringList& names);
    void procOpenHandedOverFiles(const QStringList& names);

    void menuFileNewFileClick();
    void menuFileOpenClick();
    void menuFileOpenBinClick();
    void menuFileSaveClick();
    void menuFileSaveAsClick();
    void menuFileRecentClick(const QString& path);
    void menuFileRecentPrjClick(const QString& path);
    void menuFileEncodingOnPopupClick(int tag);
    // Reads the page's file again in ReopenEncodingChoices[choice], asking before unsaved
    // edits are dropped.
    void menuFileReopenEncodingClick(int choice);
    void menuFileConvertLineEndingOnPopupClick(int tag);
    void popMenuTabCloseAnotherTabClick();
    void popMenuEditCopyFileNameClick();
    void popMenuEditCopyPathClick();
    void menuFileCloseClick();
    void menuFileAppExitClick();
    void menuViewProjectClick();
    void menuViewOutputClick();
    void menuViewRulerClick();
    void menuViewEditTabMoveLeftClick();
    void menuViewEditTabMoveRightClick();
    void menuWindowDivideClick();
    void menuWindowUnDivideClick();
    void menuWindowDivideSetFocusClick();
    void menuToolViewShortcutClick();
    void popMenuEditConvertReadOnlyClick();

    // Edit menu: text commands on the selection or the whole text, one undo step each.
    void menuEditConvertToLowerClick();
    void menuEditConvertToUpperClick();
    void menuEditConvertToZenClick();
    void menuEditConvertToHanClick();
    void menuEditConvertToHiraClick();
    void menuEditConvertToKataClick();
    void menuEditSortAscendClick();
    void menuEditSortDescendClick();
    void menuEditInsDateClick();
    void menuEditInsTimeClick();
    void menuEditDuplicateLineClick();
    void menuEditInsIndentClick();
    void menuEditInsUnIndentClick();
    void popMenuEditOpenURLClick();
    void popMenuEditCopyClick();
    void menuEditInsStringToFirstClick();
    void menuEditInsStringToPosClick();
    void menuEditInsStringToEndClick();
    void menuSearchJumpLineNumberClick();
    void menuEditSortOneUpClick();
    void menuEditSortOneDownClick();

    // ---- find and replace in the document ----
    void menuSearchWordClick();
    void menuSearchReplaceClick();
    void menuSearchNextClick();
    void menuSearchPreviewClick();
    void procOnFind();
    void procOnFindRE();
    void procOnBackFind();
    void procOnBackFindRE();
    void procOnReplace();
    void procOnReplaceAll();
    void menuSearchInFilesClick();
    void menuReplaceInFilesClick();
    void menuSearchReplaceInFilesStopClick();
    void menuSearchReplaceInFilesUndoClick();
    void procOnStopSearch();
    void procOnSearchtop();
    void procOnFindInDirectory();
    // The run going on, if any (tests wait for it).
    TZunSearchThread* searchThread() const { return m_searchThread; }

    // ---- output lists ----
    void procAddRecentClip(const QString& text);
    void procAddRecentCommand(const QString& text);
    void procOnListBoxZunClipHistoryDblClick();
    void procOnListBoxZunCommandHistoryDblClick();
    void procOnListBoxZunSearchResultDblClick();
    void popMenuOutputCopyAllClick();
    void popMenuOutputCopyLineClick();
    void procPopCopyToClip(bool all);

    // The one-line input box: the text after OK, empty after Cancel.
    QString procZunInputQuery(const QString& caption, const QString& prompt);
    // The same box for the line-number jump of the focused editor, with its range check.
    void procZunJumpInputQuery(const QString& caption, const QString& prompt);
    // The address jump of the focused hex editor.
    void procZunAddrInputQuery();

    // ---- recovery files (zunMainFormRecovery.cpp) ----
    // Null when Options::recoveryDir was empty.
    Zun::RecoveryKeeper* recoveryKeeper() const;

    // ---- projects (zunMainFormProject.cpp) ----
public:
    // The project of the active project tab and its selected node; null when none.
    Zun::ProjectModel* currentProject() const;
    Zun::ProjectNode* selectedProjectNode() const;
    TZunTree* currentProjectTree() const;
    int projectCount() const;
    // Opens a ".zpr" file in a new project tab; false when refused or unreadable (a
    // damaged file is reported with its line).
    bool procOpenProject(const QString& fileName);

    // ---- code explorer (zunMainFormExplorer.cpp) ----
    // Records a cursor-trace entry of `kind` at the focused editor's caret.
    void procAddCursorTrace(int kind);

    // ---- navigation in the text (zunMainFormNavigation.cpp) ----
    bool dispatchNavigationCommand(const QString& name);
    // Entries outside the command table: the trace filter's check marks.
    void connectNavigationActions();
    void menuSearchJumpBracketClick();
    void menuToolSetBookMarksClick(int number);
    void menuToolSetBookMarkListClick();
    void menuToolRestoreBookMarksClick();
    void menuSearchJumpBookMarksClick(int number);
    void menuSearchJumpCursorTraceBeforeClick();
    void menuSearchJumpCursorTraceNextClick();
    void menuSearchJumpModifiedClick();
    // Ctrl+Space and the editor popup's entry: the completion list at the caret.
    void popOnMenuEditWordList();
    void procOnAddCursorTrace(TZunEdit* edit, int kind);
    void procSetTraceFilter(int k);
    void procJumpCursorTrace(bool backwards);
    // The bookmark jump entries follow the focused editor's bookmarks; nullopt for
    // other commands.
    std::optional<bool> bookmarkJumpAllowed(std::string_view command) const;
    void refreshBookmarkJumpStates();
    // The page's ruler and marker above `edit`, shown after the ruler setting.
    QWidget* buildRulerPanel(TZunEdit* edit, QWidget* page);
    // The note above a page whose long lines are shown in rows; hidden until a load makes any.
    QWidget* buildSoftBreakBanner(TZunEdit* edit, QWidget* page);
    // The bookmark file of the project shown in the project area; empty without one.
    QString currentBookmarkFile() const;

public slots:
    void menuProjectsMakePrjClick();
    void menuProjectsOpenPrjClick();
    void menuProjectsSaveClick();
    void menuProjectsCloseClick();
    void menuProjectsMakeGroupClick();
    void popMenuProjectsMakeGroupClick();
    void menuProjectsAddItemOpenedFileClick();
    void popMenuProjectsAddItemOpenedFileClick();
    void popMenuEditAddFileProjectClick();
    void menuProjectsAddItemFileFromPCClick();
    void popMenuProjectsAddItemFileFromPCClick();
    void menuProjectsAddItemDirFromPCClick();
    void popMenuProjectsAddItemDirFromPCClick();
    void menuProjectsDeleteItemClick();
    void menuProjectsDeleteItemsClick();
    void popMenuProjectsClearTrashClick();
    void menuProjectsDuplicateOneClick();
    void menuProjectsDuplicateDirClick();
    void menuProjectsDuplicateAllClick();
    void popMenuProjectsMoveUpClick();
    void popMenuProjectsMoveDownClick();
    void popMenuProjectsSortNodeAClick();
    void popMenuProjectsSortNodeDClick();
    void popMenuProjectsResetItemIndexClick();
    void popMenuProjectsOpenItemMainClick();
    void popMenuProjectsOpenItemBinMainClick();
    void popMenuProjectsOpenItemRelatedClick();
    void popMenuProjectsNodePropertyClick();
    void popMenuEditProjectLinkClick();
    void popMenuEditOpenDocumentClick();
    void menuViewEditTabListClick();
    void menuToolCodeExplolerClick();

    // ---- console and calculator (zunMainFormConsole.cpp) ----
public slots:
    void popMenuEditDosWindowStartClick();
    void popMenuEditDosWindowStopClick();
    void popMenuProjectsDosWindowStartClick();
    void menuToolDosWindowStartClick();
    void menuToolDosWindowStopClick();
    void menuToolCalculatorClick();

    // ---- printing, manual, about box (zunMainFormPrint.cpp, zunMainFormHelp.cpp) ----
public slots:
    void menuFilePrintClick();
    void menuHelpManualOnlineClick();
    void menuHelpVersionClick();

public:
    void procGoPrint();

    // ---- editor options (zunMainFormOption.cpp) ----
public slots:
    void menuToolEditorOptionClick();

public:
    // Applies the settings lists to the window and every open document at once.
    void procOnUpdateAppOption();

private:
    // Commits the dialog's model, saves the settings files and applies them; false when
    // something could not be written (said in a box).
    bool procStoreOptions(Zun::OptionsModel& model);
    // Keys the editor binds itself and the menus do not override, and the fixed
    // completion key: taken for the shortcut duplicate check.
    QList<int> funcEditorOwnKeys() const;

private:
    void connectConsoleHandlers();
    bool dispatchConsoleCommand(const QString& name);
    // Made with the menus, before any editor; a child of this window, deleted first when
    // it goes.
    Zun::ConsoleControl* m_console = nullptr;
    // ---- binary pages and hex views (zunMainFormHex.cpp) ----
public:
    enum class HexSearchCommand { Find, Replace, Next, Previous };
    // The Search menu's commands on the focused hex editor; false when none has the focus.
    bool procHexSearchCommand(HexSearchCommand command);
    bool procOnFindHex(bool backward);
    void procOnReplaceHex();
    bool procSaveHexPage(TZunEditHex* hex);
    // Save As of a binary page to the chosen name.
    bool procSaveHexPageAs(TZunEditHex* hex, const QString& name);
    void popMenuEditShowHexEditorClick();
    void popMenuEditActiveHexPosClick();
    void popMenuHexEditActiveTextPosClick();
    void popMenuEditShowHexEditorOnPopup();

private:
    // The byte find dialog: made on first use, it keeps its texts until the program ends.
    TForm9FindReplaceHex* Form9FindReplaceHex = nullptr;
    TForm9FindReplaceHex* hexFindDialog();
    void procSetupHexPage(QVBoxLayout* layout, TZunEditHex* hex);
    void procConnectHexEditor(TZunEditHex* hex);
    void procOnHEditChanged();
    bool dispatchHexCommand(const QString& name);
    void connectHexHandlers();
    void procOnMenuEditHexPos(TZunEdit* edit, TZunEditHex* hex);

private:
    bool dispatchProjectCommand(const QString& name);
    void connectProjectHandlers();
    void procReopenProjects();
    void PopupMenuProjectPopup(const QPoint& globalPos);
    void popMenuEditLinkProjectOnPopup(TZunEdit* edit);
    // Made with the menus, after the project tabs; a child of this window, deleted first
    // when it goes.
    Zun::ProjectsControl* m_projects = nullptr;
    // Reads the project area's state and folders for the control.
    friend class MainFormProjectsHost;
    // Made on first use; a tool window of this one.
    TForm8ZunCodeExplorer* Form8ZunCodeExplorer = nullptr;
    // Index of the current entry of TraceList; -1 until first used, then the last entry
    // of the list loaded at start.
    int TraceIndex = -1;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // start-up and shutdown
    void procMakeLocalAppDir();
    void procSetAppDirs(const QString& programDir, const Zun::InstallLayout& layout);
    void procInitState();
    void procReopenLastRun();
    bool funcAllWordListsIdle();
    void procRegisterInstance();
    void procUnregisterInstance();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormDestroy();
    void ApplicationPropertiesZunActivate();
    // After any modal dialog: the focused editor's input-method state is shown again.
    void ApplicationPropertiesZunModalEnd();
    void reportDamagedSettings(const QString& file, const QList<Zun::CfgDamage>& damage);

    // layout
    void buildAreas();
    void connectOutputLists();
    void connectFindDialog();
    QString funcInitialFindWord();
    void procShowFindDialog(bool replace);
    // One find from the selection; false when nothing was found (said in the status bar).
    bool procFindInDocument(bool backward, bool reportBadPattern);
    bool funcReplaceAllowed(const Zun::TextSearch& search);
    TZunEdit* funcReplaceTarget(std::optional<Zun::TextSearch>& search);
    void procShowInFilesDialog(bool replace);
    void procStartInFiles(bool project, bool directory);
    void procStartSearchThread(const QList<Zun::InFilesParams>& runs);
    bool funcProjectRunParams(Zun::InFilesParams& params);
    void procCheckChangedFiles(const QStringList& files);
    QPointer<TZunSearchThread> m_searchThread;
    // The last replace in files' old bytes; null without a recovery folder.
    std::shared_ptr<Zun::ReplaceUndoStore> m_replaceUndo;
    // Shows what putting back did and what follows from it.
    friend class MainFormReplaceUndoHost;
    void startReplaceUndo(const QString& recoveryRoot);
    bool funcReplaceUndoAllowed() const;
    TZunListBox* outputList(int tab) const;
    // The history line action: the caret line of `list` in place of the editor's selection.
    void insertHistoryLine(TZunListBox* list);
    void buildStatusBar();
    void procOpenProjectArea();
    void procCloseProjectArea();
    void procOpenOutputArea();
    void procCloseOutputArea();
    void applyTabSides();
    void movePageTo(int to);

    // menus
    void buildMenus();
    void buildCommandTable();
    void procLoadShortcuts();
    void connectHandlers();
    // False when the command is not allowed now or does nothing yet (said in the status bar).
    bool dispatchCommand(Zun::MenuCategory category, int index);
    bool funcCommandAllowed(Zun::MenuCategory category, int index) const;
    // Edit menu helpers (zunMainFormEdit.cpp).
    bool funcSortAllowed() const;
    void procSortLines(bool descending);
    // Every tab to `width` spaces, or every run of `width` spaces to a tab; saved at once.
    void procConvertTabSpace(bool toSpaces, int width);
    void menuEditInsUserText(int index);
    // 0 line starts, 1 at the caret's column of every row, 2 line ends.
    void procInsertString(int where);
    // The caret line swapped with the one above or below; the clipboard holds it after.
    void procMoveLine(bool up);
    void enableCategory(Zun::MenuCategory category);
    void listMenuChildren(QMenu* menu, QStringList& out) const;
    void showEditPopup(const QPoint& pos);

    // pages
    // The current page's views and facts, asked afresh each time: null or empty without
    // a page (or without that view).
    TZunEdit* focusedEdit() const;
    TZunEdit* mainEdit() const;
    TZunEdit* subEdit() const;
    TZunEditHex* hexView() const;
    // Where file dialogs start: the folder of the current page's file, else the start
    // folder.
    QString currentDir() const;
    TZunDocPage* buildTextPage(TZunEdit** editOut);
    bool saveEditorAs(TZunEdit* edit, const QString& path);
    QString askSaveName(const QString& proposed, int filterIndex, const QString& directory);
    // Reports why a file cannot become a page; a file too large for the editor is offered
    // as a binary page instead. True when it was opened that way.
    bool reportOpenFailure(const QString& fileName, const Zun::LoadError error,
                           const QString& message);
    QFont editFont() const;
    void openWithDialog(bool binary);
    void rebuildHistoryMenus();
    void buildEncodingMenus();
    void buildReopenEncodingMenu();
    // Recovery files: opened (and what a crash left offered) at start, every editor
    // watched, the session removed at an orderly end.
    void startRecovery(const QString& root);
    void watchForRecovery(TZunEdit* edit);
    void endRecovery();
    MainFormRecoveryHost* m_recovery = nullptr;
    void checkEncodingItems(const QString& menuName, bool encodings);
    void attachEditor(TZunEdit* edit);
    void updateStatusFromPage();
    void PageControlZunEditChange(int index);
    void PageControlZunEditTabMouseDown(const QPoint& pos);

    Zun::Settings m_settings;
    QList<Zun::ExtGroup> m_extGroups;
    QString m_programDir;
    QString m_settingsBaseDir; // relative settings entries start here
    // The user's home for an installed program (its own folders are no place to open files
    // from or search in); empty in the build tree, where the program's folders serve.
    QString m_homeStartDir;
    // Where file dialogs start without a current folder.
    QString funcStartDir() const;
    QString m_helpDir;
    bool m_reapplyMode = false;
    bool m_destroying = false;
    bool m_registered = false;
    bool m_ownsMainLock = false;
    int m_untitledCount = 0;
    int m_reopenedCount = 0;
    bool m_damageReported = false;
    bool m_saveFailureReported = false;
    // Settings files (by name) that this run must not write: damaged ones whose bytes
    // could not be kept elsewhere, and ones that could not be read.
    QStringList m_cfgFilesNotWritten;
    Zun::HandOverServer* m_handOver = nullptr;
    // Hand-overs that arrived while an earlier one was still opening its files (inside
    // the nested loop of a message box): they wait their turn, in order.
    QList<QStringList> m_handOverQueue;
    bool m_handOverRunning = false;

    QWidget* PanelZunTree = nullptr;
    TZunPageControl* PageControlZunTree = nullptr;
    QWidget* PanelZunEdit = nullptr;
    TZunPageControl* PageControlZunEdit = nullptr;
    QWidget* PanelZunOutput = nullptr;
    TZunPageControl* PageControlZunOutPut = nullptr;
    TZunListBox* ListBoxZunClipHistory = nullptr;
    TZunListBox* ListBoxZunSearchResult = nullptr;
    TZunListBox* ListBoxZunCommandHistory = nullptr;
    QSplitter* SplitterZunV = nullptr;
    QSplitter* SplitterZunH = nullptr;
    std::array<TZunStatusCell*, 7> m_panels{};

    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    std::array<std::vector<QAction*>, Zun::kMenuCategoryCount> m_commands;
    std::array<std::vector<int>, Zun::kMenuCategoryCount> m_keys;

    // editors: settings, colours, dividing
    void setUpEditor(TZunEdit* edit);
    void applyEditorColours(TZunEdit* edit);
    void applyPageColours();
    // After a page change: colours of its editors and the input method state shown again.
    void refreshPageEditors();
    QList<int> windowKeys() const;
    void applyWindowKeys();
    void selectPageStep(int step);
    void showEditPopupAt(TZunEdit* edit, const QPoint& globalPos);
};
