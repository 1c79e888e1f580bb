#pragma once
// Message boxes answered by a test instead of the user (Zun::setMessageHook); the test's
// cleanup removes the hook with Zun::setMessageHook({}).
#include "tools/ui/zunMessage.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace ZunTest {

// Every box is answered OK and logged as "caption|text".
inline void logMessages(QStringList& log)
{
    Zun::setMessageHook([&log](const Zun::MessageRequest& m) {
        log << m.caption + QLatin1Char('|') + m.text;
        return QMessageBox::Ok;
    });
}

// Every box is kept in `asked` and answered with the next of `answers`, then by
// `otherwise`.
inline void
answerMessages(QList<Zun::MessageRequest>& asked, QList<QMessageBox::StandardButton>& answers,
               std::function<QMessageBox::StandardButton(const Zun::MessageRequest&)> otherwise)
{
    Zun::setMessageHook([&asked, &answers, otherwise](const Zun::MessageRequest& m) {
        asked << m;
        return answers.isEmpty() ? otherwise(m) : answers.takeFirst();
    });
}

} // namespace ZunTest
