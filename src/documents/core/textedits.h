#pragma once
// Changes made in place: stretches of a file's text (QString indexes, as the search
// counts) and the same changes as byte ranges of the editor's text (UTF-8, display breaks
// in it). Only the changed bytes are touched, so what the editor keeps for the lines in
// between (bookmarks, change marks) stays.
#include "documents/core/softbreaks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace Zun {

// `length` characters of the text at `start` become `text`.
struct TextEdit {
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};

// `length` bytes of the editor's text at `start` become `text`.
struct ByteEdit {
    qsizetype start = 0;
    qsizetype length = 0;
    QByteArray text;
};

// The edits of the editor's text `view` that make `edits` of the file's text `text` (what
// the view shows without its display breaks when `rows`). `edits` are in text order and
// do not overlap; so are the results. A stretch starts after a display break at its start
// and ends before one at its end; breaks inside it go with it. A new text with a line too
// long for the editor is cut into rows, as a loaded file is.
QList<ByteEdit> viewEditsOf(QByteArrayView view, bool rows, QStringView text,
                            const QList<TextEdit>& edits, const SoftBreakLimits& limits = {});

// Neighbouring edits joined into one with the text between them wherever no position of
// `kept` (ascending) lies after the end of one and at or before the start of the next.
// The editor takes one large change far faster than many small ones; taking out and
// putting back the text between loses only what it keeps for the lines starting there
// and moves positions inside it, which `kept` names.
QList<ByteEdit> joinedEdits(QByteArrayView view, const QList<ByteEdit>& edits,
                            const QList<qsizetype>& kept);

} // namespace Zun
