// Settings files of the main window: reading, applying, writing back.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"

#include "app/core/windowgeometry.h"
#include "config/core/cfgstore.h"
#include "config/core/extgroups.h"
#include "config/core/settingsfiles.h"
#include "documents/core/atomicwrite.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "projects/ui/zunProjectsControl.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

using namespace Zun;

namespace {

// This adapts writeFileAtomically to the callback that loadCfgFiles and saveCfgFiles take: an
// empty string means the write succeeded, otherwise the error message is returned.
QString writeCfgFile(const QString& path, const QByteArray& bytes)
{
    const WriteResult w = writeFileAtomically(path, bytes);
    return w.ok ? QString() : w.message;
}

} // namespace

void TForm1Zunfor::procAppOption(bool reapply)
{
    // m_reapplyMode is true only during this call; procSetAppOption reads it to leave the window
    // geometry, pane state and histories alone.
    m_reapplyMode = reapply;
    const QStringList mainDefaults = defaultMainConfigLines();
    const QStringList shortcutDefaults = defaultShortcutLines();
    const QStringList userTextDefaults = defaultUserTextLines();
    // The four files are loaded in one call, and loaded.lines follows the order of this list. The
    // trace file gets no default lines.
    CfgFilesLoad loaded = loadCfgFiles(CfgDir,
                                       {{kMainCfgFile, &mainDefaults},
                                        {kShortcutFile, &shortcutDefaults},
                                        {kUserTextFile, &userTextDefaults},
                                        {kTraceFile, nullptr}},
                                       writeCfgFile);
    CfgList = std::move(loaded.lines[0]);
    ShortcutList = std::move(loaded.lines[1]);
    UserTextList = std::move(loaded.lines[2]);
    TraceList = std::move(loaded.lines[3]);
    // The list grows with each call and is never cleared here, so a file that could not be written
    // stays listed; procSaveAppOption hands the list to saveCfgFiles and reports the save as
    // incomplete while it is non-empty.
    m_cfgFilesNotWritten << loaded.notWritable;
    const QStringList& damaged = loaded.damagedReports;
    const QStringList& failures = loaded.failureReports;
    // Said once: the damaged bytes are kept and the files are rewritten from what read
    // cleanly, so the next start finds them whole.
    if (!damaged.isEmpty())
        showMessage(
            this,
            QStringLiteral("設定ファイルが壊れています。読めなかった設定は既定値を使います。\n") +
                damaged.join(QStringLiteral("\n\n")),
            QMessageBox::Ok, QMessageBox::Warning);
    // Read or write failures get a box of their own after the one about damaged files, so both can
    // appear at one start.
    if (!failures.isEmpty())
        showMessage(this,
                    QStringLiteral("設定ファイルを読み書きできません。既定の設定で起動します。\n") +
                        failures.join(QLatin1Char('\n')),
                    QMessageBox::Ok, QMessageBox::Warning);
    procSetAppOption();
    m_reapplyMode = false;
}

void TForm1Zunfor::procSetAppOption()
{
    QList<CfgDamage> damage;
    // loadSettings parses CfgList and collects each value it could not read as a number; those
    // values are reported once per run by reportDamagedSettings.
    m_settings = loadSettings(CfgList, &damage);
    if (!damage.isEmpty())
        reportDamagedSettings(CfgDir + QLatin1String(kMainCfgFile), damage);

    // The extension list is rebuilt on each call and the groups are cleared first, so re-applying
    // does not duplicate them; a listed file that cannot be opened is skipped without a message.
    ExtFiles = loadExtFileList(CfgList, m_settingsBaseDir);
    m_extGroups.clear();
    for (const QString& path : std::as_const(ExtFiles)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            m_extGroups.append(loadExtGroup(path, cfgLinesFromBytes(f.readAll())));
    }

    // On re-apply only what derives from the files is reloaded; size, position, pane sizes and
    // histories from the first load are kept as the running window has them.
    if (!m_reapplyMode) {
        const int w = m_settings.formWidth, h = m_settings.formHeight;
        resize(w, h);
        // A stored top and left of 0 means the window is centred on the primary screen's available
        // area, e.g. an area of 1920x1040 at the origin and an 800x600 window give move(560, 220).
        if (m_settings.formTop == 0 && m_settings.formLeft == 0) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect r = screen->availableGeometry();
                move(r.x() + (r.width() - w) / 2, r.y() + (r.height() - h) / 2);
            }
        } else {
            move(m_settings.formLeft, m_settings.formTop);
        }
        EditPaneWidth = m_settings.editPaneWidth;
        ProjectPaneWidth = m_settings.projectPaneWidth;
        ProjectPaneShown = m_settings.projectPaneShown;
        OutputPaneHeight = m_settings.outputPaneHeight;
        // The output pane always starts hidden, whatever the stored outputPaneShown says.
        OutputPaneShown = false;
        FileHistory = m_settings.fileHistory;
        ProjectHistory = m_settings.projectHistory;
        LastFileList = m_settings.lastFiles;
        LastProjectList = m_settings.lastProjects;
    }
    // Shortcuts and user texts are reloaded on re-apply too, from the lists procAppOption has just
    // read.
    procLoadShortcuts();
    UserTexts = loadUserTexts(UserTextList);
}

