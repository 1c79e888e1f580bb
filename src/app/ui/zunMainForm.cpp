// Start-up, single instance and shutdown of the main window.
#include "app/ui/zunMainForm.h"
#include "app/ui/zunStatusCell.h"
#include "documents/ui/zunDocPage.h"

#include "app/core/handedoverfiles.h"
#include "config/core/cfgstore.h"
#include "console/ui/zunConsoleControl.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "platform/appdirs.h"
#include "platform/handover.h"
#include "platform/instanceregistry.h"
#include "platform/namedlock.h"
#include "platform/systemerror.h"
#include "projects/ui/zunProjectsControl.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunMessage.h"
#include "tools/ui/zunProgramIcon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTabBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

using namespace Zun;

// The constructor fixes the start-up order. The areas, status bar and folders come first, then
// options, colours, layout and menus. After that come pages, in this order: the last run's pages
// (first window only), handed-over files, recovery files, then an untitled page if none exists.
// The hand-over channel is registered only after all of these.
TForm1Zunfor::TForm1Zunfor(const Options& options, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1Zunfor"));
    setWindowTitle(QStringLiteral("ZunforoEE"));
    useProgramIcon();
    setAcceptDrops(true);
    procMakeLocalAppDir();
    procInitState();
    buildAreas();
    buildStatusBar();
    procSetAppDirs(options.programDir, options.layout);
    procAppOption();
    procSetDefaultColors();
    procArrangeAreas();
    buildMenus();
    connectFindDialog();
    buildEncodingMenus();
    buildReopenEncodingMenu();
    rebuildHistoryMenus();

    // Only the first window reopens the last run; a further one (duplicates allowed)
    // leaves the lists as the settings gave them.
    m_ownsMainLock = !namedLockExists(QStringLiteral("ZunforoEEMutexMain"));
    if (m_ownsMainLock)
        procReopenLastRun();
    // Counts every LastFileList entry, including files skipped as missing. Example: three reopened
    // entries and one command-line file give 4 pages, which is more than 3, so lastPageIndex
    // becomes 3 and the handed-over file is shown first.
    const int reopened = m_ownsMainLock ? m_reopenedCount : 0;

    procOpenHandedOverFiles(options.startFiles);
    startRecovery(options.recoveryDir);
    startReplaceUndo(options.recoveryDir);
    if (PageControlZunEdit->count() > reopened && PageControlZunEdit->count() > 0)
        m_settings.lastPageIndex = PageControlZunEdit->count() - 1;
    // A further window skips procReopenLastRun, so this is where it gets its untitled page.
    // StartedUntitled makes the first activation show the caption title instead of a file name.
    if (PageControlZunEdit->count() == 0) {
        StartedUntitled = true;
        procNewFile();
    }
    procRefresh();
    applyTabSides();
    refreshPageEditors();
    m_panels[StatusPanel::Caret]->setMinimumWidth(300);

    buildCommandTable();
    // Registering last means hand-over messages can only arrive once the start-up pages exist.
    if (options.registerInstance)
        procRegisterInstance();
}

// The named locks are released and the instance count is lowered (FormDestroy) before any child
// goes.
TForm1Zunfor::~TForm1Zunfor()
{
    // A run in files never outlives the window whose pane it writes to.
    delete m_searchThread.data();
    FormDestroy();
    // Children are torn down after this: focus and page-change events they send on the
    // way must not reach handlers that walk the half-destroyed window.
    m_destroying = true;
    delete m_console;
    m_console = nullptr;
    delete m_projects;
    m_projects = nullptr;
    // Both the page control and its tab bar are disconnected, so tab and page-change signals
    // raised while they are destroyed call no handler here.
    PageControlZunEdit->disconnect(this);
    PageControlZunEdit->tabBar()->disconnect(this);
}

// Nothing is made when the platform reports no local data folder. mkpath also succeeds when the
// folder already exists.
void TForm1Zunfor::procMakeLocalAppDir()
{
    const QString base = localAppDataDir();
    if (base.isEmpty())
        return;
    QDir().mkpath(base + QStringLiteral("/ZunforoEE"));
}

