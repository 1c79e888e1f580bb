#include "editor/ui/zunWordListThread.h"

#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunWordList.h"
#include "navigation/core/completion.h"

#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

using Sci = QsciScintillaBase;

namespace {
constexpr int kPollMs = 100;
// Characters the worker collects between two reports of its progress.
constexpr qsizetype kPieceSize = 16384;
} // namespace

TZunWordListThread* TZunWordListThread::attach(TZunEdit* edit)
{
    if (auto* t = edit->findChild<TZunWordListThread*>(QString(), Qt::FindDirectChildrenOnly))
        return t;
    return new TZunWordListThread(edit);
}

TZunWordListThread::TZunWordListThread(TZunEdit* edit) : QObject(edit), m_edit(edit)
{
    connect(&m_watcher, &QFutureWatcher<QStringList>::finished, this,
            &TZunWordListThread::finished);
    connect(&m_watcher, &QFutureWatcher<QStringList>::progressValueChanged, this, [this] {
        // Qt passes on a few steps a second, the first and the last always: the dots move
        // while a long first collection runs and show at least once for a short one.
        if (m_first)
            emit statusText(Zun::wordCollectionStatus(++m_progressSteps));
    });
    connect(&m_timer, &QTimer::timeout, this, &TZunWordListThread::poll);
    m_timer.start(kPollMs);
}

QString TZunWordListThread::sourceText(TZunEdit* edit, bool full)
{
    switch (edit->WordCandSource) {
    case 1:
        return edit->WordSysKeywords.toLower();
    case 2:
        return edit->WordUserKeywords.toLower();
    case 3:
        return (edit->WordUserKeywords + u' ' + edit->WordSysKeywords).toLower();
    default:
        break;
    }
    if (!full)
        return edit->LastLineText;
    // Only the shown lines: a large document costs nothing more.
    const int first = int(edit->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
    const int count = int(edit->SendScintilla(Sci::SCI_LINESONSCREEN)) + 1;
    const int firstLine = int(edit->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, long(first)));
    const int lastLine = qMin(edit->lines() - 1, firstLine + count);
    QString source;
    for (int line = firstLine; line <= lastLine; ++line)
        source += edit->text(line) + u'\n';
    return source;
}

void TZunWordListThread::poll()
{
    if (!m_edit || m_watcher.isRunning())
        return;
    TZunWordList* list = TZunWordList::of(m_edit);
    // A shown list is left alone: it is never refilled under the user's eyes.
    if (list->isShown())
        return;
    if (m_first) {
        collect(true);
    } else if (m_edit->NeedCollect) {
        m_edit->NeedCollect = false;
        collect(false);
    }
}

void TZunWordListThread::collect(bool full)
{
    TZunWordList* list = TZunWordList::of(m_edit);
    const QString source = sourceText(m_edit, full);
    if ((full && !list->CollectedWords.isEmpty()) || source.isEmpty()) {
        if (m_first) {
            m_first = false;
            emit statusText(QStringLiteral("単語取得終了"));
        }
        return;
    }
    if (m_first)
        emit statusText(Zun::wordCollectionStatus(m_progressSteps = 0));
    m_edit->ThreadIdle = false;
    // The worker gets its own copy of the text and nothing else.
    m_watcher.setFuture(QtConcurrent::run([source](QPromise<QStringList>& promise) {
        const QList<QStringView> pieces = Zun::collectionPieces(source, kPieceSize);
        promise.setProgressRange(0, int(pieces.size()));
        QStringList words;
        QSet<QString> seen;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            Zun::collectWords(pieces[i], words, seen);
            promise.setProgressValue(int(i + 1));
        }
        promise.addResult(std::move(words));
    }));
}

void TZunWordListThread::finished()
{
    if (!m_edit)
        return;
    TZunWordList::of(m_edit)->addCollected(m_watcher.result());
    m_edit->ThreadIdle = true;
    if (m_first) {
        m_first = false;
        emit statusText(QStringLiteral("単語取得終了"));
    }
}