void TForm1Zunfor::reportDamagedSettings(const QString& file, const QList<CfgDamage>& damage)
{
    // Said once per run: re-applying the same file must not repeat it.
    if (m_damageReported)
        return;
    // The flag is set before the box opens.
    m_damageReported = true;
    QStringList lines;
    for (const CfgDamage& d : damage)
        lines << QStringLiteral("[%1] %2%3").arg(d.section, d.key, d.value);
    showMessage(this,
                QStringLiteral("設定ファイルに数値として読めない値があります。既定値を使います。\n"
                               "ファイル : %1\n%2")
                    .arg(QDir::toNativeSeparators(file), lines.join(QLatin1Char('\n'))),
                QMessageBox::Ok, QMessageBox::Warning);
}

void TForm1Zunfor::procParseFileSpec(const QString& text) { PendingFilePos = parseFileSpec(text); }

void TForm1Zunfor::procWriteRunState()
{
    RunState st;
    // When normalGeometry is valid, it is used as the rectangle to restore; otherwise the current
    // geometry is used. The offset between the client area and the frame is passed along for
    // storedWindowRect to convert.
    const QRect g =
        storedWindowRect(normalGeometry().isValid() ? normalGeometry() : geometry(),
                         geometry().topLeft() - frameGeometry().topLeft());
    st.height = g.height();
    st.width = g.width();
    st.top = g.top();
    st.left = g.left();
    if (!m_settings.formTop && !m_settings.formLeft && !WindowActivated) {
        // Not shown yet: keep the stored position so that the next start centres again.
        st.top = m_settings.formTop;
        st.left = m_settings.formLeft;
    }
    // The live width of the edit pane is taken only when the edit pane and tree pane are visible
    // and the window has been activated; otherwise the last stored value is written back.
    st.editPaneWidth = PanelZunEdit->isVisible() ? PanelZunEdit->width() : EditPaneWidth;
    if (!PanelZunTree->isVisible() || !WindowActivated)
        st.editPaneWidth = EditPaneWidth;
    st.projectPaneWidth = PanelZunTree->isVisible() ? PanelZunTree->width() : ProjectPaneWidth;
    st.projectPaneShown = ProjectPaneShown;
    st.projectFiles = m_projects->projectFiles();
    st.outputPaneHeight = PanelZunOutput->isVisible() ? PanelZunOutput->height() : OutputPaneHeight;
    st.outputPaneShown = OutputPaneShown;
    st.fileHistory = FileHistory;
    st.projectHistory = ProjectHistory;
    // -1 marks that no page was open, whatever index the settings hold.
    st.lastPageIndex = PageControlZunEdit->count() > 0 ? m_settings.lastPageIndex : -1;
    // At most ten pages are recorded. A page whose focused view is neither a text nor a hex editor
    // is still appended, with only exists set here.
    for (int i = 0; i < PageControlZunEdit->count() && i < 10; ++i) {
        PageEntry e;
        e.exists = true;
        auto* page = qobject_cast<TZunDocPage*>(PageControlZunEdit->widget(i));
        QWidget* focus = page ? page->focusedView() : nullptr;
        // For text, a/b/c are caret column, caret line and top line. For hex, a is 0, b is the
        // selection start and c is the top row.
        if (auto* edit = qobject_cast<TZunEdit*>(focus)) {
            e.fileName = edit->FileName();
            e.a = edit->caretColumn();
            e.b = edit->caretLine();
            e.c = edit->topLine();
        } else if (auto* hex = qobject_cast<TZunEditHex*>(focus)) {
            e.fileName = hex->doc().fileName();
            e.a = 0;
            e.b = int(hex->SelStart);
            e.c = int(hex->TopRow);
        }
        st.pages << e;
    }
    // This changes CfgList only; procSaveAppOption writes the file afterwards.
    writeRunState(CfgList, st);
}

bool TForm1Zunfor::procSaveAppOption()
{
    // qMax turns -1 (no current page) into 0.
    m_settings.lastPageIndex = qMax(0, PageControlZunEdit->currentIndex());
    procWriteRunState();
    // All four lists are written. Files in m_cfgFilesNotWritten are passed along so that
    // saveCfgFiles can leave them alone.
    const QStringList failures = saveCfgFiles(CfgDir,
                                              {{kMainCfgFile, &CfgList},
                                               {kShortcutFile, &ShortcutList},
                                               {kUserTextFile, &UserTextList},
                                               {kTraceFile, &TraceList}},
                                              m_cfgFilesNotWritten, writeCfgFile);
    if (!failures.isEmpty() && !m_saveFailureReported) {
        // Said once per run: every activation and every page close writes again.
        m_saveFailureReported = true;
        const QString text = QStringLiteral("設定ファイルを保存できませんでした。\n") +
                             failures.join(QLatin1Char('\n'));
        const auto tell = [this, text] {
            showMessage(this, text, QMessageBox::Ok, QMessageBox::Warning,
                        QStringLiteral("設定ファイル保存"));
        };
        // Leaving, the window may be gone before a queued box could show. Otherwise this
        // runs from activation events, where a box would nest: queued.
        if (ClosingApp)
            tell();
        else
            QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
    }
    // A file left alone for the run is not saved either: the options dialog says so.
    return failures.isEmpty() && m_cfgFilesNotWritten.isEmpty();
}

void TForm1Zunfor::procApplyOutputFonts()
{
    // An empty name falls back to the default font, and a size of 0 or less falls back to 11; the
    // monospace hint applies in both cases.
    const auto font = [](const QString& name, int size) {
        QFont f(name.isEmpty() ? defaultFontName() : name, size > 0 ? size : 11);
        f.setStyleHint(QFont::Monospace);
        return f;
    };
    ListBoxZunSearchResult->setFont(font(m_settings.searchFontName, m_settings.searchFontSize));
    ListBoxZunClipHistory->setFont(font(m_settings.clipFontName, m_settings.clipFontSize));
}
