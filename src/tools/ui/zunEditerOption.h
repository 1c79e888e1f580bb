/*
 * Declares the options dialog, which takes ownership of an OptionsModel through FormShow and gives
 * others a non-owning view of it through model(). Every control is a public raw pointer, grouped
 * by page, so callers and tests can reach widgets directly. Handlers named after controls sit next
 * to private builders, a load/store pair for the plain settings and refresh helpers for the colour
 * grid, the language-group panels and the key list. Chooser hooks are static, so one override
 * reaches every instance.
 */
#pragma once
// The editor-option dialog: seven pages over an OptionsModel. The window hands it a fresh
// model before every showing (FormShow) and, after OK, commits that model; the dialog
// itself writes nothing.
#include "tools/core/optionsmodel.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <memory>
#include <optional>

// Forward declarations are enough because the members below only hold pointers to these widgets;
// their headers stay out of every file that includes this one.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

class TForm6ZunOption : public QDialog {
    Q_OBJECT
public:
    explicit TForm6ZunOption(QWidget* parent = nullptr);
    ~TForm6ZunOption() override;

    // The colour and font choosers; tests answer them instead of a user.
    using ColourChooser =
        std::function<std::optional<QColor>(const QColor& initial, const QString& title)>;
    using FontChooser = std::function<std::optional<QFont>(const QFont& initial)>;
    // The hook is stored statically and shared by all dialogs; an empty optional returned from it
    // carries no colour.
    static void setColourChooser(ColourChooser chooser);
    static void setFontChooser(FontChooser chooser);

    // Loads every control from `model`; activeExtension (".cpp", may be empty) picks the
    // language group and colour set shown first. cfgFile is the program's own main
    // configuration file (reading another file needs it to exist).
    void FormShow(std::unique_ptr<Zun::OptionsModel> model, const QString& activeExtension,
                  const QString& cfgFile);
    // Returns a non-owning pointer that stays null until the first FormShow hands over a model.
    Zun::OptionsModel* model() const { return m_model.get(); }

    // Radio and check groups are group boxes holding their items in order.
    static int radioIndex(const QGroupBox* group);
    // Radio groups use an index, check groups an item number; both count the group box's items in
    // order, from zero.
    static void setRadioIndex(QGroupBox* group, int index);
    static bool checkItem(const QGroupBox* group, int item);
    static void setCheckItem(QGroupBox* group, int item, bool on);

    // These are ordinary public members rather than declared slots, so they can be called directly
    // or connected by member-function pointer.
    void ButtonOptOKClick();
    void ButtonOptCancelClick();
    void ButtonOptReadClick();
    void PageControlZunOptionChange(int index);
    void ComboBoxColorGroupChange(int index);
    void StringGridColorGroupDblClick(int row, int column);
    void ComboBoxExtSelectChange(int index);
    void ButtonAddNewExtGroupClick();
    void ButtonChgExtGroupNameClick();
    void ButtonDeleteExtGroupClick();
    void ComboBoxSCKeyCategoryChange(int index);
    void ListBoxSCKeyActionClick(int row);
    void ButtonRegistKeyClick();
    void ButtonDeleteKeyClick();
    void ValueListUserTextClick(int row);
    void ButtonSetTextClick();

    // Each widget pointer starts as nullptr, so code that can run before the pages exist must not
    // dereference them.
    QTabWidget* PageControlZunOption = nullptr;
    QPushButton* ButtonOptOK = nullptr;
    QPushButton* ButtonOptCancel = nullptr;
    QPushButton* ButtonOptRead = nullptr;

    // 全般
    QGroupBox* RadioGroupGenDuplicate = nullptr;
    QGroupBox* RadioGroupGenLastFile = nullptr;
    QGroupBox* RadioGroupGenLastProject = nullptr;
    QLineEdit* LabeledEditGenFontNameEditor = nullptr;
    QSpinBox* SpinEditGenFontSizeEditor = nullptr;
    QLineEdit* LabeledEditGenFontNameSearch = nullptr;
    QSpinBox* SpinEditGenFontSizeSearch = nullptr;
    QLineEdit* LabeledEditGenFontNameClipbrd = nullptr;
    QSpinBox* SpinEditGenFontSizeClipbrd = nullptr;
    QLineEdit* LabeledEditGenFontNameProject = nullptr;
    QSpinBox* SpinEditGenFontSizeProject = nullptr;
    QPushButton* ButtonGenFontEditor = nullptr;
    QPushButton* ButtonGenFontSearch = nullptr;
    QPushButton* ButtonGenFontClipbrd = nullptr;
    QPushButton* ButtonGenFontProject = nullptr;
    QSpinBox* SpinEditMaxCursolTrace = nullptr;

