/*
 * Builds the editor options dialog: seven tabbed pages of controls that show and edit a model
 * handed in by FormShow. FormShow takes ownership of the model, copies its settings into the
 * controls and rebuilds the group panels, colour-set list and key list. Key, user-text,
 * colour-grid and group edits write to the model at once, while plain settings and group panel
 * texts go back only when OK is pressed. Group add, rename and delete go through the model's
 * checks, and after one succeeds the group controls stay locked until FormShow runs again. An
 * event filter gives the shortcut field every key, lets Space edit a colour cell and makes Enter
 * in the keyword memos confirm the dialog.
 */
#include "tools/ui/zunEditerOption.h"

#include "config/core/shortcut.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Zun;

namespace {

// Shared by every dialog instance and set through setColourChooser; while it is empty,
// chooseColour and the grid's double-click open QColorDialog instead.
TForm6ZunOption::ColourChooser& colourChooser()
{
    static TForm6ZunOption::ColourChooser c;
    return c;
}
// Shared font chooser; while it is empty, chooseFont falls back to QFontDialog.
TForm6ZunOption::FontChooser& fontChooser()
{
    static TForm6ZunOption::FontChooser c;
    return c;
}

// Turns a stored colour value into a QColor, forcing the alpha byte to 0xFF so the swatch is
// always opaque.
QColor toColour(int value)
{
    return QColor::fromRgb(QRgb(0xFF000000u | colourRgb(value)));
}

// Stored colours are blue·65536 + green·256 + red.
int fromColour(const QColor& c)
{
    // Example: red 255, green 128, blue 0 gives 0x0080FF, that is 33023; the alpha channel is
    // dropped.
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

// One row of the colour grid: its category and target captions, as UTF-8 text.
struct GridRow {
    const char* category;
    const char* target;
};
// A row's position is its index into a ColourRecord, because refreshColourGrid reads colours[row]
// and the double-click handler writes it. Moving a row here changes which stored colour it shows,
// and the table must hold exactly kColourCount rows.
constexpr GridRow kGridRows[kColourCount] = {
    {"編集", "標準テキスト"},
    {"編集", "背景"},
    {"編集", "文字列"},
    {"編集", "数値"},
    {"編集", "シンボル"},
    {"編集", "キーワード"},
    {"編集", "ユーザーキーワード"},
    {"編集", "コメント"},
    {"編集", "プリプロセッサ"},
    {"編集", "インラインアセンブラ"},
    {"出力", "標準テキスト"},
    {"出力", "背景"},
    {"クリップボード履歴", "標準テキスト"},
    {"クリップボード履歴", "背景"},
    {"プロジェクト", "標準テキスト"},
    {"プロジェクト", "背景"},
    {"プロジェクト", "接続線"},
    {"ルーラー", "背景"},
    {"ルーラー", "前景"},
    {"マーカー", "前景"},
};

// Bookmark colours in the list's order, as stored colour values.
constexpr int kBookmarkColours[] = {0x000000, 0xFF0000, 0x000080, 0x008000, 0x808080,
                                    0x800000, 0x800080, 0x0000FF, 0x00FFFF};

// Item names of each group panel's colour combo; a group's colourChoice is a position in this
// list, and storeGroupPanels stores it with a floor of 0.
const char* const kColourChoices[] = {"Default", "Light", "Black", "White",
                                      "Gray",    "Green", "Navy",  "Leaf"};

// Stored user texts use CRLF line ends, while the memo works with LF, so "a\r\nb" is shown as
// "a\nb".
QString toMemoText(const QString& stored)
{
    QString t = stored;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Reverse of toMemoText, applied before a memo text goes back into the model: "a\nb" is stored as
// "a\r\nb".
QString fromMemoText(const QString& shown)
{
    QString t = shown;
    return t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

// Replaces the colour chooser for all instances; passing an empty function brings back
// QColorDialog.
void TForm6ZunOption::setColourChooser(ColourChooser chooser)
{
    colourChooser() = std::move(chooser);
}

// Replaces the font chooser for all instances; passing an empty function brings back QFontDialog.
void TForm6ZunOption::setFontChooser(FontChooser chooser)
{
    fontChooser() = std::move(chooser);
}

// Builds the pages in tab order and then the button row. The page order fixes the tab indices, and
// FormShow always returns to tab 0, the general page.
TForm6ZunOption::TForm6ZunOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form6ZunOption"));
    setWindowTitle(QStringLiteral("エディタオプション"));
    setModal(true);

    PageControlZunOption = new QTabWidget(this);
    PageControlZunOption->setObjectName(QStringLiteral("PageControlZunOption"));
    buildGeneralPage();
    buildEditPage();
    buildLayoutPage();
    buildColourPage();
    buildGroupPage();
    buildKeyPage();
    buildUserTextPage();

    // None of these buttons is auto-default, so Enter does not press whichever of them has focus.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    ButtonOptRead = button("ButtonOptRead", QStringLiteral("読み込み"));
    ButtonOptOK = button("ButtonOptOK", QStringLiteral("OK"));
    ButtonOptCancel = button("ButtonOptCancel", QStringLiteral("キャンセル"));
    // Enter on any button, page, group, list or edit confirms the dialog.
    ButtonOptOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOptRead);
    buttons->addStretch();
    buttons->addWidget(ButtonOptOK);
    buttons->addWidget(ButtonOptCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControlZunOption);
    layout->addLayout(buttons);

    // The tab-change handler is connected only after every page exists, so adding the tabs never
    // calls it. It also returns early until FormShow has set a model.
    connect(ButtonOptOK, &QPushButton::clicked, this, &TForm6ZunOption::ButtonOptOKClick);
    connect(ButtonOptCancel, &QPushButton::clicked, this, &TForm6ZunOption::ButtonOptCancelClick);
    connect(ButtonOptRead, &QPushButton::clicked, this, &TForm6ZunOption::ButtonOptReadClick);
    connect(PageControlZunOption, &QTabWidget::currentChanged, this,
            &TForm6ZunOption::PageControlZunOptionChange);
}

TForm6ZunOption::~TForm6ZunOption() = default;

// ---- building ---------------------------------------------------------------------

QGroupBox* TForm6ZunOption::radioGroup(const char* name, const QString& title,
                                       const QStringList& items, bool horizontal)
{
    // The box gets no parent here; the page layout that receives it adopts it.
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    // radioIndex and setRadioIndex find this button group as the box's child, so each radio box
    // must have exactly this one group.
    auto* buttons = new QButtonGroup(box);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        // Ids follow item order, so radioIndex returns the chosen item's position; for example, 1
        // means the second item.
        buttons->addButton(r, i);
        layout->addWidget(r);
    }
    return box;
}

// Check boxes are created in item order. checkItem and setCheckItem address them by that position
// through findChildren.
QGroupBox* TForm6ZunOption::checkGroup(const char* name, const QString& title,
                                       const QStringList& items)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(box);
    for (const QString& item : items)
        layout->addWidget(new QCheckBox(item, box));
    return box;
}

// The box's colour lives in the dynamic property colourValue, which starts at 0.
// loadSettingControls and chooseColour update it together with the icon, and storeSettingControls
// reads it back. The click passes the button's caption to chooseColour as the colour dialog's
// title.
QPushButton* TForm6ZunOption::colourBox(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setProperty("colourValue", 0);
    connect(b, &QPushButton::clicked, this, [this, b, text] { chooseColour(b, text); });
    return b;
}

// Returns -1 when no button is checked or the box has no button group. Several settings take this
// value directly in storeSettingControls.
int TForm6ZunOption::radioIndex(const QGroupBox* group)
{
    const auto* buttons = group->findChild<QButtonGroup*>();
    return buttons ? buttons->checkedId() : -1;
}

// An index with no button, whether negative or past the end, is ignored and the previous check
// stays. For example, index 3 in a two-item group changes nothing.
void TForm6ZunOption::setRadioIndex(QGroupBox* group, int index)
{
    if (auto* buttons = group->findChild<QButtonGroup*>())
        if (QAbstractButton* b = buttons->button(index))
            b->setChecked(true);
}

// An item past the last box reads as unchecked.
bool TForm6ZunOption::checkItem(const QGroupBox* group, int item)
{
    const auto boxes = group->findChildren<QCheckBox*>();
    return item < boxes.size() && boxes[item]->isChecked();
}

// An item past the last box is ignored.
void TForm6ZunOption::setCheckItem(QGroupBox* group, int item, bool on)
{
    const auto boxes = group->findChildren<QCheckBox*>();
    if (item < boxes.size())
        boxes[item]->setChecked(on);
}

