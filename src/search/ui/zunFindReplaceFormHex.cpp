/*
 * Builds the hex find and replace dialog and turns its buttons into findRequested and
 * replaceRequested signals for the owning window. The owner calls procSetupHexFind or
 * procSetupHexReplace to pick the mode and seed the find text, then shows the dialog. showEvent
 * then restores the last position, adds the seed to the history and selects it. Edits in the two
 * boxes are mirrored into HexFindWord and HexReplaceWord as they happen, so checkTexts and
 * buildRecord read those fields rather than the boxes. Each button validates with checkTexts,
 * records range and history with buildRecord, then emits; finding also closes the dialog with
 * accept, while replacing keeps it open.
 */
#include "search/ui/zunFindReplaceFormHex.h"

#include "hex/core/hexentry.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

TForm9FindReplaceHex::TForm9FindReplaceHex(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9FindReplaceHex"));
    setWindowTitle(QStringLiteral("検索"));
    setModal(true);
    resize(494, 174);

    // With NoInsert, typed text never enters the list by itself; addHistory is the only place
    // entries are added.
    auto makeCombo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        Zun::allowAnyLength(box->lineEdit());
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(260);
        return box;
    };
    // autoDefault is off so no button becomes the default when it takes focus; the returnPressed
    // connections below decide what Enter does instead.
    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    LabelFind = new QLabel(QStringLiteral("検索する文字列(&1)"), this);
    LabelFind->setObjectName(QStringLiteral("LabelFind"));
    ComboBoxFind = makeCombo("ComboBoxFind");
    // The buddy lets the label's &1 accelerator move focus into the combo box; &2 does the same
    // for the replace box.
    LabelFind->setBuddy(ComboBoxFind);
    LabelReplace = new QLabel(QStringLiteral("置換後の文字列(&2)"), this);
    LabelReplace->setObjectName(QStringLiteral("LabelReplace"));
    ComboBoxReplace = makeCombo("ComboBoxReplace");
    LabelReplace->setBuddy(ComboBoxReplace);

    ButtonFind = makeButton("ButtonFind", QStringLiteral("次を検索(&N)"));
    ButtonBackFind = makeButton("ButtonBackFind", QStringLiteral("前を検索(&P)"));
    ButtonReplace = makeButton("ButtonReplace", QStringLiteral("置換(&R)"));
    ButtonReplaceAll = makeButton("ButtonReplaceAll", QStringLiteral("全て置換(&A)"));
    ButtonClose = makeButton("ButtonClose", QStringLiteral("閉じる(&C)"));

    RadioGroupReplaceArea = new QGroupBox(QStringLiteral("範囲"), this);
    RadioGroupReplaceArea->setObjectName(QStringLiteral("RadioGroupReplaceArea"));
    RadioWholeFile = new QRadioButton(QStringLiteral("ファイル全体(&F)"), RadioGroupReplaceArea);
    RadioWholeFile->setObjectName(QStringLiteral("RadioWholeFile"));
    RadioFromCaret = new QRadioButton(QStringLiteral("カーソル以降(&S)"), RadioGroupReplaceArea);
    RadioFromCaret->setObjectName(QStringLiteral("RadioFromCaret"));
    // Whole file is the starting range, and showEvent resets it on every show, so choosing
    // RadioFromCaret lasts for one activation only.
    RadioWholeFile->setChecked(true);
    auto* areaLayout = new QVBoxLayout(RadioGroupReplaceArea);
    areaLayout->addWidget(RadioWholeFile);
    areaLayout->addWidget(RadioFromCaret);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelFind, 0, 0);
    grid->addWidget(ComboBoxFind, 0, 1);
    grid->addWidget(ButtonFind, 0, 2);
    grid->addWidget(LabelReplace, 1, 0);
    grid->addWidget(ComboBoxReplace, 1, 1);
    grid->addWidget(ButtonBackFind, 1, 2);
    // The range group spans rows 2 to 4 over columns 0 and 1, beside the replace, replace-all and
    // close buttons stacked in column 2.
    grid->addWidget(RadioGroupReplaceArea, 2, 0, 3, 2);
    grid->addWidget(ButtonReplace, 2, 2);
    grid->addWidget(ButtonReplaceAll, 3, 2);
    grid->addWidget(ButtonClose, 4, 2);

    // Edits made in code, such as setCurrentIndex in showEvent, also pass through here, so the
    // fields follow the text shown in the boxes.
    connect(ComboBoxFind, &QComboBox::editTextChanged, this,
            [this](const QString& t) { HexFindWord = t; });
    connect(ComboBoxReplace, &QComboBox::editTextChanged, this,
            [this](const QString& t) { HexReplaceWord = t; });
    connect(ButtonFind, &QPushButton::clicked, this, [this] { onFind(false); });
    connect(ButtonBackFind, &QPushButton::clicked, this, [this] { onFind(true); });
    // One replacement passes true and replace-all passes false; onReplace stores the flag and
    // forwards it.
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { onReplace(true); });
    connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { onReplace(false); });
    // Close rejects while a find accepts, so the dialog result tells the two apart.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the boxes or the range group is "find next", not the default button.
    for (QComboBox* box : {ComboBoxFind, ComboBoxReplace})
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { onFind(false); });
}

// Hides the replace row and buttons and seeds only the field; the box picks the word up in
// showEvent, so this must be called before the dialog is shown.
void TForm9FindReplaceHex::procSetupHexFind(const QString& word)
{
    for (QWidget* w :
         {static_cast<QWidget*>(LabelReplace), static_cast<QWidget*>(ComboBoxReplace),
          static_cast<QWidget*>(ButtonReplace), static_cast<QWidget*>(ButtonReplaceAll)})
        w->hide();
    HexFindWord = word;
    setWindowTitle(QStringLiteral("検索"));
}

