// Program entry: a full instance, or a hand-over of the command line to the running one.
#include "app/core/handedoverfiles.h"
#include "app/ui/zunMainForm.h"
#include "app/ui/zunTranslations.h"
#include "config/core/settings.h"
#include "platform/handover.h"
#include "platform/installlayout.h"
#include "platform/instanceregistry.h"
#include "platform/namedlock.h"
#include "recovery/core/recoverystore.h"
#include "tools/ui/zunMessage.h"
#include "tools/ui/zunProgramIcon.h"

#include "installdirs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace {

// True when the running instance took the names. The registry value "files" is written
// as every start writes it, but the names travel in the message itself: starts at the
// same moment would overwrite each other's value before it is read.
bool handOverToFirstInstance(const QStringList& names)
{
    Zun::InstanceRegistry::writeString(QStringLiteral("files"), Zun::handOverText(names));
    const Zun::HandOverRequest request{Zun::kHandOverMessage, names};
    // The first instance may still be starting and not yet reachable: retry for a while.
    // One that took the connection and did not answer hangs; asking again would not help.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const auto id = Zun::InstanceRegistry::readInt(QStringLiteral("appid"));
        bool reached = false;
        if (id && Zun::sendHandOver(*id, request, 5000, &reached))
            return true;
        if (reached)
            return false;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName(QStringLiteral("ZunforoEE"));
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZUN_APP_ID));
    // Also on the boxes that may come before the window.
    Zun::useProgramIcon();
    // A relative name means the folder this process was started in, also for a running
    // instance that was started elsewhere.
    const QStringList files =
        Zun::absoluteHandOverNames(app.arguments().mid(1), QDir::currentPath());
    // An installed program keeps the settings per user; the first start of each user fills
    // that folder from the installed defaults, before anything reads it.
    const Zun::InstallLayout layout = Zun::decideInstallLayout(QApplication::applicationDirPath());
    const Zun::SeedResult seeded = Zun::seedUserRoot(layout);

    const bool duplicates = Zun::readDuplicateAllowed(layout.settingsBaseDir);
    if (!duplicates && Zun::namedLockExists(QStringLiteral("ZunforoEEMutex"))) {
        if (handOverToFirstInstance(files))
            return 0;
        // Nobody took the files (the instance holding the start lock hangs): open them
        // here rather than drop them. This window registers itself, so later starts hand
        // over to it.
        qWarning("ZunforoEE: the running instance did not answer; opening the files here");
    }

    Zun::InstanceRegistry::writeString(QStringLiteral("files"), Zun::handOverText(files));
    Zun::installQtTranslations();
    // The window still starts: it falls back to the default settings and says so again
    // if it cannot write them.
    if (const QString failed = Zun::seedFailureMessage(layout, seeded); !failed.isEmpty())
        Zun::showMessage(nullptr, failed, QMessageBox::Ok, QMessageBox::Warning);
    TForm1Zunfor::Options options;
    options.programDir = layout.programDir;
    options.layout = layout;
    options.startFiles = files;
    options.recoveryDir = Zun::defaultRecoveryRoot();
    TForm1Zunfor window(options);
    window.show();
    return app.exec();
}