    // 編集
    QGroupBox* CheckGroupEditSpecialChar = nullptr;
    QGroupBox* CheckGroupEditIndentType = nullptr;
    QGroupBox* RadioGroupEditTabWidth = nullptr;
    QGroupBox* CheckGroupEditSmartKey = nullptr;
    QGroupBox* RadioGroupEditCursolEOL = nullptr;
    QGroupBox* RadioGroupEditTabUse = nullptr;
    QGroupBox* RadioGroupEditInputCandidate = nullptr;
    QGroupBox* RadioGroupEditInputApplyWeek = nullptr;
    QGroupBox* RadioGroupEditInputWeekLanguage = nullptr;

    // ﾚｲｱｳﾄ
    QGroupBox* RadioGroupLayoutTabPosEdit = nullptr;
    QGroupBox* RadioGroupLayoutTabPosOutput = nullptr;
    QGroupBox* RadioGroupLayoutTabPosProject = nullptr;
    QGroupBox* RadioGroupLayoutUseRuler = nullptr;
    QGroupBox* RadioGroupLayoutPosProject = nullptr;
    QGroupBox* RadioGroupLayoutPosOutput = nullptr;
    QGroupBox* RadioGroupLayoutRightEdge = nullptr;

    // 表示色
    QComboBox* ComboBoxColorGroup = nullptr;
    QTableWidget* StringGridColorGroup = nullptr;
    QCheckBox* CheckBoxColorGroupPrj = nullptr;
    QPushButton* ColorBoxColorGroupPrjBack = nullptr;
    QPushButton* ColorBoxColorGroupPrjFont = nullptr;
    QPushButton* ColorBoxColorGroupPrjLine = nullptr;
    QCheckBox* CheckBoxColorGroupOut = nullptr;
    QPushButton* ColorBoxColorGroupOutBack = nullptr;
    QPushButton* ColorBoxColorGroupOutFont = nullptr;
    QComboBox* ComboBoxBookMark = nullptr;

    // 拡張子
    QComboBox* ComboBoxExtSelect = nullptr;
    QLineEdit* LabeledEditExtGroup = nullptr;
    QPushButton* ButtonAddNewExtGroup = nullptr;
    QPushButton* ButtonChgExtGroupName = nullptr;
    QPushButton* ButtonDeleteExtGroup = nullptr;
    QStackedWidget* PanelExtGroups = nullptr;

    // ｷｰｶｽﾀﾏｲｽﾞ
    QComboBox* ComboBoxSCKeyCategory = nullptr;
    QListWidget* ListBoxSCKeyAction = nullptr;
    QLineEdit* LabeledEditShortCut = nullptr;
    QPushButton* ButtonRegistKey = nullptr;
    QPushButton* ButtonDeleteKey = nullptr;

    // 定型文
    QTableWidget* ValueListUserText = nullptr;
    QPlainTextEdit* MemoUserTextContents = nullptr;
    QPushButton* ButtonSetText = nullptr;

    // KeyIndex and UserTextRow start at -1, a value no list or table row can take; KeyCategory
    // starts at the first category, 0.
    int KeyCategory = 0;
    int KeyIndex = -1;
    int UserTextRow = -1;

    // The four fields of one language group's panel.
    struct GroupPanel {
        // The panel and its four fields are raw pointers to widgets, so a GroupPanel copy refers
        // to the same widgets as the original.
        QWidget* panel = nullptr;
        QPlainTextEdit* sysKeywords = nullptr;
        QPlainTextEdit* userKeywords = nullptr;
        QLineEdit* fileExts = nullptr;
        QComboBox* colourChoice = nullptr;
    };
    // The returned reference is to the live list, so it reflects any later rebuild rather than a
    // snapshot.
    const QList<GroupPanel>& groupPanels() const { return m_panels; }

protected:
    // Overrides QObject::eventFilter; by Qt's contract, returning true stops the event before it
    // reaches the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneralPage();
    void buildEditPage();
    void buildLayoutPage();
    void buildColourPage();
    void buildGroupPage();
    void buildKeyPage();
    void buildUserTextPage();
    void loadSettingControls();
    void storeSettingControls();
    void rebuildGroupPanels();
    // Takes one OptionGroup from the model and returns the GroupPanel struct by value.
    GroupPanel makeGroupPanel(const Zun::OptionGroup& group);
    void storeGroupPanels();
    void refreshColourSetList();
    void refreshColourGrid();
    void refreshKeyList();
    void setGroupEditingLocked(bool cancelToo);
    bool reportGroupCheck(Zun::GroupNameCheck check, const QString& name);
    void chooseFont(QLineEdit* name, QSpinBox* size);
    void chooseColour(QPushButton* box, const QString& title);
    void paintBookmarkCombo();
    QGroupBox* radioGroup(const char* name, const QString& title, const QStringList& items,
                          bool horizontal = false);
    QGroupBox* checkGroup(const char* name, const QString& title, const QStringList& items);
    QPushButton* colourBox(const char* name, const QString& text);

    // Sole owner of the model received from FormShow; the model lives only as long as this pointer
    // holds it.
    std::unique_ptr<Zun::OptionsModel> m_model;
    // One GroupPanel per language group; groupPanels() exposes this list read-only.
    QList<GroupPanel> m_panels;
    QString m_activeExtension;
    QString m_cfgFile;
};
