// Project figures for a large tree: adding a directory of 50 000 files in 5 000 folders
// (with the progress callback a window would use), saving that project and loading it
// again. The corpus is made in a temporary folder, or in the folder given on the command
// line. Prints "BENCH project_add_dir_50k <s> s", "BENCH project_save_50k <s> s" and
// "BENCH project_load_50k <s> s".
#include "projects/core/projectmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int TopFolders = 50;
constexpr int SubFolders = 99; // per top folder: 50 + 50 * 99 = 5 000 folders
constexpr int FilesPerFolder = 10;

bool makeCorpus(const QString& root)
{
    QByteArray body(200, 'x');
    int files = 0;
    const auto fill = [&](const QString& dir) {
        for (int f = 0; f < FilesPerFolder; ++f) {
            QFile file(dir + QStringLiteral("/file%1.c").arg(f));
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
                return false;
            ++files;
        }
        return true;
    };
    for (int t = 0; t < TopFolders; ++t) {
        const QString top = root + QStringLiteral("/module%1").arg(t);
        if (!QDir().mkpath(top) || !fill(top))
            return false;
        for (int s = 0; s < SubFolders; ++s) {
            const QString sub = top + QStringLiteral("/part%1").arg(s);
            if (!QDir().mkpath(sub) || !fill(sub))
                return false;
        }
    }
    return files == 50000;
}

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString corpus = work + QStringLiteral("/corpus");
    if (!QFileInfo::exists(corpus) && !makeCorpus(corpus)) {
        std::fprintf(stderr, "projectbench: could not make the corpus in %s\n", qPrintable(corpus));
        return 1;
    }

    Zun::ProjectModel model;
    int progressCalls = 0;
    QElapsedTimer t;
    t.start();
    model.addDirectory(model.root(), corpus, true, [&progressCalls](int, const QString&) {
        ++progressCalls;
        return true;
    });
    const double add = seconds(t);
    if (model.nodeCount() != 2 + 1 + 5000 + 50000) {
        std::fprintf(stderr, "projectbench: %d nodes instead of %d\n", model.nodeCount(), 55003);
        return 1;
    }

    const QString file = work + QStringLiteral("/large.zpr");
    t.restart();
    const Zun::ProjectResult saved = model.saveToFile(file);
    const double save = seconds(t);
    if (!saved.ok) {
        std::fprintf(stderr, "projectbench: %s\n", qPrintable(saved.message));
        return 1;
    }

    t.restart();
    const auto loaded = Zun::ProjectModel::load(file);
    const double load = seconds(t);
    if (!loaded.model || loaded.model->nodeCount() != model.nodeCount()) {
        std::fprintf(stderr, "projectbench: %s\n", qPrintable(loaded.result.message));
        return 1;
    }

    std::printf("BENCH project_add_dir_50k %.3f s\n", add);
    std::printf("BENCH project_save_50k %.3f s\n", save);
    std::printf("BENCH project_load_50k %.3f s\n", load);
    std::fflush(stdout);
    std::fprintf(stderr, "# %d progress calls, project file %lld bytes\n", progressCalls,
                 qlonglong(QFileInfo(file).size()));
    return 0;
}
