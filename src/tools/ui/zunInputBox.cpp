/*
 * Builds two modal input dialogs: a one-line box and a find/replace pair of plain-text memos. It
 * also provides the Zun functions that show them. Each run function first asks its hook, kept in a
 * function-local static, and opens a dialog only while that hook is empty. The dialogs end with
 * done(1) for OK and done(2) for Cancel. The run functions read the texts only when exec returns
 * 1; any other result, including 0 from reject, becomes nullopt.
 */
#include "tools/ui/zunInputBox.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

TForm7ZunInput::TForm7ZunInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7ZunInput"));
    setWindowTitle(QStringLiteral("Zunforo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    LabelInput = new QLabel(this);
    LabeledEditInput = new QLineEdit(this);
    LabeledEditInput->setObjectName(QStringLiteral("LabeledEditInput"));
    Zun::allowAnyLength(LabeledEditInput);
    LabelInput->setBuddy(LabeledEditInput);
    ButtonInputOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonInputOk->setObjectName(QStringLiteral("ButtonInputOk"));
    ButtonInputOk->setDefault(true);
    ButtonInputCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonInputCancel->setObjectName(QStringLiteral("ButtonInputCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonInputOk);
    buttons->addWidget(ButtonInputCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelInput);
    layout->addWidget(LabeledEditInput);
    layout->addLayout(buttons);
    LabeledEditInput->setMinimumWidth(280);
    connect(ButtonInputOk, &QPushButton::clicked, this, &TForm7ZunInput::ButtonInputOkClick);
    connect(ButtonInputCancel, &QPushButton::clicked, this,
            &TForm7ZunInput::ButtonInputCancelClick);
    // Enter in the edit is OK through the default button; Esc is reject().
    connect(this, &QDialog::rejected, this, [this] { Result.clear(); });
}

void TForm7ZunInput::setPrompt(const QString& caption, const QString& prompt, const QString& text)
{
    setWindowTitle(caption);
    LabelInput->setText(prompt);
    LabeledEditInput->setText(text);
}

void TForm7ZunInput::placeAt(QPoint at)
{
    m_at = at;
    // The point is kept so that showEvent can clamp it again once the final size is known.
    moveOntoScreen();
}

void TForm7ZunInput::moveOntoScreen()
{
    if (!m_at)
        return;
    QPoint at = *m_at;
    // This uses the screen under the point, or the dialog's own screen when the point is on no
    // screen.
    if (QScreen* s = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : screen()) {
        const QRect area = s->availableGeometry();
        const QSize size = frameGeometry().size();
        // This clamps the frame into the available area. With an area 0 to 1919 wide and a
        // 300-pixel frame, x 1800 becomes 1620; a frame wider than the area stays at the left
        // edge.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - size.width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - size.height())));
    }
    move(at);
}

void TForm7ZunInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The size is final only now, with the fonts and the style applied.
    if (!event->spontaneous())
        moveOntoScreen();
    // On every showing the text gets focus and is fully selected, so typing replaces the proposed
    // text.
    LabeledEditInput->setFocus();
    LabeledEditInput->selectAll();
}

void TForm7ZunInput::ButtonInputOkClick()
{
    Result = LabeledEditInput->text();
    done(1);
}

void TForm7ZunInput::ButtonInputCancelClick()
{
    // done(2) is neither Accepted nor Rejected, so the rejected handler does not run; Result is
    // cleared here instead.
    Result.clear();
    done(2);
}

TForm10ZunInputMulti::TForm10ZunInputMulti(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form10ZunInputMulti"));
    // Each memo keeps TAB as text, takes focus only by a click, and sends its keys through this
    // dialog's eventFilter.
    const auto memo = [this](const char* name, const char* hint) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setTabChangesFocus(false);
        m->setFocusPolicy(Qt::ClickFocus); // skipped by the TAB order: TAB is text here
        m->setToolTip(QString::fromUtf8(hint));
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->installEventFilter(this);
        return m;
    };
    MemoFindString = memo("MemoFindString", "F6で置換文字列へ");
    MemoReplaceString = memo("MemoReplaceString", "F6で検索文字列へ");
    auto* findGroup = new QGroupBox(QStringLiteral("検索文字列"), this);
    (new QVBoxLayout(findGroup))->addWidget(MemoFindString);
    auto* replaceGroup = new QGroupBox(QStringLiteral("置換文字列"), this);
    (new QVBoxLayout(replaceGroup))->addWidget(MemoReplaceString);
    ButtonOK = new QPushButton(QStringLiteral("&Ok"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setAutoDefault(false);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAutoDefault(false);
    auto* memos = new QVBoxLayout;
    memos->addWidget(findGroup);
    memos->addWidget(replaceGroup);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(memos, 1);
    layout->addLayout(buttons);
    resize(520, 360);
    connect(ButtonOK, &QPushButton::clicked, this, &TForm10ZunInputMulti::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

// Filled once per showing: coming back from another application must not throw away
// what was typed meanwhile.
void TForm10ZunInputMulti::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Only the find memo is filled here, from FindText; the replace memo keeps whatever the caller
    // put in it.
    MemoFindString->setPlainText(FindText);
    MemoFindString->setFocus();
}

bool TForm10ZunInputMulti::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter accepts from either memo; plain Enter falls through and stays a line break.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            ButtonOKClick();
            return true;
        }
        if (key->key() == Qt::Key_F6) {
            (watched == MemoFindString ? MemoReplaceString : MemoFindString)->setFocus();
            return true;
        }
        // Esc is taken here and ends with 2, the same result as the Cancel button, so it does not
        // go through reject.
        if (key->key() == Qt::Key_Escape) {
            done(2);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm10ZunInputMulti::ButtonOKClick()
{
    // Both texts are copied out before done, because the run function reads them from these fields
    // after exec.
    FindText = MemoFindString->toPlainText();
    ReplaceText = MemoReplaceString->toPlainText();
    done(1);
}

namespace Zun {

namespace {
InputHook& hook()
{
    // An empty std::function means no hook; once one is set, every later runInputBox returns its
    // answer without a window.
    static InputHook h;
    return h;
}
MultiInputHook& multiHook()
{
    static MultiInputHook h;
    return h;
}
} // namespace

void allowAnyLength(QLineEdit* edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

void setInputHook(InputHook h)
{
    hook() = std::move(h);
}

std::optional<QString> runInputBox(QWidget* parent, const InputRequest& request)
{
    if (hook())
        return hook()(request);
    TForm7ZunInput box(parent);
    box.setPrompt(request.caption, request.prompt, request.text);
    if (request.position)
        box.placeAt(*request.position);
    if (box.exec() != 1)
        return std::nullopt;
    // OK with an empty edit returns an empty string, not nullopt.
    return box.Result;
}

void setMultiInputHook(MultiInputHook h)
{
    multiHook() = std::move(h);
}

std::optional<MultiInputResult> runMultiInputBox(QWidget* parent, const MultiInputRequest& request)
{
    if (multiHook())
        return multiHook()(request);
    TForm10ZunInputMulti box(parent);
    box.setWindowTitle(request.caption);
    // The find text goes through FindText because showEvent fills the find memo from it; the
    // replace text is set on its memo directly.
    box.FindText = request.findText;
    box.MemoReplaceString->setPlainText(request.replaceText);
    // Unlike the one-line box, this position is always applied and is not clamped onto the screen.
    box.move(request.position);
    if (box.exec() != 1)
        return std::nullopt;
    return MultiInputResult{box.FindText, box.ReplaceText};
}

} // namespace Zun
