// Byte editor figures: opening a huge file to its first paint, finding an absent pattern,
// replacing a frequent one, saving after one edit.
//   bench_hex corpus DIR        writes big.bin (1 GB) and hits.bin (100 MB, 100 000 hits)
//   bench_hex open FILE         open_seconds, open_rss_mb (above the empty program)
//   bench_hex find FILE         find_gb_per_s (a 4-byte pattern the file lacks)
//   bench_hex replace FILE      replace_seconds, replace_count
//   bench_hex save FILE OUT     save_seconds (one byte changed, then saved to OUT)
#include "hex/core/bytestore.h"
#include "hex/ui/zunEditPageHex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Letters 'a'..'y' only: neither the absent pattern nor "ZZ" occurs by chance.
void fill(QByteArray& block, quint32& x)
{
    for (char& c : block) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char('a' + x % 25);
    }
}

bool writeCorpus(const QString& dir)
{
    quint32 x = 2463534242u;
    QByteArray block(4 << 20, Qt::Uninitialized);
    {
        QFile big(dir + QStringLiteral("/big.bin"));
        if (!big.open(QIODevice::WriteOnly))
            return false;
        fill(block, x);
        for (int i = 0; i < 256; ++i) { // 1 GiB; the block varies by a rotation
            block.append(block.front());
            block.remove(0, 1);
            if (big.write(block) != block.size())
                return false;
        }
    }
    QFile hits(dir + QStringLiteral("/hits.bin"));
    if (!hits.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1000, Qt::Uninitialized);
    for (int i = 0; i < 100000; ++i) { // 100 MB, "ZZ" once in every 1000 bytes
        fill(chunk, x);
        chunk[500] = 'Z';
        chunk[501] = 'Z';
        if (hits.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    const QString mode = args.value(1);
    const QString file = args.value(2);
    if (mode == u"corpus")
        return writeCorpus(file) ? 0 : 1;

    if (mode == u"open") {
        QWidget empty;
        empty.resize(800, 600);
        empty.show();
        QApplication::processEvents();
        const long before = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        TZunEditHex hex;
        hex.resize(800, 600);
        if (!hex.loadFromFile(file))
            return 1;
        hex.show();
        hex.viewport()->repaint(); // the first paint, done now rather than queued
        const double seconds = t.nsecsElapsed() / 1e9;
        QApplication::processEvents();
        out << "open_seconds " << seconds << "\n";
        out << "open_rss_mb " << (statusKb("VmRSS:") - before) / 1024.0 << "\n";
        return 0;
    }

    Zun::ByteStore store;
    if (!store.openFile(file).isEmpty())
        return 1;
    if (mode == u"find") {
        const QByteArray absent("\xde\xad\xbe\xef");
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            if (store.find(absent, 0, Zun::ByteStore::Direction::Forward) != -1)
                return 1;
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        out << "find_gb_per_s " << store.size() / 1e9 / best << "\n";
        return 0;
    }
    if (mode == u"replace") {
        QElapsedTimer t;
        t.start();
        const qint64 n = store.replaceAll("ZZ", "zzz");
        out << "replace_seconds " << t.nsecsElapsed() / 1e9 << "\n";
        out << "replace_count " << n << "\n";
        return 0;
    }
    if (mode == u"save") {
        store.overwrite(store.size() / 2, "!");
        QElapsedTimer t;
        t.start();
        const Zun::WriteResult r = store.save(args.value(3));
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        out << "save_seconds " << t.nsecsElapsed() / 1e9 << "\n";
        return 0;
    }
    return 2;
}
