// Decode throughput of files given on the command line: "BENCH <name> <MB/s> MB/s" per
// file, best of five runs. With --peak FILE: reads and decodes FILE once, as the editor
// does, and prints the peak resident memory over the file size. The corpus comes from
// bench/decode.sh.
#include "documents/core/encoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const Zun::DecodeResult r = Zun::decodeFileBytes(file.readAll(), u"ja_JP.UTF-8");
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const double size = QFileInfo(path).size();
        std::printf("BENCH peak_%s %.2f x  (%s, text %lld bytes, rss %ld -> %ld KiB)\n",
                    qPrintable(QFileInfo(path).completeBaseName()), after.ru_maxrss * 1024.0 / size,
                    qPrintable(r.encoding), qlonglong(r.text.size()), before.ru_maxrss,
                    after.ru_maxrss);
        return r.ok ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        double best = 1e100;
        qsizetype decoded = 0;
        QString encoding;
        for (int run = 0; run < 5; ++run) {
            QByteArray copy(bytes.constData(), bytes.size()); // decoding consumes its input
            QElapsedTimer t;
            t.start();
            const Zun::DecodeResult r = Zun::decodeFileBytes(std::move(copy), u"ja_JP.UTF-8");
            best = std::min(best, t.nsecsElapsed() / 1e9);
            decoded = r.text.size();
            encoding = r.encoding;
        }
        std::printf("BENCH decode_%s %.0f MB/s  (%s, %lld -> %lld bytes)\n",
                    qPrintable(QFileInfo(f).completeBaseName()), bytes.size() / 1e6 / best,
                    qPrintable(encoding), qlonglong(bytes.size()), qlonglong(decoded));

        // Saving it back unchanged, LF breaks turned into CR LF as for a "NONE" file.
        const Zun::DecodeResult text = Zun::decodeFileBytes(bytes, u"ja_JP.UTF-8");
        double bestSave = 1e100;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            const Zun::EncodeResult e = Zun::encodeText(text.text, u"CRLF", text.encoding);
            bestSave = std::min(bestSave, t.nsecsElapsed() / 1e9);
            if (!e.ok)
                return 1;
        }
        std::printf("BENCH encode_%s %.0f MB/s  (of UTF-8 text)\n",
                    qPrintable(QFileInfo(f).completeBaseName()), text.text.size() / 1e6 / bestSave);
    }
    return 0;
}