// General page: three two-choice radio groups, one font row per window area, and the cursor-trace
// limit.
void TForm6ZunOption::buildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetGeneral"));
    RadioGroupGenDuplicate =
        radioGroup("RadioGroupGenDuplicate", QStringLiteral("二重起動"),
                   {QStringLiteral("許す(&0)"), QStringLiteral("許さない(&1)")});
    RadioGroupGenLastFile =
        radioGroup("RadioGroupGenLastFile", QStringLiteral("最後に開いていたファイル"),
                   {QStringLiteral("開く(&2)"), QStringLiteral("開かない(&3)")});
    RadioGroupGenLastProject =
        radioGroup("RadioGroupGenLastProject", QStringLiteral("最後に開いていたプロジェクト"),
                   {QStringLiteral("開く(&4)"), QStringLiteral("開かない(&5)")});

    auto* fonts = new QGroupBox(QStringLiteral("フォント"));
    auto* grid = new QGridLayout(fonts);
    // Creates a name edit, a size spin box and a "..." button on the given grid row. The new
    // widgets are written back through the pointer arguments into the dialog's members. The spin
    // range of 6 to 24 matches the clamp in chooseFont.
    const auto fontRow = [this, fonts, grid](int row, const char* nameEdit, const char* sizeSpin,
                                             const char* buttonName, const QString& caption,
                                             QLineEdit** edit, QSpinBox** spin,
                                             QPushButton** button) {
        auto* label = new QLabel(caption, fonts);
        *edit = new QLineEdit(fonts);
        (*edit)->setObjectName(QLatin1String(nameEdit));
        // The label's mnemonic moves the focus to the name edit.
        label->setBuddy(*edit);
        *spin = new QSpinBox(fonts);
        (*spin)->setObjectName(QLatin1String(sizeSpin));
        (*spin)->setRange(6, 24);
        *button = new QPushButton(QStringLiteral("..."), fonts);
        (*button)->setObjectName(QLatin1String(buttonName));
        (*button)->setAutoDefault(false);
        grid->addWidget(label, row, 0);
        grid->addWidget(*edit, row, 1);
        grid->addWidget(*spin, row, 2);
        grid->addWidget(*button, row, 3);
        // The click lambda captures the created widgets themselves rather than the
        // pointer-to-pointer arguments.
        QLineEdit* e = *edit;
        QSpinBox* s = *spin;
        connect(*button, &QPushButton::clicked, this, [this, e, s] { chooseFont(e, s); });
    };
    fontRow(0, "LabeledEditGenFontNameEditor", "SpinEditGenFontSizeEditor", "ButtonGenFontEditor",
            QStringLiteral("編集(&6)"), &LabeledEditGenFontNameEditor, &SpinEditGenFontSizeEditor,
            &ButtonGenFontEditor);
    fontRow(1, "LabeledEditGenFontNameSearch", "SpinEditGenFontSizeSearch", "ButtonGenFontSearch",
            QStringLiteral("検索(&7)"), &LabeledEditGenFontNameSearch, &SpinEditGenFontSizeSearch,
            &ButtonGenFontSearch);
    fontRow(2, "LabeledEditGenFontNameClipbrd", "SpinEditGenFontSizeClipbrd",
            "ButtonGenFontClipbrd", QStringLiteral("クリップボード履歴(&8)"),
            &LabeledEditGenFontNameClipbrd, &SpinEditGenFontSizeClipbrd, &ButtonGenFontClipbrd);
    fontRow(3, "LabeledEditGenFontNameProject", "SpinEditGenFontSizeProject",
            "ButtonGenFontProject", QStringLiteral("プロジェクト(&9)"),
            &LabeledEditGenFontNameProject, &SpinEditGenFontSizeProject, &ButtonGenFontProject);

    auto* trace = new QGroupBox(QStringLiteral("カーソルトレース"));
    auto* traceLayout = new QHBoxLayout(trace);
    auto* traceLabel = new QLabel(QStringLiteral("最大記録数(&E)"), trace);
    SpinEditMaxCursolTrace = new QSpinBox(trace);
    SpinEditMaxCursolTrace->setObjectName(QStringLiteral("SpinEditMaxCursolTrace"));
    // Allows from 0 up to 5000 records.
    SpinEditMaxCursolTrace->setRange(0, 5000);
    traceLabel->setBuddy(SpinEditMaxCursolTrace);
    traceLayout->addWidget(traceLabel);
    traceLayout->addWidget(SpinEditMaxCursolTrace);
    traceLayout->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(RadioGroupGenDuplicate);
    top->addWidget(RadioGroupGenLastFile);
    top->addWidget(RadioGroupGenLastProject);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(fonts);
    layout->addWidget(trace);
    layout->addStretch();
    PageControlZunOption->addTab(page, QStringLiteral("全般"));
}

// Edit page: three check groups and six radio groups laid out in a 3×3 grid. Row 3 takes the spare
// height so the groups stay at the top.
void TForm6ZunOption::buildEditPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetEdit"));
    CheckGroupEditSpecialChar =
        checkGroup("CheckGroupEditSpecialChar", QStringLiteral("特殊文字"),
                   {QStringLiteral("改行コード(&R)"), QStringLiteral("タブ文字(&T)"),
                    QStringLiteral("半角空白(&S)")});
    CheckGroupEditIndentType = checkGroup(
        "CheckGroupEditIndentType", QStringLiteral("インデント"),
        {QStringLiteral("オートインデント(&A)"), QStringLiteral("スマートインデント(&I)")});
    // The choices are the widths 2, 4 and 8 by position. tabWidthChoice and tabWidthFromChoice
    // convert between the stored width and this position.
    RadioGroupEditTabWidth =
        radioGroup("RadioGroupEditTabWidth", QStringLiteral("タブ幅"),
                   {QStringLiteral("&2"), QStringLiteral("&4"), QStringLiteral("&8")});
    CheckGroupEditSmartKey =
        checkGroup("CheckGroupEditSmartKey", QStringLiteral("スマートHome,End"),
                   {QStringLiteral("スマートHome(&H)"), QStringLiteral("スマートEnd(&E)")});
    RadioGroupEditCursolEOL =
        radioGroup("RadioGroupEditCursolEOL", QStringLiteral("行末のカーソル移動"),
                   {QStringLiteral("許す(&0)"), QStringLiteral("許さない(&1)")});
    RadioGroupEditTabUse = radioGroup("RadioGroupEditTabUse", QStringLiteral("タブ文字"),
                                      {QStringLiteral("使う(&3)"), QStringLiteral("使わない(&4)")});
    RadioGroupEditInputCandidate =
        radioGroup("RadioGroupEditInputCandidate", QStringLiteral("入力補完"),
                   {QStringLiteral("本文(&X)"), QStringLiteral("言語毎のシステムキーワード(&M)"),
                    QStringLiteral("言語毎のユーザーキーワード(&U)"),
                    QStringLiteral("言語毎システム/ユーザーキーワード(&W)")});
    RadioGroupEditInputApplyWeek =
        radioGroup("RadioGroupEditInputApplyWeek", QStringLiteral("曜日"),
                   {QStringLiteral("適用する(&B)"), QStringLiteral("適用しない(&C)")});
    RadioGroupEditInputWeekLanguage =
        radioGroup("RadioGroupEditInputWeekLanguage", QStringLiteral("曜日言語"),
                   {QStringLiteral("英語(&P)"), QStringLiteral("日本語(&Q)")});
    auto* grid = new QGridLayout(page);
    grid->addWidget(CheckGroupEditSpecialChar, 0, 0);
    grid->addWidget(CheckGroupEditIndentType, 0, 1);
    grid->addWidget(RadioGroupEditTabWidth, 0, 2);
    grid->addWidget(CheckGroupEditSmartKey, 1, 0);
    grid->addWidget(RadioGroupEditCursolEOL, 1, 1);
    grid->addWidget(RadioGroupEditTabUse, 1, 2);
    grid->addWidget(RadioGroupEditInputCandidate, 2, 0);
    grid->addWidget(RadioGroupEditInputApplyWeek, 2, 1);
    grid->addWidget(RadioGroupEditInputWeekLanguage, 2, 2);
    grid->setRowStretch(3, 1);
    PageControlZunOption->addTab(page, QStringLiteral("編集"));
}