// Example: programDir "/opt/z/bin" with an empty layout rootDir gives RootDir "/opt/z", CfgDir
// "/opt/z/cfg/" and help "/opt/z/help". cfg, ext and prj end in a slash; the help folder does not.
// With a layout rootDir, the settings base and help folder come from the layout instead. The home
// start folder is set only for a per-user layout.
void TForm1Zunfor::procSetAppDirs(const QString& programDir, const InstallLayout& layout)
{
    QDir root(programDir);
    root.cdUp();
    RootDir = layout.rootDir.isEmpty() ? QDir::cleanPath(root.absolutePath()) : layout.rootDir;
    CfgDir = RootDir + QStringLiteral("/cfg/");
    ExtDir = RootDir + QStringLiteral("/ext/");
    PrjDir = RootDir + QStringLiteral("/prj/");
    LocalAppDir = localAppDataDir() + QStringLiteral("/ZunforoEE");
    m_programDir = QDir::cleanPath(programDir);
    m_settingsBaseDir = layout.rootDir.isEmpty() ? m_programDir : layout.settingsBaseDir;
    m_helpDir = layout.rootDir.isEmpty() ? RootDir + QStringLiteral("/help") : layout.helpDir();
    m_homeStartDir = layout.perUser ? QDir::homePath() : QString();
}

TForm1Zunfor::Probe TForm1Zunfor::probe() const
{
    Probe p;
    p.rootDir = RootDir;
    p.cfgDir = CfgDir;
    p.extDir = ExtDir;
    p.prjDir = PrjDir;
    p.traceList = TraceList;
    p.fileHistory = FileHistory;
    p.projectHistory = ProjectHistory;
    p.traceIndex = TraceIndex;
    p.pendingFilePos = PendingFilePos;
    p.inFilesRunning = InFilesRunning;
    p.closingApp = ClosingApp;
    p.projectPaneShown = ProjectPaneShown;
    p.outputPaneShown = OutputPaneShown;
    return p;
}

QString TForm1Zunfor::funcStartDir() const
{
    return m_homeStartDir.isEmpty() ? RootDir : m_homeStartDir;
}

// SaveAllAnswer and ClosingAll are references into SaveQuestions, so this resets the save
// questions too.
void TForm1Zunfor::procInitState()
{
    SaveAllAnswer = kSaveAllAsk;
    ClosingAll = ClosingApp = WindowActivated = false;
    FirstShowPending = true;
    AllWordListsIdle = false;
    StartedUntitled = false;
    ProjectPaneShown = OutputPaneShown = false;
    LastFileList.clear();
    LastProjectList.clear();
    FileHistory.clear();
    ProjectHistory.clear();
}

// PendingFilePos is set before each open, so the open call sees that entry's spec. Files that no
// longer exist are skipped without a message. The list is cleared afterwards, and an untitled page
// is made when nothing opened.
void TForm1Zunfor::procReopenLastRun()
{
    m_reopenedCount = 0;
    if (m_settings.reopenFiles) {
        for (const QString& entry : std::as_const(LastFileList)) {
            const FileSpec parsed = parseFileSpec(entry);
            if (!QFileInfo(parsed.fileName).isFile())
                continue;
            PendingFilePos = parsed;
            // A binary page stores 0 as its first number; a text page's column is >= 1.
            if (parsed.hasPosition && parsed.first == 0)
                procOpenBinaryPage(parsed.fileName);
            else
                procOpenTextPage(parsed.fileName);
        }
        m_reopenedCount = LastFileList.size();
    }
    LastFileList.clear();
    if (PageControlZunEdit->count() == 0) {
        StartedUntitled = true;
        procNewFile();
    }
    procReopenProjects();
}

void TForm1Zunfor::procOpenHandedOverFiles(const QStringList& names)
{
    // Returns for an empty list as well, because all_of is true when there are no names.
    if (std::all_of(names.begin(), names.end(), [](const QString& n) { return n.isEmpty(); }))
        return;
    // Only the very first run in the first instance finds the lock free; every later run,
    // and a further window's first (duplicates allowed), finds it held.
    const bool laterCall = namedLockExists(QStringLiteral("ZunforoEEMutexMain2"));
    for (const HandedOverFile& file : planHandedOverFiles(names, laterCall)) {
        if (file.create) {
            // A nonzero result is a system error code. The file is reported and skipped, and the
            // loop goes on with the next one.
            if (const int err = createEmptyFile(file.fileName)) {
                showMessage(this,
                            QStringLiteral("ファイルを作成できません : %1\n%2")
                                .arg(file.fileName, systemErrorText(err)),
                            QMessageBox::Ok, QMessageBox::Warning);
                continue;
            }
        }
        // procOpenFile reads its position from PendingFilePos, so it must be set before each call.
        PendingFilePos = file.position;
        if (!procOpenFile(file.fileName) && file.reportFailure)
            showMessage(this, QStringLiteral("procOpenFile\nCode:B009"), QMessageBox::Ok,
                        QMessageBox::Warning);
    }
}

