// Opening and saving large files in the editor widget alone (no window, settings or
// recovery): read, guess, decode, load into the editor, first repaint; then save back.
// The figures stop at that repaint; the typing figure inserts text directly, without key
// events. One file per process so that the peak
// memory belongs to that file alone.
//   bench_open corpus DIR          writes the corpora into DIR
//   bench_open open FILE LOCALE [keys]  prints "<name> <value>" lines for run.sh
#include "documents/core/encoding.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

namespace {

// Returns the number after key on the matching line of /proc/self/status, in kB. atol skips the
// leading spaces and stops at " kB". The last matching line wins. The result is 0 when the file
// cannot be opened or the key is absent.
long statusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long v = 0;
    while (std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, key, std::strlen(key)))
            v = std::atol(line + std::strlen(key));
    std::fclose(f);
    return v;
}

// True only when the open succeeds and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Seed 7 makes the three corpora the same on every run.
int makeCorpus(const QString& dir)
{
    QRandomGenerator rng(7);
    const char* cWords[] = {"int", "return", "if", "else", "while", "for", "x", "y_value", "=",
                            "+", "(", ")", "{", "}", ";", "\"text\"", "0x1F", "42", "// note",
                            "/* block */", "#define", "struct", "static"};
    QByteArray ascii;
    ascii.reserve(100'000'000 + 200);
    // Each line holds 3 to 12 words, since bounded(10) gives 0 to 9, each word followed by a
    // space. The loop stops at the first line that reaches 100 000 000 bytes.
    while (ascii.size() < 100'000'000) {
        const int n = 3 + rng.bounded(10);
        for (int i = 0; i < n; ++i) {
            ascii += cWords[rng.bounded(int(std::size(cWords)))];
            ascii += ' ';
        }
        ascii += '\n';
    }
    if (!writeFile(dir + "/ascii_100mb.c", ascii))
        return 1;
    // Releases the ASCII buffer before the 50 MB Japanese text is built.
    ascii.clear();

    const char* jaWords[] = {"日本語", "文字コード", "変換", "ファイル", "保存", "エディタ", "ｶﾀｶﾅ",
                             "①②③", "こんにちは", "世界", "髙橋", "～", "ＡＢＣ", "int",
                             "value", "0x1F", "{", "}", "//"};
    QByteArray utf8;
    utf8.reserve(50'000'000 + 200);
    while (utf8.size() < 50'000'000) {
        // 3 to 14 words per line, with CR LF line ends, until at least 50 000 000 UTF-8 bytes.
        const int n = 3 + rng.bounded(12);
        for (int i = 0; i < n; ++i) {
            utf8 += jaWords[rng.bounded(int(std::size(jaWords)))];
            utf8 += ' ';
        }
        utf8 += "\r\n";
    }
    const Zun::EncodeResult sjis = Zun::encodeText(utf8, u"CRLF", u"cp932");
    // Short-circuit order: if encoding fails, neither Japanese file is written.
    if (!sjis.ok || !writeFile(dir + "/ja_utf8.txt", utf8) ||
        !writeFile(dir + "/ja_cp932.txt", sjis.bytes))
        return 1;
    QByteArray oneLine(50'000'000, 'a');
    // Spaces at offsets 7, 16, 25 and so on, one every nine bytes, with no line break anywhere.
    for (qsizetype i = 7; i < oneLine.size(); i += 9)
        oneLine[i] = ' ';
    return writeFile(dir + "/one_line_50mb.txt", oneLine) ? 0 : 1;
}

// The widget is shown and the events are processed before the baseline RSS is read, so the empty
// editor's memory is left out. The timer covers the load, a repaint and one event pass.
int openFile(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QString locale = QString::fromLocal8Bit(argv[3]);
    const qint64 size = QFileInfo(path).size();
    TZunEdit edit;
    edit.resize(800, 600);
    edit.show();
    app.processEvents();
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const Zun::LoadResult r = Zun::procLoadFile(&edit, path, locale);
    edit.repaint();
    app.processEvents();
    const double openSeconds = t.nsecsElapsed() / 1e9;
    // A failed load returns 1 before any figure is printed.
    if (!r.ok) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(r.message));
        return 1;
    }
    // VmHWM is the peak resident size since the process started. peak_ratio subtracts the
    // baseline, peak_total_ratio does not. For example, a 100 MB file with 300 MB of peak above
    // the baseline prints about 3.00.
    const long peak = statusKb("VmHWM:");
    // Typing at the end of the file (asked for with a fourth argument).
    double keyMs = -1;
    // Any fourth argument turns typing on. The figure is the mean of 20 single-character inserts
    // at the end of the file, each followed by a repaint. Without typing it prints -1.
    if (argc > 4) {
        edit.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        t.restart();
        for (int i = 0; i < 20; ++i) {
            edit.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "x");
            edit.repaint();
        }
        keyMs = t.nsecsElapsed() / 1e6 / 20;
    }
    t.restart();
    // Saves beside the file and then deletes the copy, so the corpus file itself is not changed.
    const Zun::SaveOutcome saved = Zun::procSaveFile(&edit, path + ".saved", nullptr);
    const double saveSeconds = t.nsecsElapsed() / 1e9;
    QFile::remove(path + ".saved");
    std::printf("open_seconds %.3f\n", openSeconds);
    std::printf("open_mb_per_s %.1f\n", size / 1e6 / openSeconds);
    std::printf("peak_ratio %.2f\n", (peak - before) * 1024.0 / size);
    std::printf("peak_total_ratio %.2f\n", peak * 1024.0 / size);
    std::printf("keystroke_ms %.2f\n", keyMs);
    // -1 marks any outcome other than Saved.
    std::printf("save_seconds %.3f\n", saved == Zun::SaveOutcome::Saved ? saveSeconds : -1.0);
    std::printf("encoding %s\n", qPrintable(edit.EncodingName()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Modes are read from the raw argv before any QApplication exists; "open" builds its own.
    if (argc >= 3 && !std::strcmp(argv[1], "corpus"))
        return makeCorpus(QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && !std::strcmp(argv[1], "open"))
        return openFile(argc, argv);
    std::fprintf(stderr, "usage: bench_open corpus DIR | open FILE LOCALE\n");
    return 2;
}