// Layout page: the tab side for three windows, ruler visibility, the positions of the project and
// output windows, and the right margin.
void TForm6ZunOption::buildLayoutPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetLayout"));
    // Builds the four side captions (top, bottom, left, right) with the given mnemonic letters;
    // for example, "A" gives "上(&A)". The radio position 0 to 3 follows this order and is stored
    // as editTabPos and the like.
    const auto sides = [](const char* a, const char* b, const char* c, const char* d) {
        return QStringList{QStringLiteral("上(&%1)").arg(QLatin1String(a)),
                           QStringLiteral("下(&%1)").arg(QLatin1String(b)),
                           QStringLiteral("左(&%1)").arg(QLatin1String(c)),
                           QStringLiteral("右(&%1)").arg(QLatin1String(d))};
    };
    RadioGroupLayoutTabPosEdit =
        radioGroup("RadioGroupLayoutTabPosEdit", QStringLiteral("編集ウィンドウのタブ配置"),
                   sides("A", "B", "C", "D"));
    RadioGroupLayoutTabPosOutput =
        radioGroup("RadioGroupLayoutTabPosOutput", QStringLiteral("出力ウィンドウのタブ配置"),
                   sides("E", "F", "G", "H"));
    RadioGroupLayoutTabPosProject =
        radioGroup("RadioGroupLayoutTabPosProject",
                   QStringLiteral("プロジェクトウィンドウのタブ配置"), sides("I", "J", "K", "L"));
    RadioGroupLayoutUseRuler =
        radioGroup("RadioGroupLayoutUseRuler", QStringLiteral("ルーラー"),
                   {QStringLiteral("表示する(&0)"), QStringLiteral("表示しない(&1)")});
    RadioGroupLayoutPosProject =
        radioGroup("RadioGroupLayoutPosProject", QStringLiteral("プロジェクトウィンドウ"),
                   {QStringLiteral("左(&M)"), QStringLiteral("右(&N)")});
    RadioGroupLayoutPosOutput =
        radioGroup("RadioGroupLayoutPosOutput", QStringLiteral("出力ウィンドウ"),
                   {QStringLiteral("上(&O)"), QStringLiteral("下(&P)")});
    // The choices are 60, 80 and 120, and "1&20" puts the mnemonic on the 2. The stored
    // rightMarginIndex is the position, not the width.
    RadioGroupLayoutRightEdge =
        radioGroup("RadioGroupLayoutRightEdge", QStringLiteral("編集ウィンドウの右マージン"),
                   {QStringLiteral("&60"), QStringLiteral("&80"), QStringLiteral("1&20")});
    auto* grid = new QGridLayout(page);
    grid->addWidget(RadioGroupLayoutTabPosEdit, 0, 0);
    grid->addWidget(RadioGroupLayoutTabPosOutput, 0, 1);
    grid->addWidget(RadioGroupLayoutTabPosProject, 0, 2);
    grid->addWidget(RadioGroupLayoutUseRuler, 1, 0);
    grid->addWidget(RadioGroupLayoutPosProject, 1, 1);
    grid->addWidget(RadioGroupLayoutPosOutput, 1, 2);
    grid->addWidget(RadioGroupLayoutRightEdge, 2, 0);
    grid->setRowStretch(3, 1);
    PageControlZunOption->addTab(page, QStringLiteral("ﾚｲｱｳﾄ"));
}

// Colour page: a set selector over a grid with one row per colour, plus fixed project and output
// colours and the bookmark colour.
void TForm6ZunOption::buildColourPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetColor"));
    ComboBoxColorGroup = new QComboBox(page);
    ComboBoxColorGroup->setObjectName(QStringLiteral("ComboBoxColorGroup"));
    // One row per kGridRows entry. Column 2 holds no text, only a background that
    // refreshColourGrid paints.
    StringGridColorGroup = new QTableWidget(kColourCount, 3, page);
    StringGridColorGroup->setObjectName(QStringLiteral("StringGridColorGroup"));
    StringGridColorGroup->setHorizontalHeaderLabels(
        {QStringLiteral("カテゴリ"), QStringLiteral("対象"), QStringLiteral("色")});
    StringGridColorGroup->verticalHeader()->hide();
    // Cells are never edited in place. A colour changes only through a double-click or Space, and
    // both go to StringGridColorGroupDblClick.
    StringGridColorGroup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridColorGroup->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < kColourCount; ++row) {
        StringGridColorGroup->setItem(
            row, 0, new QTableWidgetItem(QString::fromUtf8(kGridRows[row].category)));
        StringGridColorGroup->setItem(
            row, 1, new QTableWidgetItem(QString::fromUtf8(kGridRows[row].target)));
        StringGridColorGroup->setItem(row, 2, new QTableWidgetItem);
    }
    StringGridColorGroup->resizeColumnsToContents();
    StringGridColorGroup->horizontalHeader()->setStretchLastSection(true);
    // The filter lets eventFilter see Space pressed in the grid.
    StringGridColorGroup->installEventFilter(this);

    CheckBoxColorGroupPrj =
        new QCheckBox(QStringLiteral("プロジェクトウィンドウ色を固定(&P)"), page);
    CheckBoxColorGroupPrj->setObjectName(QStringLiteral("CheckBoxColorGroupPrj"));
    ColorBoxColorGroupPrjBack = colourBox("ColorBoxColorGroupPrjBack", QStringLiteral("背景(&B)"));
    ColorBoxColorGroupPrjFont = colourBox("ColorBoxColorGroupPrjFont", QStringLiteral("前景(&F)"));
    ColorBoxColorGroupPrjLine = colourBox("ColorBoxColorGroupPrjLine", QStringLiteral("線(&L)"));
    CheckBoxColorGroupOut = new QCheckBox(QStringLiteral("出力ウィンドウ色を固定(&T)"), page);
    CheckBoxColorGroupOut->setObjectName(QStringLiteral("CheckBoxColorGroupOut"));
    ColorBoxColorGroupOutBack = colourBox("ColorBoxColorGroupOutBack", QStringLiteral("背景(&U)"));
    ColorBoxColorGroupOutFont = colourBox("ColorBoxColorGroupOutFont", QStringLiteral("前景(&N)"));
    ComboBoxBookMark = new QComboBox(page);
    ComboBoxBookMark->setObjectName(QStringLiteral("ComboBoxBookMark"));
    // The combo positions index kBookmarkColours and are stored as bookmarkImageSet.
    ComboBoxBookMark->addItems({QStringLiteral("黒"), QStringLiteral("青"), QStringLiteral("濃赤"),
                                QStringLiteral("緑"), QStringLiteral("灰"), QStringLiteral("藍"),
                                QStringLiteral("紫"), QStringLiteral("赤"), QStringLiteral("黄")});
    auto* bookmarkLabel = new QLabel(QStringLiteral("ブックマーク(&M)"), page);
    bookmarkLabel->setBuddy(ComboBoxBookMark);

    auto* own = new QGridLayout;
    own->addWidget(CheckBoxColorGroupPrj, 0, 0, 1, 3);
    own->addWidget(ColorBoxColorGroupPrjBack, 1, 0);
    own->addWidget(ColorBoxColorGroupPrjFont, 1, 1);
    own->addWidget(ColorBoxColorGroupPrjLine, 1, 2);
    own->addWidget(CheckBoxColorGroupOut, 2, 0, 1, 3);
    own->addWidget(ColorBoxColorGroupOutBack, 3, 0);
    own->addWidget(ColorBoxColorGroupOutFont, 3, 1);
    own->addWidget(bookmarkLabel, 4, 0);
    own->addWidget(ComboBoxBookMark, 4, 1);
    own->setRowStretch(5, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(ComboBoxColorGroup);
    left->addWidget(StringGridColorGroup);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addLayout(own, 2);

    // Choosing another colour set repaints the grid.
    connect(ComboBoxColorGroup, &QComboBox::currentIndexChanged, this,
            &TForm6ZunOption::ComboBoxColorGroupChange);
    connect(StringGridColorGroup, &QTableWidget::cellDoubleClicked, this,
            &TForm6ZunOption::StringGridColorGroupDblClick);
    // Clicking a header clears the current cell. Space then reaches the double-click handler with
    // row -1, and that handler does nothing.
    connect(StringGridColorGroup->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this] { StringGridColorGroup->setCurrentCell(-1, -1); });
    // Each fixed-colour group's boxes are usable only while its check box is ticked.
    // loadSettingControls applies the same rule directly, because setChecked emits toggled only
    // when the state changes.
    const auto enableBoxes = [this] {
        for (QPushButton* b :
             {ColorBoxColorGroupPrjBack, ColorBoxColorGroupPrjFont, ColorBoxColorGroupPrjLine})
            b->setEnabled(CheckBoxColorGroupPrj->isChecked());
        for (QPushButton* b : {ColorBoxColorGroupOutBack, ColorBoxColorGroupOutFont})
            b->setEnabled(CheckBoxColorGroupOut->isChecked());
    };
    connect(CheckBoxColorGroupPrj, &QCheckBox::toggled, this, enableBoxes);
    connect(CheckBoxColorGroupOut, &QCheckBox::toggled, this, enableBoxes);
    connect(ComboBoxBookMark, &QComboBox::currentIndexChanged, this,
            &TForm6ZunOption::paintBookmarkCombo);
    PageControlZunOption->addTab(page, QStringLiteral("表示色"));
}

