// The legacy-encoding guess alone, over the files of a folder that are not valid UTF-8
// (the ones find in files hands to it).
//   bench_guess time DIR [ROUNDS]   best time of ROUNDS passes over those files
//   bench_guess dump DIR            per file: the guess under two fallbacks and each
//                                   reading's figures, the sum in hex (bit for bit)
#include "documents/core/encodingdetect.h"
#include "documents/core/textcodec_p.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One file that failed the UTF-8 check, held in memory with its path.
struct Sample {
    QString path;
    QByteArray bytes;
};

// Walks DIR and its subfolders and reads each file whole. Files that cannot be opened, and files
// that isValidUtf8 accepts, are skipped. The result is sorted by path so the dump order stays the
// same from run to run.
std::vector<Sample> legacyFiles(const QString& dir)
{
    std::vector<Sample> out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = f.readAll();
        if (Zun::Internal::isValidUtf8(bytes.constData(), bytes.size()))
            continue;
        out.push_back({path, std::move(bytes)});
    }
    std::sort(out.begin(), out.end(),
              [](const Sample& a, const Sample& b) { return a.path < b.path; });
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_guess time|dump DIR [ROUNDS]\n");
        return 2;
    }
    const std::vector<Sample> files = legacyFiles(args[2]);
    qsizetype total = 0;
    // The kept files' byte total is the numerator of the MB/s rate.
    for (const Sample& s : files)
        total += s.bytes.size();
    if (args[1] == u"dump") {
        using Zun::Internal::JapaneseCandidate;
        for (const Sample& s : files) {
            // Cuts DIR's length off the path, so paths print relative to DIR.
            std::printf("%s cp932:%s cp1252:%s", qPrintable(s.path.mid(args[2].size())),
                        qPrintable(Zun::detectLegacyEncoding(s.bytes, u"cp932")),
                        qPrintable(Zun::detectLegacyEncoding(s.bytes, u"cp1252")));
            // Prints the figures for each of the four JapaneseCandidate values, 0 to 3.
            for (int c = 0; c < 4; ++c) {
                const auto r = Zun::Internal::readAsJapanese(s.bytes, JapaneseCandidate(c));
                // %a prints the double as a hexadecimal float, so two dumps match only when the
                // bits are equal.
                std::printf(" [%a %lld %lld %lld %lld %lld]", r.logLikelihood,
                            qlonglong(r.characters), qlonglong(r.nonAscii), qlonglong(r.hallmark),
                            qlonglong(r.halfWidth), qlonglong(r.bad));
            }
            std::printf("\n");
        }
        return 0;
    }
    // Five rounds unless a third argument gives a number.
    const int rounds = args.size() > 3 ? args[3].toInt() : 5;
    // This call is made before any timer starts, so first-use work stays out of the best time.
    Zun::detectLegacyEncoding("warm up the tables", u"cp932");
    qint64 best = -1;
    int answers = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // answers is reset each round, so the figure printed comes from the last round.
        answers = 0;
        for (const Sample& s : files)
            answers += !Zun::detectLegacyEncoding(s.bytes, u"cp932").isEmpty();
        const qint64 ns = timer.nsecsElapsed();
        // Keeps the fastest round; -1 marks that no round has finished yet.
        best = best < 0 ? ns : std::min(best, ns);
    }
    std::printf("files %zu bytes %lld answers %d\n", files.size(), qlonglong(total), answers);
    std::printf("BENCH guess_legacy %.3f ms\n", double(best) / 1e6);
    // The rate is total bytes in millions divided by the best time in seconds.
    std::printf("BENCH guess_legacy_rate %.1f MB/s\n", double(total) / 1e6 / (double(best) / 1e9));
    return 0;
}
