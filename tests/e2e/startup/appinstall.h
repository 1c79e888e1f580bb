/*
 * Lays out a throw-away tree in a QTemporaryDir and copies the built binary and the ext files into
 * its app/ part. Everything the program writes for a user goes inside the same tree. Each start()
 * launches the copied binary with isolatedEnvironment, and the installation keeps the QProcess so
 * the destructor can kill it before the tree is removed. Tests read and change the instance
 * registry as an INI file through QSettings. They call waitRegistered to learn when a started
 * process has become the registered instance.
 */
#pragma once
// A temporary copy of the built installation with its own home, XDG folders and runtime
// folder, and the program started in it as separate processes.
#include "zuntest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>

namespace ZunTest {

// The environment of a program started under `root`: its own home, XDG folders and runtime
// folder, no display.
inline QProcessEnvironment isolatedEnvironment(const QDir& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.filePath("home"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    // The offscreen platform lets the GUI program start without any display server.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Owns both the temporary tree and every process started in it; destruction ends the processes
// first, because members are destroyed only after the destructor body.
class AppInstallation {
public:
    AppInstallation()
    {
        const QDir app(QStringLiteral(ZUN_APP_DIR));
        QDir root(m_dir.path());
        for (const char* sub :
             {"app/bin", "app/cfg", "app/ext", "app/prj", "home", "config", "data", "run"})
            root.mkpath(sub);
        // Only the binary and ext are copied; cfg and prj stay empty, so a first start has to
        // create its default settings there.
        QFile::copy(app.filePath("bin/zunforo"), path("app/bin/zunforo"));
        QFile::setPermissions(path("app/bin/zunforo"), QFile::ReadOwner | QFile::ExeOwner);
        for (const QString& f : QDir(app.filePath("ext")).entryList(QDir::Files))
            QFile::copy(app.filePath("ext/" + f), path("app/ext/" + f));
        // The XDG base directory rules want the runtime folder private to its owner, so it is set
        // to owner read, write and execute only.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~AppInstallation()
    {
        // Each process gets up to 3 s to die after kill, so none still runs when the temporary
        // folder is deleted.
        for (QProcess* p : std::as_const(m_processes)) {
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
    }
    // A copy would share the process pointers and delete them twice.
    AppInstallation(const AppInstallation&) = delete;
    AppInstallation& operator=(const AppInstallation&) = delete;

    QString path(const QString& rel) const { return m_dir.filePath(rel); }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        // A missing or unreadable file also gives an empty array, so it cannot be told apart from
        // an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool write(const QString& rel, const QByteArray& bytes) const
    {
        // Parent folders are created first, so names such as "app/cfg/zunforo.zcf" work in a fresh
        // tree.
        QDir().mkpath(QFileInfo(path(rel)).absolutePath());
        QFile f(path(rel));
        // True only when the open succeeded and every byte was written.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    // Relative file names in args resolve against workDir, which defaults to the isolated home.
    QProcess* start(const QStringList& args, const QString& workDir = QString())
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(isolatedEnvironment(QDir(m_dir.path())));
        p->setWorkingDirectory(workDir.isEmpty() ? path("home") : workDir);
        // The program's stderr appears in the test log; stdout stays buffered in the QProcess.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path("app/bin/zunforo"), args);
        // The installation owns the process from here on; callers must not delete it.
        m_processes << p;
        return p;
    }

    QString registryPath() const { return path("config/zunforo/instance.ini"); }
    std::optional<qint64> registryInt(const QString& key) const
    {
        QSettings s(registryPath(), QSettings::IniFormat);
        bool ok = false;
        // A missing key yields an invalid QVariant, whose conversion clears ok, so the result is
        // nullopt rather than 0.
        const qint64 v = s.value("ZunforoEE/" + key).toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    void setRegistryValue(const QString& key, const QVariant& value) const
    {
        QSettings s(registryPath(), QSettings::IniFormat);
        s.setValue("ZunforoEE/" + key, value);
    }

    // Polls every 50 ms. It is true once "appid" holds this pid, false as soon as the process has
    // exited, and false when timeoutMs passes.
    bool waitRegistered(QProcess* p, int timeoutMs = 20000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // A nullopt registry value never equals the pid, so an empty registry just keeps
            // waiting.
            if (registryInt("appid") == p->processId())
                return true;
            if (p->state() == QProcess::NotRunning)
                return false;
            QTest::qWait(50);
        }
        return false;
    }

    // Value of "fileN=" in the "[lastfile]" section of the main configuration.
    QString lastFileLine(int n) const
    {
        const QString text = QString::fromUtf8(read("app/cfg/zunforo.zcf"));
        const qsizetype section = text.indexOf("[lastfile]");
        if (section < 0)
            return QString();
        const QString key = QStringLiteral("file%1=").arg(n);
        const qsizetype k = text.indexOf(key, section);
        if (k < 0)
            return QString();
        // The value runs from just after the key up to the next ';'. For "file1=/h/a.txt[1,1,1];"
        // the result is "/h/a.txt[1,1,1]".
        return text.mid(k + key.size(), text.indexOf(';', k) - k - key.size());
    }

private:
    QTemporaryDir m_dir;
    QList<QProcess*> m_processes;
};

} // namespace ZunTest
