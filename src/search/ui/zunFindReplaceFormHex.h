#pragma once
// The find and replace dialog of the byte editor. It keeps its texts, histories and the
// range for find-next and find-previous and asks the window to act through signals; it
// searches nothing itself. Texts are hex digits: blanks are dropped, anything that is
// not an even run of hex digits is refused here, before the window sees it.
#include <QByteArray>
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TForm9FindReplaceHex : public QDialog {
    Q_OBJECT
public:
    explicit TForm9FindReplaceHex(QWidget* parent = nullptr);

    void procSetupHexFind(const QString& word);
    void procSetupHexReplace(const QString& word);

    QString HexFindWord, HexReplaceWord;
    bool HexReplaceOne = false;
    bool HexSearchDone = false;
    bool FirstShow = true;
    int SavedLeft = 0, SavedTop = 0;
    // The range of this activation: true for the whole data, false from the caret on.
    bool WholeFile = true;
    // A dialog button starts a new sequence; find-next and find-previous continue it.
    bool NewSequence = true;

    // The bytes of the two texts (checked when a button accepted them).
    QByteArray findBytes() const;
    QByteArray replaceBytes() const;

    QLabel* LabelFind = nullptr;
    QComboBox* ComboBoxFind = nullptr;
    QLabel* LabelReplace = nullptr;
    QComboBox* ComboBoxReplace = nullptr;
    QPushButton* ButtonFind = nullptr;
    QPushButton* ButtonBackFind = nullptr;
    QPushButton* ButtonReplace = nullptr;
    QPushButton* ButtonReplaceAll = nullptr;
    QPushButton* ButtonClose = nullptr;
    QGroupBox* RadioGroupReplaceArea = nullptr;
    QRadioButton* RadioWholeFile = nullptr;
    QRadioButton* RadioFromCaret = nullptr;

signals:
    void findRequested(bool backward);
    // One replacement (then a find) or all of them.
    void replaceRequested(bool one);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool checkTexts(bool needReplace);
    void buildRecord();
    void addHistory(QComboBox* box, const QString& word);
    void onFind(bool backward);
    void onReplace(bool one);
};
