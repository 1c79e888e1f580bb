#pragma once
// The two small input dialogs: one line of text, and a find/replace pair of memos. Both
// are shown through functions that tests can answer instead of the user.
#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One line of text with OK and Cancel; Enter is OK, Esc is Cancel.
class TForm7ZunInput : public QDialog {
    Q_OBJECT
public:
    explicit TForm7ZunInput(QWidget* parent = nullptr);
    void setPrompt(const QString& caption, const QString& prompt, const QString& text = {});
    // Opens with its top-left at `at` (screen coordinates), moved back onto the screen
    // where it would stick out of it.
    void placeAt(QPoint at);
    QString Result;          // the text after OK; empty after Cancel
    bool BinaryMode = false; // the jump is an address of the hex editor

    QLineEdit* LabeledEditInput = nullptr;
    QLabel* LabelInput = nullptr;
    QPushButton* ButtonInputOk = nullptr;
    QPushButton* ButtonInputCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ButtonInputOkClick();
    void ButtonInputCancelClick();
    void moveOntoScreen();

    std::optional<QPoint> m_at;
};

// Multi-line find and replace texts: Ctrl+Enter is OK (Enter is a line break), Esc is
// Cancel, F6 moves between the two memos.
class TForm10ZunInputMulti : public QDialog {
    Q_OBJECT
public:
    explicit TForm10ZunInputMulti(QWidget* parent = nullptr);
    QString FindText;    // set before showing; the find memo after OK
    QString ReplaceText; // the replace memo after OK

    QPlainTextEdit* MemoFindString = nullptr;
    QPlainTextEdit* MemoReplaceString = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ButtonOKClick();
};

namespace Zun {

// Lets `edit` hold a text of any length. A line edit keeps only its first 32767 characters
// by default and drops the rest of a paste without a word; the commands that read these
// boxes (find, replace, insert at every line) take texts of any length.
void allowAnyLength(QLineEdit* edit);

struct InputRequest {
    QString caption;
    QString prompt;
    QString text; // proposed text
    // Where the box opens (its top-left on the screen); the system's place when unset.
    std::optional<QPoint> position = std::nullopt;
};
// Returns the text entered, or nullopt for Cancel; used instead of the dialog while set.
using InputHook = std::function<std::optional<QString>(const InputRequest&)>;
void setInputHook(InputHook hook);

// The one-line box, modal: the entered text after OK, nullopt after Cancel.
std::optional<QString> runInputBox(QWidget* parent, const InputRequest& request);

struct MultiInputRequest {
    QString caption;
    QString findText;
    QString replaceText;
    QPoint position; // the box's top-left on the screen
};
struct MultiInputResult {
    QString findText;
    QString replaceText;
};
using MultiInputHook = std::function<std::optional<MultiInputResult>(const MultiInputRequest&)>;
void setMultiInputHook(MultiInputHook hook);

// The find/replace memos, modal: both texts after OK, nullopt after Cancel.
std::optional<MultiInputResult> runMultiInputBox(QWidget* parent, const MultiInputRequest& request);

} // namespace Zun
