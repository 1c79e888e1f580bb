/*
 * Loads each settings file at start and writes them back at save, with every write done by the
 * caller's CfgFileWriter. loadCfgFile decides one file's lines: the defaults for a missing file,
 * which it also writes; the read lines for a clean file; or, for a damaged file, what read cleanly
 * completed from the defaults, after its bytes are copied aside. loadCfgFiles runs this for each
 * file in order. saveCfgFiles later skips the names that loadCfgFiles reported as not writable.
 */
#include "config/core/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Zun {

QString damagedCopyPath(const QString& path, const QByteArray& bytes)
{
    // Tries path.damaged, then path.damaged2, path.damaged3 and so on; the loop ends only at a
    // free name or at one already holding exactly these bytes.
    for (int n = 1;; ++n) {
        const QString candidate =
            path + QStringLiteral(".damaged") + (n > 1 ? QString::number(n) : QString());
        QFile f(candidate);
        if (!f.exists())
            return candidate;
        // A damage seen at an earlier start that was not repaired: one copy is enough.
        if (f.size() == bytes.size() && f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
            return candidate;
    }
}

CfgFileLoad loadCfgFile(const QString& path, const QStringList* defaults,
                        const CfgFileWriter& write)
{
    CfgFileLoad r;
    QFile f(path);
    // A missing file is created from its defaults; if that write fails, r.error holds the reason
    // but writable stays true, so a later save tries again.
    if (!f.exists()) {
        if (!defaults)
            return r;
        r.lines = *defaults;
        r.created = true;
        r.error = write(path, cfgBytesFromLines(r.lines));
        return r;
    }
    // An existing file that cannot be opened is never written this run: its bytes were not seen,
    // so writing over them could lose them.
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        r.writable = false;
        if (defaults)
            r.lines = *defaults;
        return r;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    r.read = readCfgBytes(bytes);
    // For a file without defaults, empty content is normal, not damage.
    if (r.read.problem == CfgReadProblem::Empty && !defaults)
        r.read.problem = CfgReadProblem::None;
    if (!r.damaged()) {
        r.lines = r.read.lines;
        return r;
    }
    r.lines = defaults ? completeCfgLines(r.read.lines, *defaults) : r.read.lines;
    // An empty damaged file has no bytes worth keeping, so no copy is made and the file stays
    // writable.
    if (bytes.isEmpty())
        return r;
    const QString copy = damagedCopyPath(path, bytes);
    // damagedCopyPath returns an existing path only when that file already holds these bytes, so
    // the earlier copy is reused.
    if (QFileInfo::exists(copy)) {
        r.keptCopy = copy;
        return r;
    }
    const QString error = write(copy, bytes);
    if (error.isEmpty()) {
        r.keptCopy = copy;
    } else {
        // Without a kept copy, the damaged file's bytes exist only in it, so it is marked as not
        // to be written.
        r.writable = false;
        r.error = error;
    }
    return r;
}

QString cfgLoadReport(const QString& path, const CfgFileLoad& load)
{
    const QString file = QStringLiteral("ファイル : ") + QDir::toNativeSeparators(path);
    if (!load.damaged()) {
        if (load.error.isEmpty())
            return QString();
        return file + QLatin1Char('\n') +
               (load.writable
                    ? QStringLiteral("既定の内容を書き込めませんでした。")
                    : QStringLiteral("読み込めませんでした。この実行の間は書き込みません。")) +
               QLatin1Char('\n') + load.error;
    }
    QString text = file + QLatin1Char('\n') + cfgReadProblemText(load.read) + QLatin1Char('\n');
    // When no copy was kept and the file is writable, the file was empty, and the defaults replace
    // it.
    if (!load.keptCopy.isEmpty())
        text += QStringLiteral("元の内容は %1 に残しました。")
                    .arg(QDir::toNativeSeparators(load.keptCopy));
    else if (!load.writable)
        text += QStringLiteral("元の内容を残せなかったため、この実行の間は書き込みません。\n") +
                load.error;
    else
        text += QStringLiteral("既定の内容で作り直します。");
    return text;
}

CfgFilesLoad loadCfgFiles(const QString& cfgDir, const QList<CfgFileDefaults>& files,
                          const CfgFileWriter& write)
{
    CfgFilesLoad r;
    for (const CfgFileDefaults& file : files) {
        const QString path = cfgDir + QLatin1String(file.name);
        CfgFileLoad load = loadCfgFile(path, file.defaults, write);
        // Lines are appended even for a failed file, so r.lines stays parallel to files.
        r.lines << std::move(load.lines);
        if (!load.writable)
            r.notWritable << QLatin1String(file.name);
        const QString report = cfgLoadReport(path, load);
        if (report.isEmpty())
            continue;
        (load.damaged() ? r.damagedReports : r.failureReports) << report;
    }
    return r;
}

QStringList saveCfgFiles(const QString& cfgDir, const QList<CfgFileContent>& files,
                         const QStringList& skip, const CfgFileWriter& write)
{
    QStringList failures;
    for (const CfgFileContent& file : files) {
        if (skip.contains(QLatin1String(file.name)))
            continue;
        const QString error =
            write(cfgDir + QLatin1String(file.name), cfgBytesFromLines(*file.lines));
        if (!error.isEmpty())
            failures << error;
    }
    return failures;
}

} // namespace Zun
