// Find in files over a generated source tree.
//   bench_findfiles corpus DIR MB   writes about MB megabytes of C-like sources below DIR
//   bench_findfiles japanese DIR MB writes about MB megabytes of Japanese prose and code
//                                   below DIR, every other file in Shift_JIS with CR LF
//   bench_findfiles run DIR WORD [regex] [print]
//                                   one run over DIR (Japanese locale, exact case); prints
//                                   "seconds <s>" and "hits <n>", and with "print" the
//                                   pane's lines first
#include "documents/core/encoding.h"
#include "search/core/infilesrun.h"

#include "jasamples.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Identifiers and expressions are built from these words. None of them, nor any comment below,
// contains the rare marker, so a search for the marker finds only the lines planted on purpose.
const char* const kWords[] = {"value", "buffer", "count", "index", "result", "offset", "length",
                              "node",  "item",   "state", "table", "entry",  "flags",  "data"};
// Comment lines that mix ASCII comment marks with Japanese text, so the corpus also holds
// multibyte UTF-8.
const char* const kComments[] = {"// 値を計算して返す", "// バッファの長さを確かめる",
                                 "/* 次の項目へ進む */", "// TODO: 境界の扱いを見直す"};

// Appends whole random lines until the size reaches at least targetBytes. The last line may run
// past that size, hence the 256 bytes of slack reserved. With rare set, the marker follows the
// 500th generated line, so a file shorter than 500 lines gets none.
QByteArray sourceFile(QRandomGenerator& rng, int targetBytes, bool rare)
{
    QByteArray out;
    out.reserve(targetBytes + 256);
    int line = 0;
    while (out.size() < targetBytes) {
        const char* a = kWords[rng.bounded(int(std::size(kWords)))];
        const char* b = kWords[rng.bounded(int(std::size(kWords)))];
        // Cases 0, 1 and 2 each come up one time in eight, so assignment lines make up about five
        // eighths of the file.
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
        // line only counts up while rare is true, and it equals 500 just once, so a file gets at
        // most one marker.
        if (rare && ++line == 500)
            out += "    zunforo_rare_marker();\n";
    }
    return out;
}

// Writes total / 48 KiB files, rounded down. For example, 10 MB gives 10485760 / 49152 = 213
// files. The fixed seed gives the same tree for the same MB. File i goes to mod(i/200)/sub(i%10),
// so each 200-file module is spread over ten subfolders.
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
        // A failed open ends the run with status 1 and leaves the files already written in place.
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Files 0, 997, 1994 and so on carry the marker, so the 213-file example has only file 0.
        f.write(sourceFile(rng, fileBytes, i % 997 == 0));
    }
    std::printf("files %d\n", files);
    return 0;
}

// Japanese tree: 100 files per ja folder. Even-numbered files are written as UTF-8 with LF line
// ends, under the name doc<i>.txt. Odd-numbered files are converted to CR LF and cp932, under the
// name sjis<i>.txt.
int makeJapanese(const QString& dir, int megabytes)
{
    QRandomGenerator rng(20261214);
    constexpr int fileBytes = 32 * 1024;
    const int files = int((qint64(megabytes) << 20) / fileBytes);
    for (int i = 0; i < files; ++i) {
        QString text;
        // Treats each UTF-16 unit as three UTF-8 bytes, which holds for kana and kanji. The loop
        // stops at 10923 units (10923 * 3 = 32769). Text with much ASCII code therefore comes out
        // smaller than 32 KiB.
        while (text.size() * 3 < fileBytes) {
            // One draw in three adds a run of six code samples; the other draws add one prose
            // line.
            if (rng.bounded(3) == 0) {
                for (int n = 0; n < 6; ++n)
                    text += QString::fromUtf16(
                                JaSamples::Code[size_t(rng.bounded(int(JaSamples::Code.size())))]) +
                            u'\n';
            } else {
                text += QString::fromUtf16(
                            JaSamples::Prose[size_t(rng.bounded(int(JaSamples::Prose.size())))]) +
                        u'\n';
            }
        }
        const QString folder = QStringLiteral("%1/ja%2").arg(dir).arg(i / 100);
        QDir().mkpath(folder);
        QByteArray bytes = text.toUtf8();
        QString name = QStringLiteral("%1/doc%2.txt").arg(folder).arg(i);
        if (i % 2) {
            // The CR LF replacement is done on the UTF-8 bytes, where '\n' is a single byte,
            // before the conversion.
            bytes.replace("\n", "\r\n");
            const Zun::EncodeResult sjis = Zun::convertEncoding(bytes, u"utf8", u"cp932");
            // Any text the converter rejects stops the whole generation with status 1.
            if (!sjis.ok)
                return 1;
            bytes = sjis.bytes;
            name = QStringLiteral("%1/sjis%2.txt").arg(folder).arg(i);
        }
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    std::printf("files %d\n", files);
    return 0;
}

int run(const QString& dir, const QString& word, bool regExp, bool print)
{
    Zun::InFilesParams p;
    p.mode = Zun::InFilesMode::FindInDirectory;
    p.directory = dir;
    p.filter = QStringLiteral("*.*");
    p.findWord = word;
    p.options.matchCase = true;
    p.options.regExp = regExp;
    p.locale = QStringLiteral("ja_JP.UTF-8");
    // Nothing sets stop, so the search always runs over the whole tree.
    std::atomic_bool stop{false};
    qsizetype lines = 0;
    Zun::InFilesRun r(
        p,
        {[&](const QStringList& batch, int count) {
             // count is added up for each batch; batch lines are printed only with "print".
             lines += count;
             if (print)
                 std::fputs(batch.join(QString()).toUtf8().constData(), stdout);
         },
         // Printed lines stay as they were said: the count waits for the walk.
         print ? std::function<void(int, const QString&)>() : [](int, const QString&) {}},
        stop);
    QElapsedTimer t;
    t.start();
    // Only run() is timed; building the parameters and the runner is not.
    const Zun::InFilesOutcome o = r.run();
    // The hit figure comes from the outcome's totalHits, not from the counted pane lines.
    std::printf("seconds %.3f\nhits %lld\n", t.nsecsElapsed() / 1e9, qlonglong(o.totalHits));
    return 0;
}

} // namespace

// With fewer than four arguments, or an unknown mode, main prints the usage and returns 2. A
// non-numeric MB becomes 0 through toInt, so no files are written and "files 0" is printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("corpus"))
        return makeCorpus(args[2], args[3].toInt());
    if (args.size() >= 4 && args[1] == QLatin1String("japanese"))
        return makeJapanese(args[2], args[3].toInt());
    // contains() looks at every argument, including DIR and WORD, so searching for the word
    // "print" also turns printing on.
    if (args.size() >= 4 && args[1] == QLatin1String("run"))
        return run(args[2], args[3], args.contains(QLatin1String("regex")),
                   args.contains(QLatin1String("print")));
    std::fprintf(
        stderr,
        "usage: bench_findfiles corpus DIR MB | japanese DIR MB | run DIR WORD [regex] [print]\n");
    return 2;
}
