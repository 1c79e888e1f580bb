// Encoding recognition against a corpus of Japanese prose and source code in every
// Japanese encoding and in sizes from 64 bytes to 1 MB.
//   bench_detect corpus DIR            writes DIR/files/* and the text each must decode to
//                                      in DIR/expected/*
//   bench_detect run DIR [UCHARDET]    accuracy of our guess (under a C and a Japanese
//                                      locale), of ICU's detector, and of uchardet's answers
//                                      listed in UCHARDET ("path: NAME" lines), and the
//                                      guess's cost per MB
// A file counts as right when it decodes to exactly its text; plain ASCII read as UTF-8
// counts as right.
#include "jasamples.h"

#include "documents/core/encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utrans.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// One encoding of the corpus: tag becomes the second dash-separated part of each file name, and
// icuName names the ICU converter that both writes the file and decodes its expected text.
struct Target {
    const char* tag;     // part of the file name
    const char* icuName; // the converter that writes the file
};
constexpr Target Targets[] = {
    {"utf8", "UTF-8"},       {"sjis", "windows-31j"},
    {"eucjp", "EUC-JP"},     {"iso2022jp", "ISO-2022-JP"},
    {"utf16le", "UTF-16LE"}, {"utf16be", "UTF-16BE"},
};
// Byte limits: each file is the longest start of a generated text whose encoding fits in one of
// these.
constexpr qsizetype Sizes[] = {64, 256, 1024, 4096, 65536, 1048576};

// Texts per size: 64 to 4096 bytes get 8, 65536 gets 3, 1048576 gets 1, so each kind and target
// makes 4×8+3+1 = 36 files at most.
int variantsOf(qsizetype size)
{
    return size <= 4096 ? 8 : size <= 65536 ? 3 : 1;
}

// Converts strictly: nullopt-like empty result with ok=false when a character is missing.
QByteArray encodeStrict(const QString& text, const char* icuName, bool* ok)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(icuName, &err);
    // The STOP callback makes an unmappable character fail the whole conversion instead of being
    // substituted; on failure the result is emptied and *ok is false.
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    // Room for four bytes per UTF-16 unit plus 16, which leaves space for escape sequences.
    QByteArray out(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t n =
        ucnv_fromUChars(cnv, out.data(), int32_t(out.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &err);
    ucnv_close(cnv);
    *ok = U_SUCCESS(err);
    out.resize(*ok ? n : 0);
    return out;
}

QString decodeWith(const QByteArray& bytes, const char* icuName, bool* ok)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(icuName, &err);
    if (U_FAILURE(err)) {
        *ok = false;
        return {};
    }
    // With the STOP callback, any byte sequence the converter rejects fails the decode, so a wrong
    // guess cannot pass by substitution.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    QString out(bytes.size() + 16, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.constData(), int32_t(bytes.size()), &err);
    ucnv_close(cnv);
    *ok = U_SUCCESS(err);
    out.resize(*ok ? n : 0);
    return out;
}

// ICU transform limited by its filter to U+30A1..U+30FC; voiced kana become a base letter plus a
// separate sound mark, so the buffer is doubled. On entry len and limit are the text length; on
// return len is the new length. If the transform cannot be opened the text comes back unchanged.
QString toHalfWidthKatakana(const QString& text)
{
    UErrorCode err = U_ZERO_ERROR;
    static const QString id = QStringLiteral("[\\u30A1-\\u30FC]; Fullwidth-Halfwidth");
    UTransliterator* t =
        utrans_openU(reinterpret_cast<const UChar*>(id.utf16()), int32_t(id.size()), UTRANS_FORWARD,
                     nullptr, 0, nullptr, &err);
    if (U_FAILURE(err))
        return text;
    QString buf = text;
    buf.resize(text.size() * 2);
    int32_t len = int32_t(text.size());
    int32_t limit = len;
    utrans_transUChars(t, reinterpret_cast<UChar*>(buf.data()), &len, int32_t(buf.size()), 0,
                       &limit, &err);
    utrans_close(t);
    buf.resize(len);
    return buf;
}

// A long text of the kind, its pieces in a seeded random order.
QString sourceText(const QString& kind, quint32 seed, qsizetype atLeast)
{
    // Seeded so that the same seed yields the same text on every run.
    QRandomGenerator rng(seed);
    const bool code = kind.startsWith(u"code");
    QString text;
    while (text.size() < atLeast) {
        if (code) {
            // Whole functions keep their shape: a run of consecutive lines.
            const int start = int(rng.bounded(quint32(JaSamples::Code.size())));
            const int count = 4 + int(rng.bounded(8u));
            for (int i = 0; i < count; ++i)
                text += QString::fromUtf16(
                            JaSamples::Code[size_t((start + i) % JaSamples::Code.size())]) +
                        QStringLiteral("\r\n");
        } else {
            // Prose kinds join 2 to 5 random sentences into one LF-ended paragraph.
            const int sentences = 2 + int(rng.bounded(4u));
            for (int i = 0; i < sentences; ++i)
                text += QString::fromUtf16(
                    JaSamples::Prose[rng.bounded(quint32(JaSamples::Prose.size()))]);
            text += u'\n';
        }
    }
    // The conversion comes after the text is complete, so half-width kinds share their full-width
    // counterparts' sentence choice.
    if (kind.endsWith(u"hankaku"))
        text = toHalfWidthKatakana(text);
    return text;
}