// The queue guards against re-entry. If a message box opened while handing over runs a nested loop
// that delivers another hand-over, that batch is only queued here. The outer while loop then opens
// it after the current one, and the settings are saved after each batch.
void TForm1Zunfor::procOnHandOverMessage(const QStringList& names)
{
    m_handOverQueue << names;
    if (m_handOverRunning)
        return;
    m_handOverRunning = true;
    while (!m_handOverQueue.isEmpty()) {
        const QStringList next = m_handOverQueue.takeFirst();
        procRefresh();
        if (focusedEdit())
            focusedEdit()->rememberCaret();
        if (!isMinimized())
            showNormal();
        raise();
        activateWindow();
        procOpenHandedOverFiles(next);
        procRefresh();
        procSaveAppOption();
    }
    m_handOverRunning = false;
}

void TForm1Zunfor::procRegisterInstance()
{
    // The process id is both the channel's listen key and the value stored as "appid".
    const qint64 id = qint64(::getpid());
    m_handOver = new HandOverServer(this);
    // The server emits after the second start has its answer and outside its socket
    // handlers, so opening may show message boxes.
    connect(m_handOver, &HandOverServer::handOverReceived, this,
            [this](int message, const QStringList& names) {
                if (message == kHandOverMessage)
                    procOnHandOverMessage(names);
            });
    if (!m_handOver->listen(id))
        qWarning("hand-over channel: %s", qPrintable(m_handOver->errorString()));
    // In the single-instance mode the count starts again from 0, so a crashed instance
    // that never unregistered cannot keep later starts from registering.
    if (!readDuplicateAllowed(m_settingsBaseDir))
        InstanceRegistry::writeInt(QStringLiteral("appcnt"), 0);
    // A missing "appcnt" entry counts as 0. Example: in single-instance mode the count is reset to
    // 0, so this instance writes its id as "appid" and the count becomes 1. With duplicates
    // allowed and two instances running, the count goes from 2 to 3 and "appid" stays as it was.
    auto count = InstanceRegistry::readInt(QStringLiteral("appcnt"));
    if (!count) {
        InstanceRegistry::writeInt(QStringLiteral("appcnt"), 0);
        count = 0;
    }
    if (*count == 0)
        InstanceRegistry::writeInt(QStringLiteral("appid"), id);
    InstanceRegistry::writeInt(QStringLiteral("appcnt"), *count + 1);
    m_registered = true;
}

// m_registered makes a second call do nothing, and the count is never lowered below 0.
void TForm1Zunfor::procUnregisterInstance()
{
    if (!m_registered)
        return;
    m_registered = false;
    const auto count = InstanceRegistry::readInt(QStringLiteral("appcnt"));
    if (count && *count > 0)
        InstanceRegistry::writeInt(QStringLiteral("appcnt"), *count - 1);
}

void TForm1Zunfor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FirstShowPending)
        FormShow();
}

// Each page is made current once, in tab order, before the saved page index is restored. The index
// is restored only if it is below the page count.
void TForm1Zunfor::FormShow()
{
    FirstShowPending = false;
    for (int i = 0; i < PageControlZunEdit->count(); ++i)
        PageControlZunEdit->setCurrentIndex(i);
    if (m_settings.lastPageIndex < PageControlZunEdit->count())
        PageControlZunEdit->setCurrentIndex(m_settings.lastPageIndex);
}

void TForm1Zunfor::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Runs only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
        ApplicationPropertiesZunActivate();
    }
}

// The caption title is shown only on the first activation after an untitled start; every later
// activation shows the file title.
void TForm1Zunfor::FormActivate()
{
    WindowActivated = true;
    procRefresh();
    if (currentPage())
        procCtrlSetFocus();
    if (StartedUntitled) {
        procSetTitle(TitleMode::Caption);
        StartedUntitled = false;
    } else {
        procSetTitle(TitleMode::File);
    }
    procSaveAppOption();
}

