/*
 * Builds the find and replace dialog in code and moves what the user enters between its controls
 * and its public fields. setup picks the mode and which parts show, showEvent loads the fields
 * into the controls, and every action button first runs procCollectOptions to copy the controls
 * back into the fields and histories, then checks the texts and emits a signal for the window to
 * act on. ActionTaken tells a close after an action from a plain close, which sets DialogMode to
 * Closed. Runs in files pass through startInFiles, whose checks must succeed before
 * inFilesRequested is emitted.
 */
#include "search/ui/zunFindReplaceForm.h"

#include "search/core/infilestargets.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Index of the first entry equal to text with letter case ignored, or -1; a linear scan over the
// whole history.
int historyIndex(const QComboBox* box, const QString& text)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// New texts go to the top of a history, once (letter case ignored for ASCII).
bool addToHistory(QComboBox* box, const QString& text)
{
    // Empty texts are never stored, and a text that differs from an entry only in case adds
    // nothing, so the entry keeps its own case. True only when something was inserted, which is
    // when callers select index 0.
    if (text.isEmpty() || historyIndex(box, text) >= 0)
        return false;
    box->insertItem(0, text);
    return true;
}

// The equal history entry becomes the selected one; a text without one is only shown.
void showInHistory(QComboBox* box, const QString& text)
{
    // Selecting the entry rather than setting the edit text shows the history's own spelling: with
    // "foo" stored, "FOO" selects "foo".
    const int i = historyIndex(box, text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setEditText(text);
}

// NoInsert keeps the combo box from adding typed text on its own; entries arrive only through
// addToHistory, at the top.
QComboBox* historyBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    Zun::allowAnyLength(box->lineEdit());
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(320);
    return box;
}

} // namespace