// Group page: a combo of groups, a name field with add, rename and delete, and a stack of
// per-group panels. The panels are kept in the same order as m_model->groups and m_panels.
void TForm6ZunOption::buildGroupPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetExt"));
    ComboBoxExtSelect = new QComboBox(page);
    ComboBoxExtSelect->setObjectName(QStringLiteral("ComboBoxExtSelect"));
    auto* selectLabel = new QLabel(QStringLiteral("言語グループ(&L)"), page);
    selectLabel->setBuddy(ComboBoxExtSelect);
    LabeledEditExtGroup = new QLineEdit(page);
    LabeledEditExtGroup->setObjectName(QStringLiteral("LabeledEditExtGroup"));
    auto* nameLabel = new QLabel(QStringLiteral("ユーザー定義(&U)"), page);
    nameLabel->setBuddy(LabeledEditExtGroup);
    const auto button = [page](const char* name, const QString& text) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    ButtonAddNewExtGroup = button("ButtonAddNewExtGroup", QStringLiteral("追加(&A)"));
    ButtonChgExtGroupName = button("ButtonChgExtGroupName", QStringLiteral("名称変更(&R)"));
    ButtonDeleteExtGroup = button("ButtonDeleteExtGroup", QStringLiteral("削除(&D)"));
    PanelExtGroups = new QStackedWidget(page);
    PanelExtGroups->setObjectName(QStringLiteral("PanelExtGroups"));

    auto* top = new QGridLayout;
    top->addWidget(selectLabel, 0, 0);
    top->addWidget(ComboBoxExtSelect, 0, 1);
    top->addWidget(nameLabel, 1, 0);
    top->addWidget(LabeledEditExtGroup, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAddNewExtGroup);
    buttons->addWidget(ButtonChgExtGroupName);
    buttons->addWidget(ButtonDeleteExtGroup);
    buttons->addStretch();
    top->addLayout(buttons, 2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(PanelExtGroups, 1);

    connect(ComboBoxExtSelect, &QComboBox::currentIndexChanged, this,
            &TForm6ZunOption::ComboBoxExtSelectChange);
    connect(ButtonAddNewExtGroup, &QPushButton::clicked, this,
            &TForm6ZunOption::ButtonAddNewExtGroupClick);
    connect(ButtonChgExtGroupName, &QPushButton::clicked, this,
            &TForm6ZunOption::ButtonChgExtGroupNameClick);
    connect(ButtonDeleteExtGroup, &QPushButton::clicked, this,
            &TForm6ZunOption::ButtonDeleteExtGroupClick);
    // The add button follows whether the name field is empty only while no group edit is pending.
    // After an edit, setGroupEditingLocked keeps it disabled.
    connect(LabeledEditExtGroup, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_model && m_model->groupEdit() == GroupEdit::None)
            ButtonAddNewExtGroup->setEnabled(!text.isEmpty());
    });
    PageControlZunOption->addTab(page, QStringLiteral("拡張子"));
}

// Key page: a category combo, the commands of that category with their keys, and a field that
// records a key to register or delete.
void TForm6ZunOption::buildKeyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetKey"));
    ComboBoxSCKeyCategory = new QComboBox(page);
    ComboBoxSCKeyCategory->setObjectName(QStringLiteral("ComboBoxSCKeyCategory"));
    // The category positions are cast to MenuCategory in the key handlers, and a category is used
    // as an item index in the duplicate message. This order must therefore follow MenuCategory.
    ComboBoxSCKeyCategory->addItems({QStringLiteral("ファイル"), QStringLiteral("編集"),
                                     QStringLiteral("検索"), QStringLiteral("プロジェクト"),
                                     QStringLiteral("ツール"), QStringLiteral("表示"),
                                     QStringLiteral("ウィンドウ")});
    auto* categoryLabel = new QLabel(QStringLiteral("カテゴリ"), page);
    ListBoxSCKeyAction = new QListWidget(page);
    ListBoxSCKeyAction->setObjectName(QStringLiteral("ListBoxSCKeyAction"));
    LabeledEditShortCut = new QLineEdit(page);
    LabeledEditShortCut->setObjectName(QStringLiteral("LabeledEditShortCut"));
    LabeledEditShortCut->setReadOnly(true); // keys only, never typed text
    // eventFilter turns each key press in this field into the field's text through keyFieldText.
    LabeledEditShortCut->installEventFilter(this);
    auto* keyLabel = new QLabel(QStringLiteral("ショートカット(&N)"), page);
    keyLabel->setBuddy(LabeledEditShortCut);
    ButtonRegistKey = new QPushButton(QStringLiteral("登録"), page);
    ButtonRegistKey->setObjectName(QStringLiteral("ButtonRegistKey"));
    ButtonRegistKey->setAutoDefault(false);
    ButtonDeleteKey = new QPushButton(QStringLiteral("削除"), page);
    ButtonDeleteKey->setObjectName(QStringLiteral("ButtonDeleteKey"));
    ButtonDeleteKey->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->addWidget(keyLabel);
    right->addWidget(LabeledEditShortCut);
    right->addWidget(ButtonRegistKey);
    right->addWidget(ButtonDeleteKey);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(categoryLabel);
    left->addWidget(ComboBoxSCKeyCategory);
    left->addWidget(ListBoxSCKeyAction, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    connect(ComboBoxSCKeyCategory, &QComboBox::currentIndexChanged, this,
            &TForm6ZunOption::ComboBoxSCKeyCategoryChange);
    connect(ListBoxSCKeyAction, &QListWidget::currentRowChanged, this,
            &TForm6ZunOption::ListBoxSCKeyActionClick);
    connect(ButtonRegistKey, &QPushButton::clicked, this, &TForm6ZunOption::ButtonRegistKeyClick);
    connect(ButtonDeleteKey, &QPushButton::clicked, this, &TForm6ZunOption::ButtonDeleteKeyClick);
    PageControlZunOption->addTab(page, QStringLiteral("ｷｰｶｽﾀﾏｲｽﾞ"));
}

// User-text page: a fixed list of ten texts beside a memo that edits the selected one.
void TForm6ZunOption::buildUserTextPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetUserText"));
    // The ten rows are numbered 0 to 9 in column 0, and column 1 shows the first line of each
    // text. FormShow, ValueListUserTextClick and ButtonSetTextClick also stop at 10 rows.
    ValueListUserText = new QTableWidget(10, 2, page);
    ValueListUserText->setObjectName(QStringLiteral("ValueListUserText"));
    ValueListUserText->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("本文")});
    ValueListUserText->verticalHeader()->hide();
    ValueListUserText->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValueListUserText->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueListUserText->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueListUserText->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < 10; ++row) {
        ValueListUserText->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        ValueListUserText->setItem(row, 1, new QTableWidgetItem);
    }
    MemoUserTextContents = new QPlainTextEdit(page);
    MemoUserTextContents->setObjectName(QStringLiteral("MemoUserTextContents"));
    ButtonSetText = new QPushButton(QStringLiteral("登録(&R)"), page);
    ButtonSetText->setObjectName(QStringLiteral("ButtonSetText"));
    ButtonSetText->setAutoDefault(false);

    auto* listBox = new QGroupBox(QStringLiteral("定型文リスト"), page);
    (new QVBoxLayout(listBox))->addWidget(ValueListUserText);
    auto* memoBox = new QGroupBox(QStringLiteral("内容"), page);
    auto* memoLayout = new QVBoxLayout(memoBox);
    memoLayout->addWidget(MemoUserTextContents);
    memoLayout->addWidget(ButtonSetText, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(listBox, 1);
    layout->addWidget(memoBox, 1);

    // Only the new row is passed on; the arguments for the previous cell are dropped.
    connect(ValueListUserText, &QTableWidget::currentCellChanged, this,
            [this](int row) { ValueListUserTextClick(row); });
    connect(ButtonSetText, &QPushButton::clicked, this, &TForm6ZunOption::ButtonSetTextClick);
    PageControlZunOption->addTab(page, QStringLiteral("定型文"));
}

// ---- showing ----------------------------------------------------------------------