void TForm1Zunfor::ApplicationPropertiesZunActivate() { procCheckEditObjectUpdated(true); }

bool TForm1Zunfor::event(QEvent* event)
{
    // A modal dialog of the application closed: the window is usable again.
    if (event->type() == QEvent::WindowUnblocked && !m_destroying)
        ApplicationPropertiesZunModalEnd();
    return QMainWindow::event(event);
}

void TForm1Zunfor::ApplicationPropertiesZunModalEnd()
{
    TZunEdit* edit = focusedEdit();
    // The dialog has just gone: the editor gets the keyboard back with the window's
    // activation, so ask whether it is the window's focus child rather than focused now.
    if (edit && focusWidget() == edit)
        edit->restoreImeState();
}

// Only each page's main editor is checked. With no pages the result is true. A single busy
// word-list thread makes it false.
bool TForm1Zunfor::funcAllWordListsIdle()
{
    AllWordListsIdle = true;
    for (int i = 0; i < PageControlZunEdit->count(); ++i)
        if (auto* page = qobject_cast<TZunDocPage*>(PageControlZunEdit->widget(i)))
            if (TZunEdit* e = page->mainEdit(); e && !e->ThreadIdle.load())
                AllWordListsIdle = false;
    return AllWordListsIdle;
}

void TForm1Zunfor::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Closing is refused while any word-list thread is busy. The settings are saved before any page
// closes. The loop runs once per page counted at the start, and procRefresh runs before each
// close. If the user cancels part-way, the pages already closed stay closed, and ClosingApp is
// reset so later closes act normally.
bool TForm1Zunfor::FormCloseQuery()
{
    if (!funcAllWordListsIdle())
        return false;
    ClosingApp = true;
    procSaveAppOption();
    const int pages = PageControlZunEdit->count();
    // ClosingAll is set only when more than one page is being closed.
    if (pages > 1)
        ClosingAll = true;
    bool cancelled = false;
    for (int i = 0; i < pages; ++i) {
        procRefresh();
        if (!procClosePage()) {
            cancelled = true;
            break;
        }
    }
    ClosingAll = false;
    if (cancelled) {
        ClosingApp = false;
        return false;
    }
    // A project whose save was wanted but did not happen keeps the program running.
    if (!m_projects->closeAllAtExit()) {
        ClosingApp = false;
        return false;
    }
    return true;
}

// The named lock releases and unregistering happen here, reached from the destructor.
void TForm1Zunfor::FormDestroy()
{
    endRecovery();
    releaseNamedLock(QStringLiteral("ZunforoEEMutexMain"));
    releaseNamedLock(QStringLiteral("ZunforoEEMutexMain2"));
    procUnregisterInstance();
}

void TForm1Zunfor::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Only local files are taken. The drop is accepted only when at least one was found.
void TForm1Zunfor::dropEvent(QDropEvent* event)
{
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    if (!names.isEmpty()) {
        event->acceptProposedAction();
        FormDropFiles(names);
    }
}

// Only the first name is checked for being a folder. Each name is parsed into PendingFilePos, and
// that spec's file name is what gets opened.
void TForm1Zunfor::FormDropFiles(const QStringList& names)
{
    if (names.isEmpty())
        return;
    if (QFileInfo(names.first()).isDir()) {
        showMessage(this, QStringLiteral("これはフォルダです。\nファイルをドロップして下さい"));
        return;
    }
    for (const QString& name : names) {
        procParseFileSpec(name);
        procOpenFile(PendingFilePos.fileName);
    }
    procRefresh();
    // The focus is moved into the editor only when the window holds exactly one page.
    if (PageControlZunEdit->count() == 1)
        procCtrlSetFocus();
}

void TForm1Zunfor::menuFileCloseClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!currentPage())
        return;
    // The close is refused while the focused text editor's background thread is busy. A hex view
    // skips this check.
    if (!hexView() && edit && !edit->ThreadIdle.load())
        return;
    // The save-all answer is reset so this single close asks its own question.
    SaveAllAnswer = kSaveAllAsk;
    ClosingAll = false;
    procClosePage();
    procSaveAppOption();
    procRefresh();
}

// close() goes through closeEvent, so the full close query runs with the answer reset to ask.
void TForm1Zunfor::menuFileAppExitClick()
{
    SaveAllAnswer = kSaveAllAsk;
    close();
}