// Every widget is a child of the dialog or of one of its group boxes, so Qt deletes them with it;
// signals are connected last, once every widget they touch exists.
TForm4FindReplace::TForm4FindReplace(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4FindReplace"));
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(12);
    setFont(font);

    LabelFind = new QLabel(QStringLiteral("検索する文字列(&1)"), this);
    ComboBoxFind = historyBox(this, "ComboBoxFind");
    LabelFind->setBuddy(ComboBoxFind);
    LabelReplace = new QLabel(QStringLiteral("置換後の文字列(&2)"), this);
    ComboBoxReplace = historyBox(this, "ComboBoxReplace");
    LabelReplace->setBuddy(ComboBoxReplace);

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // No button takes Return for itself, so Return is left to keyPressEvent, which runs find
        // next.
        b->setAutoDefault(false);
        return b;
    };
    ButtonFind = button("ButtonFind", "次を検索(&N)");
    ButtonBackFind = button("ButtonBackFind", "前を検索(&P)");
    ButtonReplace = button("ButtonReplace", "置換(&R)");
    ButtonReplaceAll = button("ButtonReplaceAll", "全て置換(&A)");
    ButtonClose = button("ButtonClose", "閉じる(&X)");

    GroupBoxOptions = new QGroupBox(QStringLiteral("オプション"), this);
    GroupBoxOptions->setObjectName(QStringLiteral("GroupBoxOptions"));
    const auto check = [](QWidget* parent, const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    CheckBoxMultiLine = check(GroupBoxOptions, "CheckBoxMultiLine", "複数行(&M)");
    CheckBoxFindWord = check(GroupBoxOptions, "CheckBoxFindWord", "単語単位(&W)");
    CheckBoxIgnoreCase =
        check(GroupBoxOptions, "CheckBoxIgnoreCase", "大文字小文字の区別をする(&S)");
    CheckBoxRegExp = check(GroupBoxOptions, "CheckBoxRegExp", "正規表現(&E)");
    auto* options = new QVBoxLayout(GroupBoxOptions);
    for (QCheckBox* c : {CheckBoxMultiLine, CheckBoxFindWord, CheckBoxIgnoreCase, CheckBoxRegExp})
        options->addWidget(c);

    RadioGroupReplaceArea = new QGroupBox(QStringLiteral("範囲"), this);
    RadioGroupReplaceArea->setObjectName(QStringLiteral("RadioGroupReplaceArea"));
    RadioWholeFile = new QRadioButton(QStringLiteral("ファイル全体(&F)"), RadioGroupReplaceArea);
    RadioFromCaret = new QRadioButton(QStringLiteral("カーソル以降(&H)"), RadioGroupReplaceArea);
    RadioWholeFile->setChecked(true);
    auto* area = new QVBoxLayout(RadioGroupReplaceArea);
    area->addWidget(RadioWholeFile);
    area->addWidget(RadioFromCaret);

    // The in-files part: the project group, the filter and the directory.
    InFilesPart = new QGroupBox(QStringLiteral("検索グループ"), this);
    InFilesPart->setObjectName(QStringLiteral("LabelFindReplaceSplit"));
    CheckGroupFindReplaceProject = new QGroupBox(QStringLiteral("プロジェクト"), InFilesPart);
    CheckGroupFindReplaceProject->setObjectName(QStringLiteral("CheckGroupFindReplaceProject"));
    CheckProjectTarget = check(CheckGroupFindReplaceProject, "CheckProjectTarget", "対象(&T)");
    CheckProjectWhole = check(CheckGroupFindReplaceProject, "CheckProjectWhole", "全体(&L)");
    CheckProjectGroup = check(CheckGroupFindReplaceProject, "CheckProjectGroup", "グループ(&G)");
    auto* project = new QHBoxLayout(CheckGroupFindReplaceProject);
    for (QCheckBox* c : {CheckProjectTarget, CheckProjectWhole, CheckProjectGroup}) {
        project->addWidget(c);
        // One lambda per box passes which box was clicked to a single handler. clicked fires only
        // for user clicks, not for setChecked, so the handler's own setChecked calls do not call
        // it again.
        connect(c, &QCheckBox::clicked, this,
                [this, c](bool checked) { CheckGroupFindReplaceProjectClick(c, checked); });
    }
    ComboBoxFindReplaceFilter = historyBox(InFilesPart, "ComboBoxFindReplaceFilter");
    ComboBoxFindReplaceFilter->addItem(QStringLiteral("*.*"));
    // Lets eventFilter see the filter's line edit lose focus, which is when a newly typed filter
    // enters the history.
    ComboBoxFindReplaceFilter->lineEdit()->installEventFilter(this);
    auto* labelFilter = new QLabel(QStringLiteral("フィルタ(&I)"), InFilesPart);
    labelFilter->setBuddy(ComboBoxFindReplaceFilter);
    auto* directoryGroup = new QGroupBox(QStringLiteral("ディレクトリ"), InFilesPart);
    directoryGroup->setObjectName(QStringLiteral("GroupBoxFindReplaceDirectory"));
    CheckBoxFindReplaceDirectory =
        check(directoryGroup, "CheckBoxFindReplaceDirectory", "対象(&J)");
    // The folder is the usual target: a first search in files needs no extra click.
    CheckBoxFindReplaceDirectory->setChecked(true);
    ComboBoxFileDirectory = historyBox(directoryGroup, "ComboBoxFileDirectory");
    ButtonSetDirectory = new QPushButton(QStringLiteral("..."), directoryGroup);
    ButtonSetDirectory->setObjectName(QStringLiteral("ButtonSetDirectory"));
    ButtonSetDirectory->setAutoDefault(false);
    auto* directory = new QHBoxLayout(directoryGroup);
    directory->addWidget(CheckBoxFindReplaceDirectory);
    directory->addWidget(ComboBoxFileDirectory, 1);
    directory->addWidget(ButtonSetDirectory);
    auto* inFiles = new QGridLayout(InFilesPart);
    inFiles->addWidget(CheckGroupFindReplaceProject, 0, 0, 1, 2);
    inFiles->addWidget(labelFilter, 1, 0);
    inFiles->addWidget(ComboBoxFindReplaceFilter, 1, 1);
    inFiles->addWidget(directoryGroup, 2, 0, 1, 2);

    auto* texts = new QGridLayout;
    texts->addWidget(LabelFind, 0, 0);
    texts->addWidget(ComboBoxFind, 0, 1);
    texts->addWidget(LabelReplace, 1, 0);
    texts->addWidget(ComboBoxReplace, 1, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(GroupBoxOptions);
    groups->addWidget(RadioGroupReplaceArea);
    auto* left = new QVBoxLayout;
    left->addLayout(texts);
    left->addLayout(groups);
    left->addWidget(InFilesPart);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b :
         {ButtonFind, ButtonBackFind, ButtonReplace, ButtonReplaceAll, ButtonClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(ButtonFind, &QPushButton::clicked, this, &TForm4FindReplace::ButtonFindClick);
    connect(ButtonBackFind, &QPushButton::clicked, this, &TForm4FindReplace::ButtonBackFindClick);
    // Replace and replace all share one handler; the flag tells them apart and ends up in
    // ReplaceOne.
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { ButtonReplaceClick(true); });
    connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { ButtonReplaceClick(false); });
    connect(ButtonClose, &QPushButton::clicked, this, &TForm4FindReplace::ButtonCloseClick);
    connect(ButtonSetDirectory, &QPushButton::clicked, this,
            &TForm4FindReplace::ButtonSetDirectoryClick);
    connect(CheckBoxMultiLine, &QCheckBox::clicked, this,
            &TForm4FindReplace::CheckBoxMultiLineClick);
    // These keep FindWord and ReplaceWord equal to the boxes after every edit, including text
    // changes made by code through setEditText, setCurrentIndex or an insert into an empty box.
    connect(ComboBoxFind, &QComboBox::editTextChanged, this,
            [this](const QString& t) { FindWord = t; });
    connect(ComboBoxReplace, &QComboBox::editTextChanged, this,
            [this](const QString& t) { ReplaceWord = t; });
}

