/*
 * Loads one settings file into lines. A missing file is created from the defaults, and an
 * unreadable one falls back to them. When damaged() rejects the read, the lines are completed from
 * the defaults after the original bytes are kept beside the file by damagedCopyPath. cfgLoadReport
 * turns the CfgFileLoad result into a message, which is empty when there was neither damage nor
 * error.
 */
#include "app/core/settingsfiles.h"

#include "documents/core/atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Zun {

QString damagedCopyPath(const QString& path, const QByteArray& bytes)
{
    // Tries path.damaged, path.damaged2, path.damaged3 and so on. The loop ends at the first name
    // that is free or already holds exactly these bytes.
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

CfgFileLoad loadCfgFile(const QString& path, const QStringList* defaults)
{
    CfgFileLoad r;
    QFile f(path);
    if (!f.exists()) {
        if (!defaults)
            return r;
        r.lines = *defaults;
        r.created = true;
        const WriteResult w = writeFileAtomically(path, cfgBytesFromLines(r.lines));
        if (!w.ok)
            r.error = w.message;
        return r;
    }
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
    // Without defaults, an empty file carries no problem into the damaged() test.
    if (r.read.problem == CfgReadProblem::Empty && !defaults)
        r.read.problem = CfgReadProblem::None;
    if (!r.damaged()) {
        r.lines = r.read.lines;
        return r;
    }
    r.lines = defaults ? completeCfgLines(r.read.lines, *defaults) : r.read.lines;
    if (bytes.isEmpty())
        return r;
    const QString copy = damagedCopyPath(path, bytes);
    // An existing copy can only hold the same bytes, since damagedCopyPath returns an existing
    // name only on a match, so it is kept and not rewritten.
    if (QFileInfo::exists(copy)) {
        r.keptCopy = copy;
        return r;
    }
    const WriteResult w = writeFileAtomically(copy, bytes);
    if (w.ok) {
        r.keptCopy = copy;
    } else {
        // writable false is what makes cfgLoadReport choose its no-write text.
        r.writable = false;
        r.error = w.message;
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

} // namespace Zun
