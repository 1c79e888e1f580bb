// A 100 MB C file in a highlighting editor, offscreen: the time from loading the text to the
// first painted screen, and the time per key typed at the end of the file.
// Prints: BENCH first_paint_100mb <s> s, BENCH keystroke_end_100mb <ms> ms (the median).
#include "ccorpus.h"
#include "config/core/cfgstore.h"
#include "config/core/extgroups.h"
#include "editor/core/highlightgroup.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Sci = QsciScintillaBase;


QList<Zun::HighlightGroup> stockCGroup()
{
    const QString path = QStringLiteral(ZUN_SOURCE_DIR "/resources/ext/c.zkw");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Zun::highlightGroupsFrom({Zun::loadExtGroup(path, Zun::cfgLinesFromBytes(f.readAll()))});
}

void type(TZunEdit& edit, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &release);
    edit.viewport()->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The file goes through the disk as an opened file would.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.c"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(ZunBench::makeCCorpus(100 * 1000 * 1000)) < 0)
            return 1;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = in.readAll();

    TZunEdit edit;
    edit.doc().renameTo(path);
    edit.procPrepareForFile(stockCGroup());
    edit.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit.resize(1000, 700);
    edit.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    edit.loadUtf8(bytes);
    edit.viewport()->repaint();
    const double firstPaint = timer.nsecsElapsed() / 1e9;
    const long styled = edit.SendScintilla(Sci::SCI_GETENDSTYLED);
    std::fprintf(stderr, "%lld bytes loaded, %ld styled at the first paint\n",
                 static_cast<long long>(bytes.size()), styled);

    // Going to the end styles everything before it once; that is not what is timed.
    timer.restart();
    edit.SendScintilla(Sci::SCI_DOCUMENTEND);
    edit.viewport()->repaint();
    std::fprintf(stderr, "styling up to the end took %.2f s\n", timer.nsecsElapsed() / 1e9);

    std::vector<double> keys;
    const QString typed = QStringLiteral("int value = 42; /* note */");
    for (int round = 0; round < 3; ++round) {
        for (const QChar c : typed) {
            timer.restart();
            type(edit, Qt::Key(c.toUpper().unicode()), QString(c));
            keys.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.restart();
        type(edit, Qt::Key_Return, QStringLiteral("\r"));
        keys.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(keys.begin(), keys.end());
    const double median = keys[keys.size() / 2];
    std::fprintf(stderr, "%zu keys: median %.2f ms, 95th percentile %.2f ms, slowest %.2f ms\n",
                 keys.size(), median, keys[keys.size() * 95 / 100], keys.back());

    std::printf("BENCH first_paint_100mb %.2f s\n", firstPaint);
    std::printf("BENCH keystroke_end_100mb %.2f ms\n", median);
    return 0;
}