// FindWord set here reaches the box only in showEvent, so setup has to run before the dialog is
// shown; adjustSize fits the dialog to the parts the mode leaves visible.
void TForm4FindReplace::setup(const QString& caption, int mode, const QString& word)
{
    setWindowTitle(caption);
    DialogMode = mode;
    FindWord = word;
    const bool replace = mode == Replace || mode == ReplaceInFiles;
    LabelReplace->setVisible(replace);
    ComboBoxReplace->setVisible(replace);
    ButtonReplace->setVisible(replace);
    ButtonReplaceAll->setVisible(replace);
    InFilesPart->setVisible(mode == FindInFiles || mode == ReplaceInFiles);
    adjustSize();
}

void TForm4FindReplace::procSetupFind(const QString& word)
{
    setup(QStringLiteral("検索"), Find, word);
}

void TForm4FindReplace::procSetupReplace(const QString& word)
{
    setup(QStringLiteral("置換"), Replace, word);
}

void TForm4FindReplace::procSetupFindInFiles(const QString& directory, const QString& word,
                                             bool project)
{
    // Only this setup decides whether the project group can be used; the replace-in-files setup
    // leaves it as it was last set.
    CheckGroupFindReplaceProject->setEnabled(project);
    DirectoryText = directory;
    setup(QStringLiteral("複数ファイル検索"), FindInFiles, word);
}

void TForm4FindReplace::procSetupReplaceInFiles(const QString& directory, const QString& word)
{
    DirectoryText = directory;
    setup(QStringLiteral("複数ファイル置換"), ReplaceInFiles, word);
}

void TForm4FindReplace::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first show keeps the window system's placement; every later one returns to the position
    // saved on close, Escape or the close button.
    if (FirstShow)
        FirstShow = false;
    else
        move(SavedLeft, SavedTop);
    // Cleared on each show so that a close with no action in between marks the dialog Closed.
    ActionTaken = false;
    // The word handed to setup goes to the top of the history and is selected only when it is new.
    if (addToHistory(ComboBoxFind, FindWord))
        ComboBoxFind->setCurrentIndex(0);
    CheckBoxFindWord->setChecked(OptWholeWord);
    CheckBoxIgnoreCase->setChecked(OptMatchCase);
    CheckBoxRegExp->setChecked(OptRegExp);
    (ReplaceArea == 0 ? RadioWholeFile : RadioFromCaret)->setChecked(true);
    // A copy, because setEditText fires editTextChanged, whose slot assigns FindWord while it
    // would still be the argument being read.
    const QString word = FindWord;
    ComboBoxFind->setEditText(word);
    showInHistory(ComboBoxFileDirectory, DirectoryText);
    ComboBoxFind->lineEdit()->selectAll();
    ComboBoxFind->setFocus();
    // frameGeometry().bottom() is the frame's last pixel row, so the anchor sits at the left edge,
    // two pixels below the dialog.
    MultiLineAnchor = QPoint(frameGeometry().left(), frameGeometry().bottom() + 2);
}

