// Whole-document commands on 50 MB in the real window, offscreen.
//   bench_editing          sort, full width and upper case, each one undo step, and adding
//                          to a clipboard history of 1 000 entries: BENCH sort_lines_50mb,
//                          to_fullwidth_50mb, to_upper_50mb (s), clip_history_add_1000 (ms)
//   bench_editing replace  replace-all of a common word (about a million replacements, one
//                          undo step) and a regular-expression search over all matches:
//                          BENCH replace_all_50mb (the command), replace_all_50mb_to_idle
//                          (until the window is idle again), regex_find_all_50mb (s)
#include "benchwindow.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "search/core/textsearch.h"
#include "search/ui/zunFindReplaceForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Lines of mixed Japanese and ASCII text, like a log or a CSV export.
QByteArray corpus(qsizetype bytes)
{
    static const char* words[] = {"error", "値", "ｶﾀｶﾅ", "データ", "id=42", "Tokyo", "ひらがな",
                                  "x", "ＡＢＣ", "release", "漢字", "2026/12/13", "ok"};
    QByteArray out;
    out.reserve(bytes + 128);
    quint32 seed = 7;
    while (out.size() < bytes) {
        const int n = 3 + int((seed = seed * 1103515245u + 12345u) >> 16) % 8;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            out += words[(seed >> 16) % std::size(words)];
            out += ' ';
        }
        out += '\n';
    }
    return out;
}

double timed(TForm1Zunfor* form, TZunEdit* edit, const char* command)
{
    edit->selectAll();
    QElapsedTimer t;
    t.start();
    form->menuAction(QLatin1String(command))->trigger();
    const double s = t.nsecsElapsed() / 1e9;
    std::fprintf(stderr, "%s: %.2f s\n", command, s);
    edit->undo();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    ZunBench::prepareOffscreenRun();
    QApplication app(argc, argv);
    ZunBench::BenchWindow window;
    TForm1Zunfor* form = window.form.get();
    QFile f(window.path("big.txt"));
    if (!f.open(QIODevice::WriteOnly) || f.write(corpus(50 * 1000 * 1000)) < 0)
        return 1;
    f.close();
    if (!form->procOpenFile(window.path("big.txt")))
        return 1;
    form->procRefresh();
    TZunEdit* edit = form->currentPage()->focusedEdit();
    edit->setFocus();
    QCoreApplication::processEvents();

    if (app.arguments().value(1) == QLatin1String("replace")) {
        TForm4FindReplace* d =
            form->findChild<TForm4FindReplace*>(QStringLiteral("Form4FindReplace"));
        d->FindWord = QStringLiteral("error");
        d->ReplaceWord = QStringLiteral("warning");
        QElapsedTimer t;
        t.start();
        form->procOnReplaceAll();
        const double replace = t.nsecsElapsed() / 1e9;
        // What the editor leaves for the event loop (change marks, the repaint) counts too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const double toIdle = t.nsecsElapsed() / 1e9;
        std::fprintf(stderr, "%s\n", qPrintable(form->procGetStatusBarString(6)));
        edit->undo();
        const Zun::TextSearch search(QStringLiteral("id=\\d+|ひら\\w+"),
                                     Zun::SearchOptions{false, false, true, true});
        const QString text = edit->text();
        t.restart();
        qsizetype found = 0;
        search.findAll(text, 0, [&found](const Zun::SearchMatch&) { return ++found, true; });
        const double regex = t.nsecsElapsed() / 1e9;
        std::fprintf(stderr, "%lld regex matches\n", static_cast<long long>(found));
        std::printf("BENCH replace_all_50mb %.2f s\n", replace);
        std::printf("BENCH replace_all_50mb_to_idle %.2f s\n", toIdle);
        std::printf("BENCH regex_find_all_50mb %.2f s\n", regex);
        return 0;
    }

    const double sort = timed(form, edit, "menuEditSortAscend");
    const double full = timed(form, edit, "menuEditConvertToZen");
    const double upper = timed(form, edit, "menuEditConvertToUpper");

    for (int i = 0; i < 999; ++i)
        form->procAddRecentClip(QStringLiteral("clip %1 データ").arg(i));
    QElapsedTimer t;
    t.start();
    form->procAddRecentClip(QStringLiteral("the thousandth"));
    const double add = t.nsecsElapsed() / 1e6;

    std::printf("BENCH sort_lines_50mb %.2f s\n", sort);
    std::printf("BENCH to_fullwidth_50mb %.2f s\n", full);
    std::printf("BENCH to_upper_50mb %.2f s\n", upper);
    std::printf("BENCH clip_history_add_1000 %.2f ms\n", add);
    return 0;
}