void TForm6ZunOption::FormShow(std::unique_ptr<OptionsModel> model, const QString& activeExtension,
                               const QString& cfgFile)
{
    // The dialog owns the model from here on, and the next FormShow destroys the previous one.
    m_model = std::move(model);
    // Closing the dialog any way other than OK leaves the result Rejected.
    setResult(QDialog::Rejected);
    m_activeExtension = activeExtension;
    m_cfgFile = cfgFile;
    loadSettingControls();

    // Column 1 shows only the first line of each text, so "abc\r\ndef" shows as "abc". Rows past
    // the end of the model's list show empty, because value() returns an empty string for them.
    for (int row = 0; row < 10; ++row)
        ValueListUserText->item(row, 1)->setText(
            m_model->userTexts.value(row).section(QStringLiteral("\r\n"), 0, 0));
    // With no row selected and the memo empty, ButtonSetTextClick does nothing until a row is
    // picked again.
    UserTextRow = -1;
    ValueListUserText->setCurrentCell(-1, -1);
    MemoUserTextContents->clear();

    rebuildGroupPanels();
    // The colour-set names come from the model's groups, so the list is refilled after the groups
    // are rebuilt.
    refreshColourSetList();
    const int group = m_model->groupForExtension(activeExtension);
    // The active extension's group selects its own set at kFirstOwnColourSet + group; for example,
    // group 2 selects kFirstOwnColourSet + 2. An extension with no group selects set 0.
    ComboBoxColorGroup->setCurrentIndex(group >= 0 ? kFirstOwnColourSet + group : 0);
    // Called directly, because the index signal is not emitted when the position is already the
    // one set.
    refreshColourGrid();
    if (group >= 0)
        ComboBoxExtSelect->setCurrentIndex(group);
    // rebuildGroupPanels set the index with its signals blocked, so this call shows the panel and
    // fills the name field for the current group.
    ComboBoxExtSelectChange(ComboBoxExtSelect->currentIndex());

    // The key page restarts at the first category with no command chosen.
    KeyCategory = 0;
    KeyIndex = -1;
    LabeledEditShortCut->clear();
    ComboBoxSCKeyCategory->setCurrentIndex(0);
    refreshKeyList();

    // Re-enables the group controls and Cancel, which an add, rename or delete during the previous
    // showing left disabled.
    ComboBoxExtSelect->setEnabled(true);
    LabeledEditExtGroup->setEnabled(true);
    ButtonAddNewExtGroup->setEnabled(!LabeledEditExtGroup->text().isEmpty());
    ButtonChgExtGroupName->setEnabled(ComboBoxExtSelect->currentIndex() >= 0);
    ButtonDeleteExtGroup->setEnabled(ComboBoxExtSelect->currentIndex() >= 0);
    ButtonOptCancel->setEnabled(true);
    // Ends on the first tab; changing the tab here also runs PageControlZunOptionChange.
    PageControlZunOption->setCurrentIndex(0);
}

// Copies every setting from the model into its control. A stored radio index with no matching
// button leaves the earlier choice showing, and the spin boxes clamp values to their ranges.
void TForm6ZunOption::loadSettingControls()
{
    const Settings& s = m_model->settings;
    setRadioIndex(RadioGroupGenDuplicate, choiceFromFlag(s.duplicateAllowed));
    setRadioIndex(RadioGroupGenLastFile, choiceFromFlag(s.reopenFiles));
    setRadioIndex(RadioGroupGenLastProject, choiceFromFlag(s.reopenProject));
    LabeledEditGenFontNameEditor->setText(s.editFontName);
    SpinEditGenFontSizeEditor->setValue(s.editFontSize);
    LabeledEditGenFontNameSearch->setText(s.searchFontName);
    SpinEditGenFontSizeSearch->setValue(s.searchFontSize);
    LabeledEditGenFontNameClipbrd->setText(s.clipFontName);
    SpinEditGenFontSizeClipbrd->setValue(s.clipFontSize);
    LabeledEditGenFontNameProject->setText(s.projectFontName);
    SpinEditGenFontSizeProject->setValue(s.projectFontSize);
    SpinEditMaxCursolTrace->setValue(s.cursorTraceMax);

    setCheckItem(CheckGroupEditSpecialChar, 0, s.showLineEnd);
    setCheckItem(CheckGroupEditSpecialChar, 1, s.showTab);
    setCheckItem(CheckGroupEditSpecialChar, 2, s.showSpace);
    setCheckItem(CheckGroupEditIndentType, 0, s.autoIndent);
    setCheckItem(CheckGroupEditIndentType, 1, s.smartTab);
    setRadioIndex(RadioGroupEditTabWidth, tabWidthChoice(s.tabWidth));
    setCheckItem(CheckGroupEditSmartKey, 0, s.smartHome);
    setCheckItem(CheckGroupEditSmartKey, 1, s.smartEnd);
    setRadioIndex(RadioGroupEditCursolEOL, choiceFromFlag(s.caretPastEol));
    setRadioIndex(RadioGroupEditTabUse, choiceFromFlag(s.useTab));
    setRadioIndex(RadioGroupEditInputCandidate, s.wordCandSource);
    setRadioIndex(RadioGroupEditInputApplyWeek, s.weekdayMode);
    setRadioIndex(RadioGroupEditInputWeekLanguage, s.weekdayLang);

    setRadioIndex(RadioGroupLayoutTabPosEdit, s.editTabPos);
    setRadioIndex(RadioGroupLayoutTabPosOutput, s.outputTabPos);
    setRadioIndex(RadioGroupLayoutTabPosProject, s.projectTabPos);
    setRadioIndex(RadioGroupLayoutUseRuler, choiceFromFlag(s.rulerVisible));
    setRadioIndex(RadioGroupLayoutPosProject, s.projectLayout);
    setRadioIndex(RadioGroupLayoutPosOutput, s.outputLayout);
    setRadioIndex(RadioGroupLayoutRightEdge, s.rightMarginIndex);

    // Stores the value in colourValue and paints a 16×16 swatch as the icon, the same way
    // chooseColour does.
    const auto setBox = [](QPushButton* b, int value) {
        b->setProperty("colourValue", value);
        QPixmap swatch(16, 16);
        swatch.fill(toColour(value));
        b->setIcon(QIcon(swatch));
    };
    CheckBoxColorGroupPrj->setChecked(s.prjColorsOwn);
    setBox(ColorBoxColorGroupPrjBack, s.prjBackColor);
    setBox(ColorBoxColorGroupPrjFont, s.prjTextColor);
    setBox(ColorBoxColorGroupPrjLine, s.prjLineColor);
    CheckBoxColorGroupOut->setChecked(s.outColorsOwn);
    setBox(ColorBoxColorGroupOutBack, s.outBackColor);
    setBox(ColorBoxColorGroupOutFont, s.outTextColor);
    // The enabled state is set here directly, because toggled is not emitted when a check box
    // already had the loaded state.
    for (QPushButton* b :
         {ColorBoxColorGroupPrjBack, ColorBoxColorGroupPrjFont, ColorBoxColorGroupPrjLine})
        b->setEnabled(s.prjColorsOwn);
    for (QPushButton* b : {ColorBoxColorGroupOutBack, ColorBoxColorGroupOutFont})
        b->setEnabled(s.outColorsOwn);
    ComboBoxBookMark->setCurrentIndex(s.bookmarkImageSet);
    // Called directly, because setCurrentIndex emits nothing when the index does not change.
    paintBookmarkCombo();
}

// Inverse of loadSettingControls, run only from OK. Font names pass through cleanOptionField, and
// a radio group with nothing checked yields -1 from radioIndex.
void TForm6ZunOption::storeSettingControls()
{
    Settings& s = m_model->settings;
    s.duplicateAllowed = flagFromChoice(radioIndex(RadioGroupGenDuplicate));
    s.reopenFiles = flagFromChoice(radioIndex(RadioGroupGenLastFile));
    s.reopenProject = flagFromChoice(radioIndex(RadioGroupGenLastProject));
    s.editFontName = cleanOptionField(LabeledEditGenFontNameEditor->text());
    s.editFontSize = SpinEditGenFontSizeEditor->value();
    s.searchFontName = cleanOptionField(LabeledEditGenFontNameSearch->text());
    s.searchFontSize = SpinEditGenFontSizeSearch->value();
    s.clipFontName = cleanOptionField(LabeledEditGenFontNameClipbrd->text());
    s.clipFontSize = SpinEditGenFontSizeClipbrd->value();
    s.projectFontName = cleanOptionField(LabeledEditGenFontNameProject->text());
    s.projectFontSize = SpinEditGenFontSizeProject->value();
    s.cursorTraceMax = SpinEditMaxCursolTrace->value();

    s.showLineEnd = checkItem(CheckGroupEditSpecialChar, 0);
    s.showTab = checkItem(CheckGroupEditSpecialChar, 1);
    s.showSpace = checkItem(CheckGroupEditSpecialChar, 2);
    s.autoIndent = checkItem(CheckGroupEditIndentType, 0);
    s.smartTab = checkItem(CheckGroupEditIndentType, 1);
    s.tabWidth = tabWidthFromChoice(radioIndex(RadioGroupEditTabWidth));
    s.smartHome = checkItem(CheckGroupEditSmartKey, 0);
    s.smartEnd = checkItem(CheckGroupEditSmartKey, 1);
    s.caretPastEol = flagFromChoice(radioIndex(RadioGroupEditCursolEOL));
    s.useTab = flagFromChoice(radioIndex(RadioGroupEditTabUse));
    s.wordCandSource = radioIndex(RadioGroupEditInputCandidate);
    s.weekdayMode = radioIndex(RadioGroupEditInputApplyWeek);
    s.weekdayLang = radioIndex(RadioGroupEditInputWeekLanguage);

    s.editTabPos = radioIndex(RadioGroupLayoutTabPosEdit);
    s.outputTabPos = radioIndex(RadioGroupLayoutTabPosOutput);
    s.projectTabPos = radioIndex(RadioGroupLayoutTabPosProject);
    s.rulerVisible = flagFromChoice(radioIndex(RadioGroupLayoutUseRuler));
    s.projectLayout = radioIndex(RadioGroupLayoutPosProject);
    s.outputLayout = radioIndex(RadioGroupLayoutPosOutput);
    s.rightMarginIndex = radioIndex(RadioGroupLayoutRightEdge);

    s.prjColorsOwn = CheckBoxColorGroupPrj->isChecked();
    s.prjBackColor = ColorBoxColorGroupPrjBack->property("colourValue").toInt();
    s.prjTextColor = ColorBoxColorGroupPrjFont->property("colourValue").toInt();
    s.prjLineColor = ColorBoxColorGroupPrjLine->property("colourValue").toInt();
    s.outColorsOwn = CheckBoxColorGroupOut->isChecked();
    s.outBackColor = ColorBoxColorGroupOutBack->property("colourValue").toInt();
    s.outTextColor = ColorBoxColorGroupOutFont->property("colourValue").toInt();
    s.bookmarkImageSet = ComboBoxBookMark->currentIndex();
}