void TForm4FindReplace::closeEvent(QCloseEvent* event)
{
    // A close without an action tells the window nothing is to be done; the position is saved for
    // the next showEvent.
    if (!ActionTaken)
        DialogMode = Closed;
    SavedLeft = x();
    SavedTop = y();
    QDialog::closeEvent(event);
}

void TForm4FindReplace::keyPressEvent(QKeyEvent* event)
{
    // Handled before QDialog's default so that the mode and position are recorded first;
    // ActionTaken is cleared so an earlier find does not count.
    if (event->key() == Qt::Key_Escape) {
        ActionTaken = false;
        DialogMode = Closed;
        SavedLeft = x();
        SavedTop = y();
        reject();
        return;
    }
    // Return and Enter reaching the dialog run find next in every mode; in replace in files that
    // only takes over the options.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ButtonFindClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm4FindReplace::eventFilter(QObject* watched, QEvent* event)
{
    // The base result is returned, so the focus-out still reaches the line edit.
    if (event->type() == QEvent::FocusOut && watched == ComboBoxFindReplaceFilter->lineEdit())
        ComboBoxFindReplaceFilterExit();
    return QDialog::eventFilter(watched, event);
}

void TForm4FindReplace::ComboBoxFindReplaceFilterExit()
{
    const QString filter = ComboBoxFindReplaceFilter->currentText();
    // Only a new filter updates FilterText here; otherwise procCollectOptions reads the box's text
    // at the next action.
    if (addToHistory(ComboBoxFindReplaceFilter, filter)) {
        FilterText = filter;
        ComboBoxFindReplaceFilter->setCurrentIndex(0);
    }
}

// At most one of "whole project" and "group" is checked; no target, neither.
void TForm4FindReplace::CheckGroupFindReplaceProjectClick(QCheckBox* item, bool checked)
{
    // Unchecking the target clears both; clicking one of the other two sets the second to the
    // opposite, so whole on and group off, then a click on whole, gives whole off and group on.
    // Checking the target changes nothing.
    if (item == CheckProjectTarget && !checked) {
        CheckProjectWhole->setChecked(false);
        CheckProjectGroup->setChecked(false);
    } else if (item == CheckProjectWhole) {
        CheckProjectGroup->setChecked(!checked);
    } else if (item == CheckProjectGroup) {
        CheckProjectWhole->setChecked(!checked);
    }
}

void TForm4FindReplace::ButtonSetDirectoryClick()
{
    // Empty when the user cancels, which leaves the box, the history and DirectoryText untouched;
    // a chosen folder is only shown here and enters the history in startInFiles.
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("ディレクトリ"),
                                                             ComboBoxFileDirectory->currentText());
    if (chosen.isEmpty())
        return;
    showInHistory(ComboBoxFileDirectory, chosen);
    DirectoryText = chosen;
}

void TForm4FindReplace::CheckBoxMultiLineClick(bool checked)
{
    // Unchecking does nothing; the anchor is worked out again because the dialog may have moved
    // since it was shown.
    if (!checked)
        return;
    MultiLineAnchor = QPoint(frameGeometry().left(), frameGeometry().bottom() + 2);
    const bool replace = DialogMode == Replace || DialogMode == ReplaceInFiles;
    const auto entered = Zun::runMultiInputBox(
        this, {QStringLiteral("複数行検索"), ComboBoxFind->currentText(),
               replace ? ComboBoxReplace->currentText() : QString(), MultiLineAnchor});
    // When the box returns nothing the texts stay as they were.
    if (!entered)
        return;
    if (addToHistory(ComboBoxFind, entered->findText))
        ComboBoxFind->setCurrentIndex(0);
    if (replace) {
        // Unlike the find text, the replacement goes to the top every time, even when empty or
        // already in the history.
        ComboBoxReplace->insertItem(0, entered->replaceText);
        ComboBoxReplace->setCurrentIndex(0);
    }
}

