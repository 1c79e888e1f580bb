#pragma once
// Which editor rows belong to which line of the file, for a text shown with display
// breaks (softbreaks.h). Only the rows that continue a line are kept, in order: a page
// of a hundred lines of a megabyte holds some fifty thousand of them, a page of short
// lines none. Edits replace the rows they touched, so a key costs a shift of the rows
// below it, never a look at the whole text.

#include <QByteArrayView>

#include <functional>
#include <vector>

namespace Zun {

class RowMap {
public:
    // Every row of an editor text (with its display breaks) that continues a line.
    void build(QByteArrayView view);
    void clear();
    bool isBuilt() const { return m_built; }
    // Goes up with every build and every replacement of rows.
    quint64 version() const { return m_version; }

    // Rows and lines count from 0. A row past the end gives the line it would start.
    qsizetype lineOfRow(qsizetype row) const;
    qsizetype firstRowOfLine(qsizetype line) const;
    // The last row of a line: its first row when it has no display breaks.
    qsizetype lastRowOfLine(qsizetype line, qsizetype rowCount) const;
    bool continuesLine(qsizetype row) const;
    qsizetype lineCount(qsizetype rowCount) const;
    qsizetype continuationCount() const { return qsizetype(m_continuations.size()); }

    // Rows [from, oldEnd) became rows [from, newEnd); continuations lists those among the
    // new ones, in order.
    void replaceRows(qsizetype from, qsizetype oldEnd, qsizetype newEnd,
                     const std::vector<qsizetype>& continuations);

    // The editor announces a change before it makes it; every view of a document sees the
    // same announcement. The rows it may touch are kept until the change is made (the
    // text's length shows that) and the editor settles them with replaceRows.
    struct Pending {
        qsizetype from = -1;  // first row whose continuation may change
        qsizetype oldEnd = 0; // end of the touched rows before the change
        qsizetype rowsBefore = 0;
        qsizetype lengthBefore = 0;
        qsizetype lengthAfter = 0;
        bool operator==(const Pending&) const = default;
    };
    // False when the same change was announced already.
    bool expect(const Pending& change);
    // A change from the row of its start to the row of its end (in the text before it).
    static Pending change(qsizetype startRow, qsizetype endRow, qsizetype rowsBefore,
                          qsizetype lengthBefore, qsizetype lengthAfter);
    // Once the text's length is no longer the one before the announced change, the rows it
    // touched are looked at again through continues(row) ("the row before ends in a
    // display break"). A length other than the one announced means a change went by
    // unannounced, and most of a large text replaced is better looked at in one pass: the
    // map is then no longer built.
    void settle(qsizetype length, qsizetype rowsNow,
                const std::function<bool(qsizetype row)>& continues);
    bool hasPending() const { return m_pending.from >= 0; }

private:
    std::vector<qsizetype> m_continuations;
    Pending m_pending;
    bool m_built = false;
    quint64 m_version = 0;
};

} // namespace Zun
