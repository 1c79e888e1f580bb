// Navigation in a 100 MB document: a keystroke with the ruler and marker shown, the word
// collection of the shown lines, and a begin/end jump across 100 000 lines.
#include "benchwindow.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "editor/ui/zunWordListThread.h"
#include "navigation/core/blockjump.h"
#include "navigation/core/completion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    ZunBench::prepareOffscreenRun();
    QApplication app(argc, argv);
    using Sci = QsciScintillaBase;

    // A page of its own: the editor under its ruler panel.
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* edit = new TZunEdit(&page);
    layout->addWidget(edit);
    auto* panel = new TZunRulerPanel(edit, &page);
    layout->insertWidget(0, panel);
    page.resize(1000, 700);
    page.show();
    QByteArray text;
    text.reserve(100 << 20);
    const QByteArray line = "    value_count = compute(index, buffer) + offset; // 値を数える\n";
    while (text.size() < (100 << 20))
        text += line;
    edit->SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
    text = QByteArray();
    edit->SendScintilla(Sci::SCI_DOCUMENTEND);
    app.processEvents();

    std::vector<double> keys;
    QElapsedTimer t;
    for (int i = 0; i < 41; ++i) {
        t.start();
        edit->SendScintilla(Sci::SCI_ADDTEXT, 1UL, "x");
        app.processEvents(); // the panel follows the caret from Scintilla's update notice
        edit->repaint();
        panel->repaint();
        keys.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("BENCH keystroke_ruler_100mb %.2f ms\n", median(keys));

    edit->SendScintilla(Sci::SCI_DOCUMENTSTART);
    app.processEvents();
    std::vector<double> collects;
    for (int i = 0; i < 21; ++i) {
        t.start();
        const QString source = TZunWordListThread::sourceText(edit, true);
        QStringList words;
        QSet<QString> seen;
        Zun::collectWords(source, words, seen);
        collects.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("BENCH collect_words_visible %.2f ms\n", median(collects));

    // Nested blocks over 100 000 lines; the jump goes from the first "begin" to its "end".
    QStringList lines;
    lines << QStringLiteral("begin");
    for (int i = 1; i < 99999; ++i)
        lines << (i % 3 == 1   ? QStringLiteral("  if x then begin")
                  : i % 3 == 2 ? QStringLiteral("    y := y + 1;")
                               : QStringLiteral("  end;"));
    lines << QStringLiteral("end.");
    const Zun::BlockLines src{lines, [](int, int) { return false; }};
    t.start();
    const auto jump = Zun::keywordBlockJump(src, 0, 0, 0, u"begin");
    std::printf("BENCH block_jump_100k_lines %.1f ms\n", t.nsecsElapsed() / 1e6);
    if (!jump)
        std::fprintf(stderr, "the jump found nothing\n");
    return 0;
}
