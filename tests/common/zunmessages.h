#pragma once
// Message boxes answered by a test instead of the user (Zun::setMessageHook).
#include "tools/ui/zunMessage.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace ZunTest {

// How a box is answered: one button for the box as it was asked.
using MessageAnswer = std::function<QMessageBox::StandardButton(const Zun::MessageRequest&)>;

inline MessageAnswer always(QMessageBox::StandardButton button)
{
    return [button](const Zun::MessageRequest&) { return button; };
}

// The first of `preferred` that the box offers, `otherwise` when it offers none of them
// (a real box can only answer with a button it shows).
inline MessageAnswer firstOffered(std::initializer_list<QMessageBox::StandardButton> preferred,
                                  QMessageBox::StandardButton otherwise)
{
    return [order = QList<QMessageBox::StandardButton>(preferred),
            otherwise](const Zun::MessageRequest& m) {
        for (QMessageBox::StandardButton b : order) {
            if (m.buttons & b)
                return b;
        }
        return otherwise;
    };
}

// While it lives, every message box is recorded in `asked` and `log`, and answered with
// the next of `answers` or, once those are used up, by `otherwise`. Instances nest like
// scopes: only the newest answers, and its end gives the boxes back to the one before it
// (or to the user after the last), so a test that answers one step differently cannot
// leave its hook behind for the next test.
class MessageBoxes {
public:
    enum class Log {
        Text,           // a line of `log` is the box's text
        CaptionAndText, // "caption|text"
    };

    explicit MessageBoxes(MessageAnswer answer = always(QMessageBox::Ok), Log log = Log::Text)
        : otherwise(answer), m_answer(std::move(answer)), m_log(log), m_outer(newest())
    {
        newest() = this;
        install();
    }
    explicit MessageBoxes(Log log) : MessageBoxes(always(QMessageBox::Ok), log) {}
    ~MessageBoxes()
    {
        // Members and locals end in the reverse order of their start, so the newest ends
        // first; anything else would hand the boxes to an instance that is gone.
        Q_ASSERT(newest() == this);
        newest() = m_outer;
        if (m_outer)
            m_outer->install();
        else
            Zun::setMessageHook({});
    }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    QList<Zun::MessageRequest> asked;
    QStringList log;
    QList<QMessageBox::StandardButton> answers; // taken from the front, one a box
    MessageAnswer otherwise;

    // A fresh start for the next test: nothing shown, no answers left, and `otherwise` as
    // it was built.
    void clear()
    {
        asked.clear();
        log.clear();
        answers.clear();
        otherwise = m_answer;
    }

private:
    static MessageBoxes*& newest()
    {
        static MessageBoxes* instance = nullptr;
        return instance;
    }
    void install()
    {
        Zun::setMessageHook([this](const Zun::MessageRequest& m) { return respond(m); });
    }
    QMessageBox::StandardButton respond(const Zun::MessageRequest& m)
    {
        asked << m;
        log << (m_log == Log::Text ? m.text : m.caption + QLatin1Char('|') + m.text);
        if (!answers.isEmpty())
            return answers.takeFirst();
        // A copy: an answer that opens another box may replace `otherwise` meanwhile.
        const MessageAnswer answer = otherwise;
        return answer(m);
    }

    MessageAnswer m_answer;
    Log m_log;
    MessageBoxes* m_outer;
};

} // namespace ZunTest
