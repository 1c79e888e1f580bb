#include "search/ui/zunFindReplaceForm.h"

#include "tools/ui/zunMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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

// New texts go to the top of a history, once (letter case ignored for ASCII).
void addToHistory(QComboBox* box, const QString& text)
{
    if (text.isEmpty())
        return;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return;
    box->insertItem(0, text);
}

QComboBox* historyBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(320);
    return box;
}

} // namespace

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
    CheckBoxIgnoreCase = check(GroupBoxOptions, "CheckBoxIgnoreCase", "大文字小文字の区別をする(&S)");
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

    // The in-files part: filter and directory (the project group comes with projects).
    InFilesPart = new QGroupBox(QStringLiteral("検索グループ"), this);
    InFilesPart->setObjectName(QStringLiteral("LabelFindReplaceSplit"));
    ComboBoxFindReplaceFilter = historyBox(InFilesPart, "ComboBoxFindReplaceFilter");
    ComboBoxFindReplaceFilter->addItem(QStringLiteral("*.*"));
    CheckBoxFindReplaceDirectory =
        check(InFilesPart, "CheckBoxFindReplaceDirectory", "対象(&J)");
    ComboBoxFileDirectory = historyBox(InFilesPart, "ComboBoxFileDirectory");
    auto* inFiles = new QGridLayout(InFilesPart);
    inFiles->addWidget(new QLabel(QStringLiteral("フィルタ(&I)"), InFilesPart), 0, 0);
    inFiles->addWidget(ComboBoxFindReplaceFilter, 0, 1);
    inFiles->addWidget(CheckBoxFindReplaceDirectory, 1, 0);
    inFiles->addWidget(ComboBoxFileDirectory, 1, 1);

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
    for (QPushButton* b : {ButtonFind, ButtonBackFind, ButtonReplace, ButtonReplaceAll, ButtonClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(ButtonFind, &QPushButton::clicked, this, &TForm4FindReplace::ButtonFindClick);
    connect(ButtonBackFind, &QPushButton::clicked, this, &TForm4FindReplace::ButtonBackFindClick);
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { ButtonReplaceClick(true); });
    connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { ButtonReplaceClick(false); });
    connect(ButtonClose, &QPushButton::clicked, this, &TForm4FindReplace::ButtonCloseClick);
    connect(ComboBoxFind, &QComboBox::editTextChanged, this,
            [this](const QString& t) { FindWord = t; });
    connect(ComboBoxReplace, &QComboBox::editTextChanged, this,
            [this](const QString& t) { ReplaceWord = t; });
}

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
    Q_UNUSED(project) // the project group comes with projects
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
    if (FirstShow)
        FirstShow = false;
    else
        move(SavedLeft, SavedTop);
    ActionTaken = false;
    addToHistory(ComboBoxFind, FindWord);
    CheckBoxFindWord->setChecked(OptWholeWord);
    CheckBoxIgnoreCase->setChecked(OptMatchCase);
    CheckBoxRegExp->setChecked(OptRegExp);
    (ReplaceArea == 0 ? RadioWholeFile : RadioFromCaret)->setChecked(true);
    const QString word = FindWord;
    ComboBoxFind->setEditText(word);
    ComboBoxFileDirectory->setEditText(DirectoryText);
    ComboBoxFind->lineEdit()->selectAll();
    ComboBoxFind->setFocus();
}

void TForm4FindReplace::closeEvent(QCloseEvent* event)
{
    if (!ActionTaken)
        DialogMode = Closed;
    SavedLeft = x();
    SavedTop = y();
    QDialog::closeEvent(event);
}

void TForm4FindReplace::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ActionTaken = false;
        DialogMode = Closed;
        SavedLeft = x();
        SavedTop = y();
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ButtonFindClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm4FindReplace::procCollectOptions()
{
    OptWholeWord = CheckBoxFindWord->isChecked();
    OptMatchCase = CheckBoxIgnoreCase->isChecked();
    OptRegExp = CheckBoxRegExp->isChecked();
    ReplaceArea = RadioFromCaret->isChecked() ? 1 : 0;
    ReplaceWord = ComboBoxReplace->currentText();
    FilterText = ComboBoxFindReplaceFilter->currentText();
    if (CheckBoxFindReplaceDirectory->isChecked())
        DirectoryText = ComboBoxFileDirectory->currentText();
    FindWord = ComboBoxFind->currentText();
    const QString find = FindWord, replace = ReplaceWord;
    addToHistory(ComboBoxFind, find);
    addToHistory(ComboBoxReplace, replace);
    ComboBoxFind->setEditText(find);
    ComboBoxReplace->setEditText(replace);
}

bool TForm4FindReplace::checkTexts(bool replacement)
{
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
    if (DialogMode == FindInFiles || DialogMode == ReplaceInFiles)
        return; // the runs in files come with their own work
    if (!checkTexts(false))
        return;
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
    ReplaceOne = one;
    if (DialogMode == ReplaceInFiles && !one)
        return; // the runs in files come with their own work
    emit replaceRequested(one);
}

void TForm4FindReplace::ButtonCloseClick()
{
    procCollectOptions();
    ActionTaken = false;
    DialogMode = Closed;
    SavedLeft = x();
    SavedTop = y();
    reject();
}
