#pragma once
// Files for tests: writing and reading fixtures, and a full disk that even root meets.
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/resource.h>

namespace ZunTest {

// An installation's folders under root: bin/ (the program's folder), cfg/, and ext/ with
// the stock group files.
inline void makeStockInstallation(const QString& root)
{
    const QDir dir(root);
    for (const char* sub : {"bin", "cfg", "ext"})
        dir.mkpath(QLatin1String(sub));
    const QDir ext(QStringLiteral(ZUN_SOURCE_DIR "/resources/ext"));
    for (const QString& f : ext.entryList({QStringLiteral("*.zkw")}))
        QFile::copy(ext.filePath(f), dir.filePath(QStringLiteral("ext/") + f));
}

// A file's bytes, or "<unreadable>" when it cannot be read (so that a missing file never
// passes for an empty one).
inline QByteArray fileContents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes a fixture file whole, its folder made first; fails the test when it cannot.
inline void putFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lines only in `before` as "-line", then lines only in `after` as "+line" (each counted):
// what a change did to a file, independent of where the lines stand.
inline QStringList changedLines(QStringList before, const QStringList& after)
{
    QStringList added;
    for (const QString& l : after) {
        const qsizetype i = before.indexOf(l);
        if (i >= 0)
            before.removeAt(i);
        else
            added << QLatin1Char('+') + l;
    }
    QStringList out;
    for (const QString& l : std::as_const(before))
        out << QLatin1Char('-') + l;
    return out + added;
}

// Makes writes beyond `limit` bytes fail with EFBIG, even for root: a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The names in a folder, hidden ones too, sorted.
inline QStringList folderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace ZunTest