// Shows the replace widgets again; HexReplaceWord is not touched, so the replace box keeps its
// last text.
void TForm9FindReplaceHex::procSetupHexReplace(const QString& word)
{
    for (QWidget* w :
         {static_cast<QWidget*>(LabelReplace), static_cast<QWidget*>(ComboBoxReplace),
          static_cast<QWidget*>(ButtonReplace), static_cast<QWidget*>(ButtonReplaceAll)})
        w->show();
    HexFindWord = word;
    setWindowTitle(QStringLiteral("置換"));
}

// Text the parser refuses comes back as an empty array through value_or.
QByteArray TForm9FindReplaceHex::findBytes() const
{
    return Zun::parseHexDigits(HexFindWord).value_or(QByteArray());
}

QByteArray TForm9FindReplaceHex::replaceBytes() const
{
    return Zun::parseHexDigits(HexReplaceWord).value_or(QByteArray());
}

// Adds word at the top unless it is empty or already listed; the duplicate test ignores case, so
// "0a" and "0A" count as one entry.
void TForm9FindReplaceHex::addHistory(QComboBox* box, const QString& word)
{
    if (word.isEmpty())
        return;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(word, Qt::CaseInsensitive) == 0)
            return;
    // Inserting at index 0 can change the edit text, so the text is saved first and put back
    // afterwards.
    const QString text = box->currentText();
    box->insertItem(0, word);
    box->setEditText(text);
}

void TForm9FindReplaceHex::buildRecord()
{
    // The range is read only when a button is pressed, so WholeFile describes the press that
    // emitted the last signal.
    WholeFile = RadioWholeFile->isChecked();
    NewSequence = true;
    addHistory(ComboBoxFind, HexFindWord);
    addHistory(ComboBoxReplace, HexReplaceWord);
}

// Checks run in order (empty find, empty replace, bad find, bad replace) and stop at the first
// failure with a message; with needReplace false, both replace checks are skipped.
bool TForm9FindReplaceHex::checkTexts(bool needReplace)
{
    if (HexFindWord.isEmpty()) {
        Zun::showMessage(this, QStringLiteral("検索単語を入力して下さい。"));
        return false;
    }
    if (needReplace && HexReplaceWord.isEmpty()) {
        Zun::showMessage(this, QStringLiteral("置換単語を入力して下さい。"));
        return false;
    }
    const auto find = Zun::parseHexDigits(HexFindWord);
    // The find text must parse and give at least one byte, so a non-empty text that parses to zero
    // bytes is also refused.
    if (!find || find->isEmpty()) {
        Zun::showMessage(this,
                         QStringLiteral("検索する文字列は2桁ずつの16進数で入力して下さい。\n%1")
                             .arg(HexFindWord),
                         QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // The replace text only has to parse; unlike the find text, it is not checked here for giving
    // zero bytes.
    if (needReplace && !Zun::parseHexDigits(HexReplaceWord)) {
        Zun::showMessage(this,
                         QStringLiteral("置換後の文字列は2桁ずつの16進数で入力して下さい。\n%1")
                             .arg(HexReplaceWord),
                         QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    return true;
}

void TForm9FindReplaceHex::onFind(bool backward)
{
    if (!checkTexts(false))
        return;
    // History is built only after validation, so it collects only texts that passed; the signal is
    // emitted before accept hides the dialog.
    buildRecord();
    emit findRequested(backward);
    accept();
}

void TForm9FindReplaceHex::onReplace(bool one)
{
    if (!checkTexts(true))
        return;
    // The flag is stored before the signals, so slots that read HexReplaceOne see this press.
    HexReplaceOne = one;
    buildRecord();
    emit replaceRequested(one);
    // A find request follows every replace request, both the single replacement and replace-all.
    emit findRequested(false);
}

void TForm9FindReplaceHex::showEvent(QShowEvent* event)
{
    // The first show keeps the position the window system gives; later shows return to where
    // hideEvent last saved it.
    if (!FirstShow)
        move(SavedLeft, SavedTop);
    FirstShow = false;
    addHistory(ComboBoxFind, HexFindWord);
    // Selects the history entry matching the seed, ignoring case; if several entries match, the
    // last one wins. Without a seed, the newest entry is taken.
    if (!HexFindWord.isEmpty()) {
        for (int i = 0; i < ComboBoxFind->count(); ++i)
            if (ComboBoxFind->itemText(i).compare(HexFindWord, Qt::CaseInsensitive) == 0)
                ComboBoxFind->setCurrentIndex(i);
    } else if (ComboBoxFind->count() > 0) {
        ComboBoxFind->setCurrentIndex(0);
    }
    // Rereads the box so the field holds the entry's spelling: for example, seed "0a" with history
    // "0A" leaves HexFindWord as "0A".
    HexFindWord = ComboBoxFind->currentText();
    RadioWholeFile->setChecked(true);
    ComboBoxFind->setFocus();
    // Selecting everything lets the first key typed replace the seeded text.
    ComboBoxFind->lineEdit()->selectAll();
    QDialog::showEvent(event);
}

void TForm9FindReplaceHex::hideEvent(QHideEvent* event)
{
    // Saved on every hide, including the accept after a find, so the next show reopens at the same
    // place.
    SavedLeft = x();
    SavedTop = y();
    QDialog::hideEvent(event);
}