// ---- OK, Cancel, read -----------------------------------------------------------

void TForm6ZunOption::ButtonOptOKClick()
{
    // OK does nothing before FormShow has set a model.
    if (!m_model)
        return;
    // Settings and group panel texts are written first, so the model is complete before the dialog
    // closes as Accepted.
    storeSettingControls();
    storeGroupPanels();
    accept();
}

void TForm6ZunOption::ButtonOptCancelClick()
{
    // The model is a copy: dropping it undoes every change of this showing, an added
    // group included.
    reject();
}

// Asks for a .zcf file, starting in the current config file's folder, and reads it into the model.
// On failure it shows the path and the error and leaves the controls unchanged. On success it
// reloads the setting controls, and it then lists any rejected values as "[section] key value"
// lines in a warning.
void TForm6ZunOption::ButtonOptReadClick()
{
    if (!m_model)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("設定ファイルを読み込む");
    request.directory = QFileInfo(m_cfgFile).path();
    request.filters = {QStringLiteral("Zunfora Config File (*.zcf)")};
    const FileDialogAnswer answer = runFileDialog(this, request);
    if (!answer.accepted || answer.files.isEmpty() || !QFileInfo::exists(m_cfgFile))
        return;
    // Only the first selected file is read.
    QString path = answer.files.first();
    // A name typed without its extension means the settings file.
    if (!QFileInfo::exists(path) && QFileInfo::exists(path + QStringLiteral(".zcf")))
        path += QStringLiteral(".zcf");
    QString error;
    QList<CfgDamage> damage;
    if (!m_model->readConfigFile(path, &error, &damage)) {
        showMessage(this,
                    QStringLiteral("設定ファイルを読み込めません。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(path), error),
                    QMessageBox::Ok, QMessageBox::Warning,
                    QStringLiteral("設定ファイル読み込み : ") + QFileInfo(path).fileName());
        return;
    }
    // The controls are reloaded only after a successful read.
    loadSettingControls();
    if (!damage.isEmpty()) {
        QStringList lines;
        for (const CfgDamage& d : std::as_const(damage))
            lines << QStringLiteral("[%1] %2%3").arg(d.section, d.key, d.value);
        showMessage(this,
                    QStringLiteral("設定ファイルに使えない値があります。既定値を使います。\n"
                                   "ファイル : %1\n%2")
                        .arg(QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, QMessageBox::Warning,
                    QStringLiteral("設定ファイル読み込み : ") + QFileInfo(path).fileName());
    }
}

// On the colour tab, the active extension's group selects its own colour set. If the extension has
// no group, the current set stays.
void TForm6ZunOption::PageControlZunOptionChange(int index)
{
    if (!m_model)
        return;
    QWidget* page = PageControlZunOption->widget(index);
    if (!page)
        return;
    if (page->objectName() == QLatin1String("TabSheetColor")) {
        const int group = m_model->groupForExtension(m_activeExtension);
        if (group >= 0)
            ComboBoxColorGroup->setCurrentIndex(kFirstOwnColourSet + group);
    } else if (page->objectName() == QLatin1String("TabSheetExt") &&
               m_model->groupEdit() == GroupEdit::None) {
        // Never while an edit is pending: the selection must stay on the edited group.
        const int group = m_model->groupNamedLikeExtension(m_activeExtension);
        if (group >= 0)
            ComboBoxExtSelect->setCurrentIndex(group);
    }
}

// ---- fonts and colours ----------------------------------------------------------

void TForm6ZunOption::chooseFont(QLineEdit* name, QSpinBox* size)
{
    // An empty name field starts the dialog from defaultFontName().
    const QFont initial(name->text().isEmpty() ? defaultFontName() : name->text(), size->value());
    std::optional<QFont> chosen;
    // A chooser that is set replaces QFontDialog, and a nullopt result counts as cancelled, the
    // same as ok == false from the dialog.
    if (fontChooser()) {
        chosen = fontChooser()(initial);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, this);
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    name->setText(chosen->family());
    // The size is clamped to the spin range: point size 36 becomes 24, and -1, given for a font
    // sized in pixels, becomes 6.
    size->setValue(qBound(6, chosen->pointSize(), 24));
}

void TForm6ZunOption::chooseColour(QPushButton* box, const QString& title)
{
    const QColor initial = toColour(box->property("colourValue").toInt());
    std::optional<QColor> chosen;
    // The chooser is used the same way as for fonts; an invalid colour from QColorDialog means the
    // dialog was cancelled.
    if (colourChooser()) {
        chosen = colourChooser()(initial, title);
    } else {
        const QColor c = QColorDialog::getColor(initial, this, title);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    // The swatch is painted from the stored value, so it shows exactly what will be saved.
    const int value = fromColour(*chosen);
    box->setProperty("colourValue", value);
    QPixmap swatch(16, 16);
    swatch.fill(toColour(value));
    box->setIcon(QIcon(swatch));
}

// Paints the closed combo in the chosen bookmark colour and picks white text below lightness 128
// and black otherwise. An index outside 0 to 8 falls back to the value 0.
void TForm6ZunOption::paintBookmarkCombo()
{
    const int i = ComboBoxBookMark->currentIndex();
    QPalette p = ComboBoxBookMark->palette();
    const QColor c = toColour(i >= 0 && i < 9 ? kBookmarkColours[i] : 0);
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::ButtonText, c.lightness() < 128 ? Qt::white : Qt::black);
    ComboBoxBookMark->setPalette(p);
}

// Refills the set names from the model with signals blocked, then keeps the previous position
// clamped into range; for example, position 7 with only six entries becomes 5. Callers repaint the
// grid themselves.
void TForm6ZunOption::refreshColourSetList()
{
    const QSignalBlocker block(ComboBoxColorGroup);
    const int current = ComboBoxColorGroup->currentIndex();
    ComboBoxColorGroup->clear();
    ComboBoxColorGroup->addItems(m_model->colourSetNames());
    ComboBoxColorGroup->setCurrentIndex(qBound(0, current, ComboBoxColorGroup->count() - 1));
}

void TForm6ZunOption::ComboBoxColorGroupChange(int index)
{
    // The grid reads the current index itself.
    Q_UNUSED(index);
    refreshColourGrid();
}

// Positions from kFirstOwnColourSet on are the groups' own sets, in group order. Lower positions,
// and any own position past the last group, use builtinColourSet. Position -1, from an empty
// combo, reads built-in set 0.
void TForm6ZunOption::refreshColourGrid()
{
    if (!m_model)
        return;
    const int set = ComboBoxColorGroup->currentIndex();
    const ColourRecord colours =
        set >= kFirstOwnColourSet && set - kFirstOwnColourSet < m_model->groups.size()
            ? m_model->groups[set - kFirstOwnColourSet].colours
            : builtinColourSet(qMax(0, set));
    for (int row = 0; row < kColourCount; ++row)
        StringGridColorGroup->item(row, 2)->setBackground(toColour(colours[row]));
}

// Edits one colour of a group's own set, writing it straight into the model. Any column but 2, or
// a row from a cleared selection, is ignored.
void TForm6ZunOption::StringGridColorGroupDblClick(int row, int column)
{
    const int set = ComboBoxColorGroup->currentIndex();
    // The built-in sets are fixed: only a group's own set can be edited.
    if (!m_model || column != 2 || row < 0 || row >= kColourCount || set < kFirstOwnColourSet ||
        set - kFirstOwnColourSet >= m_model->groups.size())
        return;
    OptionGroup& g = m_model->groups[set - kFirstOwnColourSet];
    const QColor initial = toColour(g.colours[row]);
    // The row's target caption becomes the colour dialog's title.
    const QString title = QString::fromUtf8(kGridRows[row].target);
    std::optional<QColor> chosen;
    if (colourChooser()) {
        chosen = colourChooser()(initial, title);
    } else {
        const QColor c = QColorDialog::getColor(initial, this, title);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    g.colours[row] = fromColour(*chosen);
    // The whole grid is repainted from the model, so the cell shows the stored value.
    refreshColourGrid();
}

// ---- language groups -------------------------------------------------------------

TForm6ZunOption::GroupPanel TForm6ZunOption::makeGroupPanel(const OptionGroup& group)
{
    // Builds one panel filled from the group: two keyword memos, the extension field and the
    // colour-choice combo. The panel has no parent until PanelExtGroups adopts it. Every panel
    // reuses the same object names, so reach its widgets through GroupPanel, not by name.
    GroupPanel p;
    p.panel = new QWidget;
    p.panel->setObjectName(QStringLiteral("PanelExtGroup"));
    auto* layout = new QGridLayout(p.panel);
    p.sysKeywords = new QPlainTextEdit(p.panel);
    p.sysKeywords->setObjectName(QStringLiteral("MemoSysKeyword"));
    p.sysKeywords->setFixedHeight(40);
    p.userKeywords = new QPlainTextEdit(p.panel);
    p.userKeywords->setObjectName(QStringLiteral("MemoUsrKeyword"));
    p.fileExts = new QLineEdit(p.panel);
    p.fileExts->setObjectName(QStringLiteral("EditFileExt"));
    p.colourChoice = new QComboBox(p.panel);
    p.colourChoice->setObjectName(QStringLiteral("ComboBoxColorSel"));
    for (const char* name : kColourChoices)
        p.colourChoice->addItem(QLatin1String(name));
    p.sysKeywords->setPlainText(group.sysKeywords);
    p.userKeywords->setPlainText(group.userKeywords);
    p.fileExts->setText(group.fileExts);
    p.colourChoice->setCurrentIndex(group.colourChoice);
    layout->addWidget(new QLabel(QStringLiteral("システム定義キーワード"), p.panel), 0, 0);
    layout->addWidget(p.sysKeywords, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("ユーザ定義キーワード"), p.panel), 2, 0);
    layout->addWidget(p.userKeywords, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("適用拡張子"), p.panel), 4, 0);
    layout->addWidget(p.fileExts, 5, 0);
    layout->addWidget(new QLabel(QStringLiteral("色設定"), p.panel), 4, 1);
    layout->addWidget(p.colourChoice, 5, 1);
    layout->setRowStretch(3, 1);
    // Enter in a memo confirms the whole dialog, as in the other fields.
    p.sysKeywords->installEventFilter(this);
    p.userKeywords->installEventFilter(this);
    return p;
}

// Deletes every panel and builds one per model group in the same order, so m_panels[i], groups[i]
// and combo item i always match. Signals are blocked, so the caller must show the current panel
// itself, as FormShow does with ComboBoxExtSelectChange.
void TForm6ZunOption::rebuildGroupPanels()
{
    for (const GroupPanel& p : std::as_const(m_panels)) {
        PanelExtGroups->removeWidget(p.panel);
        delete p.panel;
    }
    m_panels.clear();
    const QSignalBlocker block(ComboBoxExtSelect);
    ComboBoxExtSelect->clear();
    for (const OptionGroup& g : std::as_const(m_model->groups)) {
        m_panels << makeGroupPanel(g);
        PanelExtGroups->addWidget(m_panels.last().panel);
        ComboBoxExtSelect->addItem(g.name);
    }
    // With no groups the index is -1, and FormShow then disables rename and delete.
    ComboBoxExtSelect->setCurrentIndex(m_panels.isEmpty() ? -1 : 0);
}

// Copies the panel contents back by position and stops at the shorter of the two lists. A colour
// combo with no selection stores 0.
void TForm6ZunOption::storeGroupPanels()
{
    for (int i = 0; i < m_panels.size() && i < m_model->groups.size(); ++i) {
        OptionGroup& g = m_model->groups[i];
        const GroupPanel& p = m_panels[i];
        g.sysKeywords = cleanOptionField(p.sysKeywords->toPlainText());
        g.userKeywords = cleanOptionField(p.userKeywords->toPlainText());
        g.fileExts = cleanOptionField(p.fileExts->text());
        g.colourChoice = qMax(0, p.colourChoice->currentIndex());
    }
}

// Shows the group's panel and puts its name in the name field, ready for a rename. Index -1, from
// an empty list, changes nothing, so the last name stays in the field.
void TForm6ZunOption::ComboBoxExtSelectChange(int index)
{
    if (index >= 0 && index < m_panels.size()) {
        PanelExtGroups->setCurrentWidget(m_panels[index].panel);
        LabeledEditExtGroup->setText(ComboBoxExtSelect->itemText(index));
    }
}

// Disables every group control until the next FormShow, matching the one-edit-per-showing rule in
// the AlreadyEdited message. Add and delete also disable Cancel, and the focus moves to OK.
void TForm6ZunOption::setGroupEditingLocked(bool cancelToo)
{
    ComboBoxExtSelect->setEnabled(false);
    LabeledEditExtGroup->setEnabled(false);
    ButtonAddNewExtGroup->setEnabled(false);
    ButtonChgExtGroupName->setEnabled(false);
    ButtonDeleteExtGroup->setEnabled(false);
    if (cancelToo)
        ButtonOptCancel->setEnabled(false);
    ButtonOptOK->setFocus();
}

// Returns true only for Ok; every other result shows its message and returns false. Empty and
// AlreadyEdited show an information box, and the rest show an error with the name in the caption.
bool TForm6ZunOption::reportGroupCheck(GroupNameCheck check, const QString& name)
{
    const auto error = [this](const QString& caption, const QString& text) {
        showMessage(this, text, QMessageBox::Ok, QMessageBox::Critical, caption);
    };
    switch (check) {
    case GroupNameCheck::Ok:
        return true;
    case GroupNameCheck::Empty:
        showMessage(this, QStringLiteral("グループ名を入力して下さい。"), QMessageBox::Ok,
                    QMessageBox::Information, QStringLiteral("グループ名確認"));
        return false;
    case GroupNameCheck::TooShort:
        error(QStringLiteral("グループ名確認 : ") + name,
              name + QStringLiteral(": 名称は3文字以上にして下さい。"));
        return false;
    case GroupNameCheck::Invalid:
        error(QStringLiteral("グループ名確認 : ") + name,
              name + QStringLiteral(": この名称はファイル名に使えません。\n"
                                    "/ \\ : * ? \" < > | ; と「..」、先頭の「.」は使えません。"));
        return false;
    case GroupNameCheck::Duplicate:
        error(QStringLiteral("グループ名重複確認 : ") + name,
              name + QStringLiteral(": この名称は既に登録されています。"));
        return false;
    case GroupNameCheck::FileExists:
        error(QStringLiteral("グループ名確認 : ") + name,
              name + QStringLiteral(".zkw: 同じ名前のファイルが既にあります。"));
        return false;
    case GroupNameCheck::AlreadyEdited:
        showMessage(this,
                    QStringLiteral("グループの追加・名称変更・削除は一度に一つだけです。\n"
                                   "OK で確定してからもう一度行って下さい。"),
                    QMessageBox::Ok, QMessageBox::Information, QStringLiteral("グループ名確認"));
        return false;
    }
    // Reached only for a value outside the listed cases.
    return false;
}

void TForm6ZunOption::ButtonAddNewExtGroupClick()
{
    const QString name = LabeledEditExtGroup->text();
    // The model checks the name and appends the group; the panel and combo item are then appended
    // in the same order.
    if (!reportGroupCheck(m_model->addGroup(name), name))
        return;
    const OptionGroup& g = m_model->groups.last();
    m_panels << makeGroupPanel(g);
    PanelExtGroups->addWidget(m_panels.last().panel);
    {
        // Signals are blocked so the panel switch runs once, through the direct call below.
        const QSignalBlocker block(ComboBoxExtSelect);
        ComboBoxExtSelect->addItem(g.name);
    }
    ComboBoxExtSelect->setCurrentIndex(ComboBoxExtSelect->count() - 1);
    // When the list was empty, addItem already made item 0 current with signals blocked, so
    // setCurrentIndex(0) emits nothing. The direct call shows the new panel in either case.
    ComboBoxExtSelectChange(ComboBoxExtSelect->currentIndex());
    // The new group brings its own colour set into the list.
    refreshColourSetList();
    setGroupEditingLocked(true);
}

void TForm6ZunOption::ButtonChgExtGroupNameClick()
{
    const int index = ComboBoxExtSelect->currentIndex();
    const QString name = LabeledEditExtGroup->text();
    // A rename needs a selected group; the model checks the new name first.
    if (index < 0 || !reportGroupCheck(m_model->renameGroup(index, name), name))
        return;
    // Both lists: the colour-set list finds a group's own set by its name.
    ComboBoxExtSelect->setItemText(index, name);
    refreshColourSetList();
    setGroupEditingLocked(false);
}

void TForm6ZunOption::ButtonDeleteExtGroupClick()
{
    const int index = ComboBoxExtSelect->currentIndex();
    if (index < 0)
        return;
    // Saved before deleting, because storeGroupPanels pairs panels and groups by position. Run
    // after the model drops a group but before the panel is taken out, it would write each later
    // panel into the wrong group.
    storeGroupPanels();
    if (!reportGroupCheck(m_model->deleteGroup(index), ComboBoxExtSelect->itemText(index)))
        return;
    // The panel at the same index is removed so m_panels stays aligned with the model's groups.
    const GroupPanel p = m_panels.takeAt(index);
    PanelExtGroups->removeWidget(p.panel);
    delete p.panel;
    {
        const QSignalBlocker block(ComboBoxExtSelect);
        ComboBoxExtSelect->removeItem(index);
    }
    // The combo's new current item is shown directly, because the removal ran with signals
    // blocked.
    ComboBoxExtSelectChange(ComboBoxExtSelect->currentIndex());
    // The positions of own colour sets shift after a deletion, so a selected own set falls back to
    // the first set instead of landing on a neighbour's.
    const int colourSet = ComboBoxColorGroup->currentIndex();
    refreshColourSetList();
    if (colourSet >= kFirstOwnColourSet)
        ComboBoxColorGroup->setCurrentIndex(0);
    refreshColourGrid();
    setGroupEditingLocked(true);
}

// ---- shortcut keys ---------------------------------------------------------------

void TForm6ZunOption::ComboBoxSCKeyCategoryChange(int index)
{
    // Index -1, from a cleared combo, is treated as the first category. Clearing KeyIndex stops
    // refreshKeyList from reselecting a row of the old category.
    KeyCategory = qMax(0, index);
    KeyIndex = -1;
    refreshKeyList();
}

// Rebuilds one line per command of the current category: its caption, three spaces, then its
// shortcut text. The previous row is reselected only while a command is chosen, so the command
// stays selected after a key is registered.
void TForm6ZunOption::refreshKeyList()
{
    if (!m_model)
        return;
    const QSignalBlocker block(ListBoxSCKeyAction);
    const int row = ListBoxSCKeyAction->currentRow();
    ListBoxSCKeyAction->clear();
    const auto cat = MenuCategory(KeyCategory);
    const auto defs = commands(cat);
    for (size_t i = 0; i < defs.size(); ++i) {
        QString caption = listCaption(QString::fromUtf8(defs[i].caption));
        const QString name = QString::fromUtf8(defs[i].name);
        if (cat == MenuCategory::Edit && name.startsWith(QLatin1String("menuEditInsText")))
            caption = QStringLiteral("定型文(%1)").arg(name.right(1));
        ListBoxSCKeyAction->addItem(caption + QStringLiteral("   ") +
                                    shortcutListText(m_model->key(cat, int(i))));
    }
    if (KeyIndex >= 0)
        ListBoxSCKeyAction->setCurrentRow(row);
}

void TForm6ZunOption::ListBoxSCKeyActionClick(int row)
{
    // A negative row means no command is selected, and it leaves the chosen command unchanged.
    if (row < 0 || !m_model)
        return;
    KeyIndex = row;
    // The field shows the command's current key, ready to be deleted or replaced.
    LabeledEditShortCut->setText(shortcutListText(m_model->key(MenuCategory(KeyCategory), row)));
}

void TForm6ZunOption::ButtonRegistKeyClick()
{
    if (!m_model || KeyIndex < 0)
        return;
    const QString text = LabeledEditShortCut->text();
    // The model validates and stores the key. Empty returns silently, NoKey and Duplicate show an
    // error, and only Ok refreshes the list.
    const KeyCheckResult r = m_model->registerKey(MenuCategory(KeyCategory), KeyIndex, text);
    switch (r.status) {
    case KeyCheck::Empty:
        return;
    case KeyCheck::NoKey:
        showMessage(this,
                    text + QStringLiteral(
                               ": キーが指定されていません。修飾キーと一緒にキーを押して下さい。"),
                    QMessageBox::Ok, QMessageBox::Critical,
                    QStringLiteral("ショートカットキー確認 : ") + text);
        return;
    case KeyCheck::Duplicate: {
        // A negative r.index means the key belongs to the editor's own key handling rather than a
        // listed command. Otherwise the holder is shown as its category and command caption.
        QString holder = QStringLiteral("エディタのキー操作");
        if (r.index >= 0)
            holder = ComboBoxSCKeyCategory->itemText(int(r.category)) + QStringLiteral(" - ") +
                     listCaption(QString::fromUtf8(commands(r.category)[r.index].caption));
        showMessage(this,
                    text + QStringLiteral(": このキーは既に使用されています。\n(") + holder +
                        QStringLiteral(")"),
                    QMessageBox::Ok, QMessageBox::Critical,
                    QStringLiteral("ショートカットキー重複確認 : ") + text);
        // The field no longer shows a key that was not registered.
        LabeledEditShortCut->clear();
        return;
    }
    case KeyCheck::Ok:
        break;
    }
    refreshKeyList();
}

void TForm6ZunOption::ButtonDeleteKeyClick()
{
    // Deleting needs both a chosen command and a key showing in the field.
    if (!m_model || KeyIndex < 0 || LabeledEditShortCut->text().isEmpty())
        return;
    m_model->clearKey(MenuCategory(KeyCategory), KeyIndex);
    LabeledEditShortCut->clear();
    refreshKeyList();
}

// ---- user texts -------------------------------------------------------------------

void TForm6ZunOption::ValueListUserTextClick(int row)
{
    // Only rows 0 to 9 are used. The memo shows the full text with LF line ends.
    if (row < 0 || row >= 10 || !m_model)
        return;
    UserTextRow = row;
    MemoUserTextContents->setPlainText(toMemoText(m_model->userTexts.value(row)));
}

void TForm6ZunOption::ButtonSetTextClick()
{
    if (!m_model || UserTextRow < 0)
        return;
    const QString text = MemoUserTextContents->toPlainText();
    // The user-text file ends each text at ";": one inside would cut it short.
    if (text.contains(QLatin1Char(';'))) {
        showMessage(this, QStringLiteral("定型文に「;」は使えません。"), QMessageBox::Ok,
                    QMessageBox::Warning,
                    QStringLiteral("定型文確認 : ") + QString::number(UserTextRow));
        return;
    }
    // The model gets the CRLF form, while column 1 gets only the first line, matching FormShow.
    m_model->userTexts[UserTextRow] = fromMemoText(text);
    ValueListUserText->item(UserTextRow, 0)->setText(QString::number(UserTextRow));
    ValueListUserText->item(UserTextRow, 1)->setText(text.section(QLatin1Char('\n'), 0, 0));
}

// ---- keys -------------------------------------------------------------------------

bool TForm6ZunOption::eventFilter(QObject* watched, QEvent* event)
{
    // The shortcut field handles its own keys; other events on it take their normal course.
    if (watched == LabeledEditShortCut) {
        // The field takes every key, also those the dialog or the menus would act on.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Escape alone, with the keypad modifier allowed, still cancels the dialog, because
            // the field otherwise swallows every key. Escape with Ctrl or Shift is recorded as a
            // key instead.
            if (k->key() == Qt::Key_Escape && !(k->modifiers() & ~Qt::KeypadModifier)) {
                ButtonOptCancelClick();
                return true;
            }
            // keyFieldText receives the field's current text along with the new key and modifiers.
            LabeledEditShortCut->setText(
                keyFieldText(k->key(), k->modifiers(), LabeledEditShortCut->text()));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Space in the colour grid edits the current cell the way a double-click does.
        if (watched == StringGridColorGroup && k->key() == Qt::Key_Space) {
            StringGridColorGroupDblClick(StringGridColorGroup->currentRow(),
                                         StringGridColorGroup->currentColumn());
            return true;
        }
        // Only filtered objects reach this point, so this covers the group keyword memos: Enter
        // there confirms the dialog instead of adding a line. The user-text memo has no filter and
        // keeps Enter.
        if (qobject_cast<QPlainTextEdit*>(watched) &&
            (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ButtonOptOKClick();
            return true;
        }
    }
    // Every other event is passed to QDialog.
    return QDialog::eventFilter(watched, event);
}
