#pragma once
// Loading one settings file so that a damaged one is never written over while its bytes
// exist nowhere else: they are kept beside it first, and the run goes on with what read
// cleanly, completed from the defaults.
#include "config/core/cfgstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Zun {

struct CfgFileLoad {
    QStringList lines;
    CfgRead read;         // problem None for a clean file (or a missing one)
    bool created = false; // the file was missing and its defaults were written
    QString keptCopy;     // a damaged file's bytes were copied here
    // False when the file must not be written during this run: it could not be read,
    // or it is damaged and its bytes could not be kept elsewhere.
    bool writable = true;
    QString error; // why it could not be read, written or kept
    bool damaged() const { return read.problem != CfgReadProblem::None; }
};

// Writes a whole file or leaves the old one as it was; returns why it failed, or an empty
// text. The program passes its one atomic file write: files are the documents room's, and
// the settings sit below it.
using CfgFileWriter = std::function<QString(const QString& path, const QByteArray& bytes)>;

// defaults: the file's default content, written when the file is missing and used to
// complete a damaged file; nullptr for a file that has none (the cursor trace), for
// which a missing or empty file is simply empty.
CfgFileLoad loadCfgFile(const QString& path, const QStringList* defaults,
                        const CfgFileWriter& write);

struct CfgFileDefaults {
    const char* name;            // in the configuration folder
    const QStringList* defaults; // as for loadCfgFile
};

// The settings files of one start, read or created in the given order.
struct CfgFilesLoad {
    QList<QStringList> lines;   // parallel to the files asked for
    QStringList notWritable;    // names of files that must not be written during this run
    QStringList damagedReports; // one cfgLoadReport per damaged file
    QStringList failureReports; // one per file that could not be read or created
};
CfgFilesLoad loadCfgFiles(const QString& cfgDir, const QList<CfgFileDefaults>& files,
                          const CfgFileWriter& write);

struct CfgFileContent {
    const char* name; // in the configuration folder
    const QStringList* lines;
};
// Writes every file whose name is not in `skip` (files left alone for the run: see
// CfgFilesLoad::notWritable) and returns why each write that failed failed.
QStringList saveCfgFiles(const QString& cfgDir, const QList<CfgFileContent>& files,
                         const QStringList& skip, const CfgFileWriter& write);

// The name a damaged file's bytes are kept under: path + ".damaged", or the first of
// ".damaged2", ".damaged3" … that is free or already holds the same bytes.
QString damagedCopyPath(const QString& path, const QByteArray& bytes);

// For the user: which file, what was wrong, where its bytes are (or why they are not
// kept); empty for a clean or newly created file without failure.
QString cfgLoadReport(const QString& path, const CfgFileLoad& load);

} // namespace Zun
