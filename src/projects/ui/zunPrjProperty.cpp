/*
 * Shows one project item's kind, caption, path, item number and file size in a modal dialog, and
 * lets the caption and path be edited. procShowNode fills the fields and records what was shown in
 * ShownName, ShownPath and ShownSize; the caller runs the dialog and, after an Accepted result,
 * reads the two edits. ButtonOpenLinkFileClick picks a new file or folder according to the checked
 * kind radio button and writes both the path and the caption from the choice. The kind buttons and
 * the item number can only be read, never edited.
 */
#include "projects/ui/zunPrjProperty.h"

#include "projects/core/projectrules.h"
#include "tools/ui/zunFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Zun;

TForm5PrjProperty::TForm5PrjProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5PrjProperty"));
    setWindowTitle(QStringLiteral("プロパティ"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    RadioGroupNodeKind = new QGroupBox(QStringLiteral("種類"), this);
    RadioGroupNodeKind->setObjectName(QStringLiteral("RadioGroupNodeKind"));
    RadioFolder = new QRadioButton(QStringLiteral("フォルダ"), RadioGroupNodeKind);
    RadioFile = new QRadioButton(QStringLiteral("ファイル"), RadioGroupNodeKind);
    auto* kinds = new QHBoxLayout(RadioGroupNodeKind);
    kinds->addWidget(RadioFolder);
    kinds->addWidget(RadioFile);
    // The group box is disabled, so the kind only reports what procShowNode set and cannot be
    // changed here, yet nodeKind still reads it.
    RadioGroupNodeKind->setEnabled(false);

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(360);
        return e;
    };
    LabelNodeName = label("LabelNodeName", QStringLiteral("Name"));
    EditNodeName = edit("EditNodeName");
    LabelNodePath = label("LabelNodePath", QStringLiteral("Path"));
    EditNodePath = edit("EditNodePath");
    LabelNodeIndex = label("LabelNodeIndex", QStringLiteral("ItemIndex"));
    EditNodeIndex = edit("EditNodeIndex");
    // The item number is shown but can neither be edited nor focused.
    EditNodeIndex->setEnabled(false);
    EditNodeIndex->setFocusPolicy(Qt::NoFocus);
    LabelNodeSize = label("LabelNodeSize", QStringLiteral("Size:"));

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Buttons do not take Enter as default, so Enter in an edit neither accepts nor rejects
        // the dialog.
        b->setAutoDefault(false);
        return b;
    };
    ButtonOpenLinkFile = button("ButtonOpenLinkFile", QStringLiteral("アイテム変更(&I)"));
    ButtonUpdate = button("ButtonUpdate", QStringLiteral("更新(&U)"));
    ButtonClose = button("ButtonClose", QStringLiteral("閉じる(&C)"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(RadioGroupNodeKind, 0, 0, 1, 3);
    grid->addWidget(LabelNodeName, 1, 0);
    grid->addWidget(EditNodeName, 1, 1, 1, 2);
    grid->addWidget(LabelNodePath, 2, 0);
    grid->addWidget(EditNodePath, 2, 1);
    grid->addWidget(ButtonOpenLinkFile, 2, 2);
    grid->addWidget(LabelNodeIndex, 3, 0);
    grid->addWidget(EditNodeIndex, 3, 1);
    grid->addWidget(LabelNodeSize, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonUpdate);
    buttons->addWidget(ButtonClose);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // "更新" only accepts; the caller reads EditNodeName and EditNodePath afterwards and applies
    // them.
    connect(ButtonUpdate, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonOpenLinkFile, &QPushButton::clicked, this,
            &TForm5PrjProperty::ButtonOpenLinkFileClick);
}

void TForm5PrjProperty::procShowNode(int kind, bool fixed, const QString& name, const QString& path,
                                     qint32 itemNo)
{
    (kind == 1 ? RadioFile : RadioFolder)->setChecked(true);
    EditNodeName->setText(name);
    EditNodePath->setText(path);
    EditNodeIndex->setText(QString::number(itemNo));
    // For the root or the trash, `fixed` makes both texts read-only and disables "更新", so the
    // dialog can only be closed.
    EditNodeName->setReadOnly(fixed);
    EditNodePath->setReadOnly(fixed);
    ButtonUpdate->setEnabled(!fixed);
    ShownName = name;
    ShownPath = path;
    const QFileInfo info(localPathOf(path));
    // The size is 0 for an empty path, a folder or a path that no longer exists; only a regular
    // file reports its byte count.
    ShownSize = QString::number(!path.isEmpty() && info.isFile() ? info.size() : 0);
    LabelNodeSize->setText(QStringLiteral("FileSize: ") + ShownSize + QStringLiteral(" Bytes"));
    EditNodeName->setFocus();
}

int TForm5PrjProperty::nodeKind() const
{
    return RadioFile->isChecked() ? 1 : 0;
}

void TForm5PrjProperty::ButtonOpenLinkFileClick()
{
    // Nothing is chosen while either text is empty.
    if (EditNodeName->text().isEmpty() || EditNodePath->text().isEmpty())
        return;
    const QFileInfo current(localPathOf(EditNodePath->text()));
    FileDialogRequest req;
    // Both choosers start in the folder that holds the item now.
    req.directory = current.absolutePath();
    // The checked radio button decides between a folder chooser and a file chooser. For a file,
    // the current file name is preselected and every file is listed.
    const bool folder = nodeKind() == 0;
    if (folder) {
        req.title = QStringLiteral("ディレクトリ選択");
        req.chooseFolder = true;
    } else {
        req.title = QStringLiteral("ファイル選択");
        req.fileName = current.fileName();
        req.filters = QStringList{QStringLiteral("すべてのファイル (*)")};
    }
    const FileDialogAnswer a = runFileDialog(this, req);
    if (!a.accepted || a.files.isEmpty())
        return;
    // The choice is cleaned and shown with native separators, and the caption is replaced by its
    // last component, so changing the item also renames it, for example to "main.cpp" for a chosen
    // ".../src/main.cpp".
    const QString chosen = QDir::cleanPath(a.files.first());
    EditNodePath->setText(QDir::toNativeSeparators(chosen));
    EditNodeName->setText(lastPathComponent(chosen));
}
