#pragma once
// The find and replace dialog in its four modes: find, replace, find in files, replace in
// files. It keeps the last texts and options for the Search menu's find-next commands and
// asks the window to act through signals; it searches nothing itself.
#include <QDialog>
#include <QPoint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TForm4FindReplace : public QDialog {
    Q_OBJECT
public:
    enum Mode : int { Find = 0, Replace = 1, FindInFiles = 2, ReplaceInFiles = 3, Closed = 5 };

    explicit TForm4FindReplace(QWidget* parent = nullptr);

    void procSetupFind(const QString& word);
    void procSetupReplace(const QString& word);
    void procSetupFindInFiles(const QString& directory, const QString& word, bool project);
    void procSetupReplaceInFiles(const QString& directory, const QString& word);
    // Options, texts and histories from the controls (every action button runs it first).
    void procCollectOptions();

    QString FindWord, ReplaceWord, FilterText = QStringLiteral("*.*"), DirectoryText;
    bool OptWholeWord = false;
    bool OptMatchCase = false;
    bool OptRegExp = false;
    int ReplaceArea = 0; // 0 whole file, 1 from the caret on
    int DialogMode = Closed;
    bool ActionTaken = false;
    bool WholeProject = true;
    bool SingleFileFilter = false;
    bool ReplaceOne = false;
    bool FirstShow = true;
    int SavedLeft = 0, SavedTop = 0;

    QLabel* LabelFind = nullptr;
    QComboBox* ComboBoxFind = nullptr;
    QLabel* LabelReplace = nullptr;
    QComboBox* ComboBoxReplace = nullptr;
    QPushButton* ButtonFind = nullptr;
    QPushButton* ButtonBackFind = nullptr;
    QPushButton* ButtonReplace = nullptr;
    QPushButton* ButtonReplaceAll = nullptr;
    QPushButton* ButtonClose = nullptr;
    QGroupBox* GroupBoxOptions = nullptr;
    QCheckBox* CheckBoxMultiLine = nullptr;
    QCheckBox* CheckBoxFindWord = nullptr;
    QCheckBox* CheckBoxIgnoreCase = nullptr; // checked: case matters, whatever its name
    QCheckBox* CheckBoxRegExp = nullptr;
    QGroupBox* RadioGroupReplaceArea = nullptr;
    QRadioButton* RadioWholeFile = nullptr;
    QRadioButton* RadioFromCaret = nullptr;
    QWidget* InFilesPart = nullptr; // separator, project group, filter and directory
    QGroupBox* CheckGroupFindReplaceProject = nullptr;
    QCheckBox* CheckProjectTarget = nullptr; // "対象(&T)"
    QCheckBox* CheckProjectWhole = nullptr;  // "全体(&L)"
    QCheckBox* CheckProjectGroup = nullptr;  // "グループ(&G)"
    QComboBox* ComboBoxFindReplaceFilter = nullptr;
    QCheckBox* CheckBoxFindReplaceDirectory = nullptr;
    QComboBox* ComboBoxFileDirectory = nullptr;
    QPushButton* ButtonSetDirectory = nullptr;
    // Where the multi-line box opens: the dialog's left edge, just below it.
    QPoint MultiLineAnchor;

signals:
    // The window searches the current document (backward: towards its start).
    void findRequested(bool backward);
    // The window replaces one occurrence (then finds the next) or all of them.
    void replaceRequested(bool one);
    // The checks passed: the window starts a run in files over the project, the
    // directory or both (the project first); DialogMode tells find from replace.
    void inFilesRequested(bool project, bool directory);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup(const QString& caption, int mode, const QString& word);
    void ButtonFindClick();
    void ButtonBackFindClick();
    void ButtonReplaceClick(bool one);
    bool checkTexts(bool replacement);
    bool startInFiles();
    void CheckBoxMultiLineClick(bool checked);
    void CheckGroupFindReplaceProjectClick(QCheckBox* item, bool checked);
    void ButtonSetDirectoryClick();
    void ComboBoxFindReplaceFilterExit();
    void ButtonCloseClick();
};
