// The editor-option dialog: opening it on a copy of the settings, storing what OK leaves
// and applying it to the window and every open document.
#include "app/ui/zunMainForm.h"

#include "config/core/cfgstore.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "projects/ui/zunProjectsControl.h"
#include "tools/core/optionsmodel.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunEditerOption.h"
#include "tools/ui/zunMessage.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QFile>
#include <QFileInfo>

using namespace Zun;

QList<int> TForm1Zunfor::funcEditorOwnKeys() const
{
    QList<int> keys;
    // The window's keys win over the editor's bindings: those the menus hold now are
    // menu keys, checked as such, and may be moved between commands.
    const QList<int> window = windowKeys();
    if (TZunEdit* edit = focusedEdit() ? focusedEdit() : mainEdit())
        for (QsciCommand* cmd : edit->standardCommands()->commands())
            for (const int k : {cmd->key(), cmd->alternateKey()})
                if (k != 0 && !window.contains(k) && !keys.contains(k))
                    keys << k;
    keys << (Qt::CTRL | Qt::Key_Space).toCombined(); // the completion list's fixed key
    return keys;
}

void TForm1Zunfor::menuToolEditorOptionClick()
{
    procRefresh();
    // Made once and kept while the window lives; found by name, it needs no member.
    auto* dialog =
        findChild<TForm6ZunOption*>(QStringLiteral("Form6ZunOption"), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new TForm6ZunOption(this);

    OptionsInput in;
    in.settings = m_settings;
    in.cfgLines = CfgList;
    in.shortcutLines = ShortcutList;
    in.userTextLines = UserTextList;
    for (const ExtGroup& g : std::as_const(m_extGroups)) {
        QFile f(g.path);
        in.groups << g;
        in.groupLines << (f.open(QIODevice::ReadOnly) ? cfgLinesFromBytes(f.readAll())
                                                      : QStringList());
    }
    in.programDir = m_settingsBaseDir; // where "[extensionfile]" entries are read from
    in.cfgDir = CfgDir;
    in.extDir = ExtDir;
    auto model = std::make_unique<OptionsModel>(in);
    model->reservedKeys = funcEditorOwnKeys();

    QString extension;
    if (mainEdit()) {
        const QString suffix = QFileInfo(mainEdit()->FileName()).suffix();
        if (!suffix.isEmpty())
            extension = QLatin1Char('.') + suffix.toLower();
    }
    dialog->FormShow(std::move(model), extension, CfgDir + QLatin1String(kMainCfgFile));
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    procStoreOptions(*dialog->model());
}

bool TForm1Zunfor::procStoreOptions(OptionsModel& model)
{
    const CommitResult r = model.commit();
    CfgList = r.cfgLines;
    ShortcutList = r.shortcutLines;
    UserTextList = r.userTextLines;
    // Also records the window's geometry, as every save does.
    const bool saved = procSaveAppOption();
    procOnUpdateAppOption();
    QStringList problems = r.problems;
    if (!saved)
        problems.prepend(
            QStringLiteral("設定ファイルを保存できませんでした。変更はこの実行の間だけ有効です。"));
    if (!problems.isEmpty())
        showMessage(this, problems.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Warning,
                    QStringLiteral("エディタオプション"));
    return saved && r.problems.isEmpty();
}

void TForm1Zunfor::procOnUpdateAppOption()
{
    // From the lists, which hold what was just written: a failed write must not bring
    // the old files back.
    m_reapplyMode = true;
    procSetAppOption();
    m_reapplyMode = false;
    procApplyShortcuts();
    procApplyOutputFonts();
    m_projects->applyFont();
    procArrangeAreas();
    applyTabSides();
    for (TZunEdit* edit : PageControlZunEdit->findChildren<TZunEdit*>()) {
        prepareEditorForFile(edit);
        if (edit->objectName() == QLatin1String("zunEditS"))
            if (TZunRulerPanel* ruler = TZunRulerPanel::of(edit))
                ruler->setVisible(m_settings.rulerVisible);
    }
    applyPageColours();
}