void TForm4FindReplace::procCollectOptions()
{
    OptWholeWord = CheckBoxFindWord->isChecked();
    // The box's caption says case matters, so checked means a case-sensitive search.
    OptMatchCase = CheckBoxIgnoreCase->isChecked();
    OptRegExp = CheckBoxRegExp->isChecked();
    ReplaceArea = RadioFromCaret->isChecked() ? 1 : 0;
    ReplaceWord = ComboBoxReplace->currentText();
    FilterText = ComboBoxFindReplaceFilter->currentText();
    // With neither box checked, WholeProject keeps the value it had.
    if (CheckProjectWhole->isChecked())
        WholeProject = true;
    else if (CheckProjectGroup->isChecked())
        WholeProject = false;
    // An unchecked directory box leaves DirectoryText as it was.
    if (CheckBoxFindReplaceDirectory->isChecked())
        DirectoryText = ComboBoxFileDirectory->currentText();
    FindWord = ComboBoxFind->currentText();
    // Copies again: inserting into an empty history makes it current and rewrites both the box and
    // the field, and setEditText then puts back exactly what the user typed.
    const QString find = FindWord, replace = ReplaceWord;
    addToHistory(ComboBoxFind, find);
    addToHistory(ComboBoxReplace, replace);
    ComboBoxFind->setEditText(find);
    ComboBoxReplace->setEditText(replace);
}

bool TForm4FindReplace::checkTexts(bool replacement)
{
    // Reads the fields, so procCollectOptions must have run first.
    if (FindWord.isEmpty()) {
        Zun::showMessage(this, QStringLiteral("検索単語を入力して下さい。"));
        return false;
    }
    if (replacement && ReplaceWord.isEmpty()) {
        Zun::showMessage(this, QStringLiteral("置換単語を入力して下さい。"));
        return false;
    }
    return true;
}

void TForm4FindReplace::ButtonFindClick()
{
    ActionTaken = true;
    procCollectOptions();
    if (DialogMode == ReplaceInFiles)
        return; // there the button only takes over the options
    if (!checkTexts(false))
        return;
    // The dialog closes only when the checks pass; otherwise it stays open with the message shown.
    if (DialogMode == FindInFiles) {
        if (startInFiles())
            accept();
        return;
    }
    // Only plain find closes after the search; replace stays open so the match just found can be
    // replaced.
    emit findRequested(false);
    if (DialogMode == Find)
        accept();
}

void TForm4FindReplace::ButtonBackFindClick()
{
    ActionTaken = true;
    procCollectOptions();
    emit findRequested(true);
    if (DialogMode == Find)
        accept();
}

void TForm4FindReplace::ButtonReplaceClick(bool one)
{
    ActionTaken = true;
    procCollectOptions();
    if (!checkTexts(true))
        return;
    // Kept for the window to read; in replace in files a single replace still goes through
    // replaceRequested, as in one document.
    ReplaceOne = one;
    if (DialogMode == ReplaceInFiles && !one) {
        if (startInFiles())
            accept();
        return;
    }
    emit replaceRequested(one);
}

// The checks of a run in files, in the order the user meets them; the first that fails
// is said and nothing starts.
bool TForm4FindReplace::startInFiles()
{
    // The check can change the targets, and the boxes take its result before any message, so the
    // user sees the adjusted targets even when it fails.
    const Zun::InFilesCheck check = Zun::checkInFilesTargets(
        {FilterText, CheckProjectTarget->isChecked(), CheckBoxFindReplaceDirectory->isChecked(),
         ComboBoxFileDirectory->currentText(), false},
        QDir::currentPath());
    const Zun::InFilesTargets& t = check.targets;
    SingleFileFilter = t.singleFile;
    CheckProjectTarget->setChecked(t.project);
    CheckBoxFindReplaceDirectory->setChecked(t.directory);
    // With a single-file filter the directory box shows the directory text the check returns.
    if (t.singleFile)
        ComboBoxFileDirectory->setEditText(t.directoryText);
    if (!check.ok()) {
        Zun::showMessage(this, check.message);
        return false;
    }
    if (t.directory) {
        DirectoryText = t.directoryText;
        if (DialogMode == FindInFiles) {
            // Only find in files adds the directory to the history.
            addToHistory(ComboBoxFileDirectory, DirectoryText);
            showInHistory(ComboBoxFileDirectory, DirectoryText);
        }
    }
    // Emitted after DirectoryText is set, so the window reads the checked directory.
    emit inFilesRequested(t.project, t.directory);
    return true;
}

void TForm4FindReplace::ButtonCloseClick()
{
    // Closing still collects the texts and options, so the find-next commands and the histories
    // keep what was typed.
    procCollectOptions();
    ActionTaken = false;
    DialogMode = Closed;
    SavedLeft = x();
    SavedTop = y();
    reject();
}
