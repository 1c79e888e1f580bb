// Program entry: a full instance, or a hand-over of the command line to the running one.
#include "app/ui/zunMainForm.h"
#include "config/core/settings.h"
#include "platform/appdirs.h"
#include "platform/handover.h"
#include "platform/instanceregistry.h"
#include "platform/namedlock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace {

// The parameters as the running instance must see them: a relative name means the
// folder this process was started in, not the running instance's.
QString handOverText(const QStringList& args)
{
    QString text;
    const QDir cwd = QDir::current();
    for (const QString& a : args)
        text += (a.isEmpty() ? a : cwd.absoluteFilePath(a)) + QStringLiteral("\r\n");
    return text;
}

int handOverToFirstInstance(const QStringList& files)
{
    Zun::InstanceRegistry::writeString(QStringLiteral("files"), handOverText(files));
    // The first instance may still be starting and not yet reachable: retry briefly.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const auto id = Zun::InstanceRegistry::readInt(QStringLiteral("appid"));
        if (id && Zun::sendHandOver(*id, Zun::kHandOverMessage, 30000))
            return 0;
        QThread::msleep(100);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZunforoEE"));
    const QStringList files = app.arguments().mid(1);
    const QString programDir = QApplication::applicationDirPath();

    const bool duplicates = Zun::readDuplicateAllowed(programDir);
    if (!duplicates && Zun::namedLockExists(QStringLiteral("ZunforoEEMutex")))
        return handOverToFirstInstance(files);

    Zun::InstanceRegistry::writeString(QStringLiteral("files"), handOverText(files));
    TForm1Zunfor::Options options;
    options.programDir = programDir;
    options.startFiles = files;
    TForm1Zunfor window(options);
    window.show();
    return app.exec();
}
