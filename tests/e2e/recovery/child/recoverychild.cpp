// A window of the program that opens a file, types into it and says "READY <ms>" once the
// typing is in its recovery file (ms: from the last key), then runs until it is killed.
// Arguments: program folder, recovery folder, file, text to type. With "stream" for the
// text, it says "READY" once its recovery file exists and then pastes numbered lines at
// the end without a pause, so that a kill finds the writer in the middle of its work.
#include "../../../common/zunmessages.h"
#include "../../../common/zunpages.h"
#include "app/ui/zunMainForm.h"
#include "app/ui/zunMainFormRecovery.h"
#include "editor/ui/zunEditPage.h"
#include "recovery/core/recoverykeeper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QtTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const bool stream = args[4] == QStringLiteral("stream");
    // Nothing may wait for a hand that is not there.
    ZunTest::MessageBoxes boxes([](const Zun::MessageRequest& m) {
        std::fprintf(stderr, "recoverychild: unexpected message: %s\n", qPrintable(m.text));
        return ZunTest::firstOffered({QMessageBox::No}, QMessageBox::Ok)(m);
    });
    TForm1Zunfor::Options o;
    o.programDir = args[1];
    o.registerInstance = false;
    o.recoveryDir = args[2];
    TForm1Zunfor window(o);
    window.show();
    if (!window.procOpenFile(args[3]))
        return 3;
    window.procRefresh();
    TZunEdit* edit = ZunTest::focusedEdit(&window);
    edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTimer paste;
    int pasted = 0;
    if (stream) {
        QObject::connect(&paste, &QTimer::timeout, [&] {
            const QByteArray line =
                QByteArray::number(pasted++).rightJustified(6, '0') + QByteArray(20000, 'x') + "\n";
            edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
            edit->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, line.constData());
        });
        paste.start(5);
    } else {
        QTest::keyClicks(edit, args[4]);
    }
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    const QString file = window.recoveryKeeper()->fileOf(edit->docHandle());
    const QByteArray expected = edit->text().toUtf8();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stream ? !QFile::exists(file) : Zun::recoveredTextOf(file) != expected)
            return;
        std::printf("READY %lld\n", static_cast<long long>(sinceLastKey.elapsed()));
        std::fflush(stdout);
        poll.stop();
    });
    poll.start(20);
    return app.exec();
}