// Writes every kind × target × size × variant. The seed mixes the three; for "prose" (5
// characters), size 64, variant 0 it is 64·31+0+5 = 1989. The text has at least size+64 UTF-16
// units, so the search below always has more text than can fit.
int makeCorpus(const QString& dir)
{
    QDir().mkpath(dir + QStringLiteral("/files"));
    QDir().mkpath(dir + QStringLiteral("/expected"));
    int files = 0;
    for (const QString kind : {QStringLiteral("prose"), QStringLiteral("code"),
                               QStringLiteral("prose_hankaku"), QStringLiteral("code_hankaku")}) {
        for (const Target& target : Targets) {
            for (const qsizetype size : Sizes) {
                for (int v = 0; v < variantsOf(size); ++v) {
                    const QString text =
                        sourceText(kind, quint32(size * 31 + v * 7 + kind.size()), size + 64);
                    // The longest start of the text whose file fits in `size` bytes.
                    qsizetype lo = 0, hi = text.size();
                    QByteArray bytes;
                    bool encodable = true;
                    // Binary search: lo is the longest prefix length known to fit, hi the longest
                    // still possible; mid rounds up so lo moves whenever mid fits.
                    while (lo < hi) {
                        qsizetype mid = (lo + hi + 1) / 2;
                        // A cut between a surrogate pair would leave half a character, which
                        // strict encoding rejects; stepping back keeps the pair whole.
                        if (text[mid - 1].isHighSurrogate())
                            --mid;
                        bool ok = false;
                        const QByteArray b = encodeStrict(text.left(mid), target.icuName, &ok);
                        if (!ok) {
                            // Any prefix that cannot be encoded strictly drops this kind, target
                            // and size combination.
                            encodable = false; // half-width katakana in ISO-2022-JP
                            break;
                        }
                        if (b.size() <= size)
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    // This ends only the variant loop; the next size is still tried.
                    if (!encodable)
                        break;
                    bool ok = false;
                    bytes = encodeStrict(text.left(lo), target.icuName, &ok);
                    const QString name =
                        QStringLiteral("%1-%2-%3-%4.txt").arg(kind, target.tag).arg(size).arg(v);
                    QFile f(dir + QStringLiteral("/files/") + name);
                    QFile e(dir + QStringLiteral("/expected/") + name);
                    if (!f.open(QIODevice::WriteOnly) || !e.open(QIODevice::WriteOnly))
                        return 1;
                    f.write(bytes);
                    // The expected text is what ICU decodes from the written bytes, stored as
                    // UTF-8 to compare with the decoder's UTF-8 output.
                    e.write(decodeWith(bytes, target.icuName, &ok).toUtf8());
                    ++files;
                }
            }
        }
    }
    std::printf("corpus: %d files in %s\n", files, qPrintable(dir));
    return 0;
}

// The ICU converter for a name a detector gave; Shift_JIS files are read as cp932, as
// every Windows-era tool does.
const char* converterFor(const QByteArray& name)
{
    const QByteArray upper = name.toUpper();
    // Names compared in upper case; every Shift_JIS alias goes to cp932.
    if (upper == "SHIFT_JIS" || upper == "SJIS" || upper == "CP932" || upper == "WINDOWS-31J")
        return "windows-31j";
    if (upper == "ASCII" || upper == "US-ASCII")
        return "UTF-8";
    // Null means the detector's name is handed to ICU unchanged.
    return nullptr;
}

bool decodesTo(const QByteArray& bytes, const QByteArray& charset, const QString& expected)
{
    // No answer from a detector counts as wrong.
    if (charset.isEmpty())
        return false;
    const char* icu = converterFor(charset);
    const QByteArray keep = charset;
    bool ok = false;
    const QString text = decodeWith(bytes, icu ? icu : keep.constData(), &ok);
    return ok && text == expected;
}

QByteArray ucsdetAnswer(const QByteArray& bytes)
{
    UErrorCode err = U_ZERO_ERROR;
    UCharsetDetector* det = ucsdet_open(&err);
    ucsdet_setText(det, bytes.constData(), int32_t(bytes.size()), &err);
    const UCharsetMatch* m = ucsdet_detect(det, &err);
    // Empty when ICU finds no match or reports an error.
    QByteArray name = m && U_SUCCESS(err) ? QByteArray(ucsdet_getName(m, &err)) : QByteArray();
    ucsdet_close(det);
    return name;
}

struct Tally {
    int right = 0, total = 0;
    void add(bool ok) { right += ok, ++total; }
    // Zero for an empty tally rather than a division by zero.
    double percent() const { return total ? 100.0 * right / total : 0; }
};

int run(const QString& dir, const QString& uchardetList)
{
    QHash<QString, QByteArray> uchardet;
    if (!uchardetList.isEmpty()) {
        QFile f(uchardetList);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            // The last ": " splits path from name, so a path containing ": " still parses; lines
            // without one are skipped.
            const qsizetype colon = line.lastIndexOf(": ");
            if (colon > 0)
                uchardet.insert(QFileInfo(QString::fromLocal8Bit(line.left(colon))).fileName(),
                                line.mid(colon + 2).trimmed());
        }
    }
    const QStringList names =
        QDir(dir + QStringLiteral("/files")).entryList(QDir::Files, QDir::Name);
    Tally ours, theirs, icu;
    QMap<qsizetype, Tally> oursBySize, theirsBySize;
    QMap<QString, Tally> oursByKind;
    QList<QByteArray> all;
    const bool verbose = qEnvironmentVariableIsSet("BENCH_DETECT_VERBOSE");
    for (const QString& name : names) {
        QFile f(dir + QStringLiteral("/files/") + name),
            e(dir + QStringLiteral("/expected/") + name);
        if (!f.open(QIODevice::ReadOnly) || !e.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        const QByteArray expectedUtf8 = e.readAll();
        const QString expected = QString::fromUtf8(expectedUtf8);
        // chopped(4) drops ".txt"; for "code-sjis-4096-3" the size is 4096.
        const QStringList parts = name.chopped(4).split(u'-');
        const qsizetype size = parts.value(2).toLongLong();
        all.append(bytes);
        for (const QString locale : {QStringLiteral("C.UTF-8"), QStringLiteral("ja_JP.UTF-8")}) {
            // Each file is decoded under two locales and counted right only if the UTF-8 output
            // equals the expected bytes exactly.
            const Zun::DecodeResult r = Zun::decodeFileBytes(bytes, locale);
            const bool ok = r.ok && r.text == expectedUtf8;
            ours.add(ok);
            oursBySize[size].add(ok);
            // Per kind and target, e.g. "prose_hankaku-iso2022jp".
            oursByKind[parts.value(0) + QLatin1Char('-') + parts.value(1)].add(ok);
            if (verbose && !ok)
                std::printf("# wrong: %s under %s: %s\n", qPrintable(name), qPrintable(locale),
                            qPrintable(r.encoding));
        }
        // A file missing from the uchardet listing gives an empty name and so counts as wrong.
        const bool theirsOk = decodesTo(bytes, uchardet.value(name), expected);
        // Counted twice, as ours is, so that the two percentages weigh sizes alike.
        for (int i = 0; i < 2; ++i) {
            theirs.add(theirsOk);
            theirsBySize[size].add(theirsOk);
        }
        // Counted once per file; only the percentage is reported, so this does not skew it.
        icu.add(decodesTo(bytes, ucsdetAnswer(bytes), expected));
    }

    for (auto it = oursBySize.cbegin(); it != oursBySize.cend(); ++it)
        std::printf("# size %lld: ours %.1f %%, uchardet %.1f %% (%d files x 2 locales)\n",
                    qlonglong(it.key()), it.value().percent(), theirsBySize[it.key()].percent(),
                    it.value().total / 2);
    for (auto it = oursByKind.cbegin(); it != oursByKind.cend(); ++it)
        if (it.value().right != it.value().total)
            std::printf("# %s: ours %.1f %%\n", qPrintable(it.key()), it.value().percent());
    std::printf("BENCH detect_accuracy_percent %.1f %%\n", ours.percent());
    if (!uchardet.isEmpty())
        std::printf("BENCH detect_accuracy_uchardet_percent %.1f %%\n", theirs.percent());
    std::printf("BENCH detect_accuracy_icu_ucsdet_percent %.1f %%\n", icu.percent());

    // The guess alone, on every file of the corpus in turn, until a second has passed.
    qint64 bytesSeen = 0;
    QElapsedTimer t;
    t.start();
    int sink = 0;
    // Whole passes over the corpus until a second has elapsed; at least one pass runs, so the rate
    // divides the bytes of complete passes by the real time taken.
    do {
        for (const QByteArray& b : all) {
            sink += int(Zun::guessEncoding(b, u"C.UTF-8").size());
            bytesSeen += b.size();
        }
    } while (t.nsecsElapsed() < 1'000'000'000);
    std::printf("BENCH detect_mb_per_s %.0f MB/s\n", bytesSeen / 1e6 / (t.nsecsElapsed() / 1e9));
    // sink keeps the guesses used; an all-empty run exits with 1.
    return sink > 0 ? 0 : 1;
}

} // namespace

// Exit 2 on a usage error; otherwise the result of makeCorpus or run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"corpus")
        return makeCorpus(args[2]);
    if (args.size() >= 3 && args[1] == u"run")
        return run(args[2], args.value(3));
    std::fprintf(stderr, "usage: bench_detect corpus DIR | run DIR [UCHARDET_LIST]\n");
    return 2;
}
