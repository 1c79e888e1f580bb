#pragma once
// A main window in a temporary installation (its own cfg/ and ext/), for benchmarks that
// drive the real window offscreen. Message boxes are answered Yes (or Ok) and logged.
#include "app/ui/zunMainForm.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace ZunBench {

// Before the application object: offscreen unless a platform is named, and the test
// locations of QStandardPaths, so a benchmark never touches a user's settings.
inline void prepareOffscreenRun()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

class BenchWindow {
public:
    // keepRecoveryFiles: unsaved pages get recovery files in the installation's folder.
    explicit BenchWindow(bool keepRecoveryFiles = false)
    {
        QDir root(m_dir.path());
        for (const char* sub : {"bin", "cfg", "ext"})
            root.mkpath(sub);
        const QDir ext(QStringLiteral(ZUN_SOURCE_DIR "/resources/ext"));
        for (const QString& f : ext.entryList({"*.zkw"}))
            QFile::copy(ext.filePath(f), root.filePath("ext/" + f));
        Zun::setMessageHook([](const Zun::MessageRequest& m) {
            std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
            return m.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
        });
        TForm1Zunfor::Options options;
        options.programDir = root.filePath("bin");
        options.registerInstance = false;
        if (keepRecoveryFiles)
            options.recoveryDir = root.filePath("state/recovery");
        form = std::make_unique<TForm1Zunfor>(options);
        form->resize(1200, 800);
        form->show();
    }
    ~BenchWindow()
    {
        // Closing asks nothing more.
        Zun::setMessageHook([](const Zun::MessageRequest&) { return QMessageBox::No; });
        form.reset();
        Zun::setMessageHook({});
    }
    QString path(const QString& rel) const { return m_dir.filePath(rel); }

    std::unique_ptr<TForm1Zunfor> form;

private:
    QTemporaryDir m_dir;
};

} // namespace ZunBench
