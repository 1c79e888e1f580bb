// Find in files over a generated source tree.
//   bench_findfiles corpus DIR MB   writes about MB megabytes of C-like sources below DIR
//   bench_findfiles run DIR WORD [regex]
//                                   one run over DIR; prints "seconds <s>" and "lines <n>"
//                                   (result lines only)
#include "search/core/infilesrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const char* const kWords[] = {"value", "buffer", "count", "index", "result", "offset", "length",
                              "node",  "item",   "state", "table", "entry",  "flags",  "data"};
const char* const kComments[] = {"// 値を計算して返す", "// バッファの長さを確かめる",
                                 "/* 次の項目へ進む */", "// TODO: 境界の扱いを見直す"};

QByteArray sourceFile(QRandomGenerator& rng, int targetBytes, bool rare)
{
    QByteArray out;
    out.reserve(targetBytes + 256);
    int line = 0;
    while (out.size() < targetBytes) {
        const char* a = kWords[rng.bounded(int(std::size(kWords)))];
        const char* b = kWords[rng.bounded(int(std::size(kWords)))];
        switch (rng.bounded(8)) {
        case 0:
            out += "    return ";
            out += a;
            out += ";\n";
            break;
        case 1:
            out += kComments[rng.bounded(int(std::size(kComments)))];
            out += '\n';
            break;
        case 2:
            out += QByteArray("static int compute_") + a + "(int " + b + ", char* buf)\n{\n";
            break;
        default:
            out += QByteArray("    ") + a + "_" + QByteArray::number(rng.bounded(1000)) +
                   " = compute(" + QByteArray::number(rng.bounded(100000)) + ", " + b + ");\n";
        }
        if (rare && ++line == 500)
            out += "    zunforo_rare_marker();\n";
    }
    return out;
}

int makeCorpus(const QString& dir, int megabytes)
{
    QRandomGenerator rng(20261213);
    const qint64 total = qint64(megabytes) << 20;
    constexpr int fileBytes = 48 * 1024;
    const int files = int(total / fileBytes);
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/mod%2/sub%3").arg(dir).arg(i / 200).arg(i % 10);
        QDir().mkpath(folder);
        QFile f(QStringLiteral("%1/file%2.c").arg(folder).arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(sourceFile(rng, fileBytes, i % 997 == 0));
    }
    std::printf("files %d\n", files);
    return 0;
}

int run(const QString& dir, const QString& word, bool regExp)
{
    Zun::InFilesParams p;
    p.mode = Zun::InFilesMode::FindInDirectory;
    p.directory = dir;
    p.filter = QStringLiteral("*.*");
    p.findWord = word;
    p.options.matchCase = true;
    p.options.regExp = regExp;
    p.locale = QStringLiteral("C.UTF-8");
    std::atomic_bool stop{false};
    qsizetype lines = 0;
    Zun::InFilesRun r(
        p, [&lines](const QStringList& batch) { lines += batch.size(); }, stop);
    QElapsedTimer t;
    t.start();
    const Zun::InFilesOutcome o = r.run();
    std::printf("seconds %.3f\nlines %lld\n", t.nsecsElapsed() / 1e9, qlonglong(o.totalHits));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("corpus"))
        return makeCorpus(args[2], args[3].toInt());
    if (args.size() >= 4 && args[1] == QLatin1String("run"))
        return run(args[2], args[3], args.size() > 4 && args[4] == QLatin1String("regex"));
    std::fprintf(stderr, "usage: bench_findfiles corpus DIR MB | run DIR WORD [regex]\n");
    return 2;
}
