#pragma once
// The cursor trace: one history of caret positions across the open documents, kept as
// text entries "path,column,line,kind" (the format of the trace file). Pure list logic; the
// window finds the tabs and moves the caret.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>

namespace Zun {

enum class TraceKind : int { Mouse = 0, Key = 1, Event = 2 };
inline constexpr int TraceFilterAll = 3;

struct TraceEntry {
    QString path; // empty for a document without a file
    int column = 1;
    int line = 1;
    int kind = 0;
};

QString traceEntryText(const QString& path, int column, int line, int kind);

// The last three fields are read from the right, so that a path may hold ",". The kind
// is the last digit of its field. nullopt when a field is missing or not a number.
std::optional<TraceEntry> parseTraceEntry(QStringView text);

// The part of a path after its last "/" or "\": what a trace entry is compared with a
// tab caption by.
QString traceFileName(QStringView path);
// Whether a tab captioned `caption` shows the entry's file: names compared without
// regard to ASCII letter case.
bool sameTraceFileName(QStringView path, QStringView caption);

// Appends one entry to `list` unless `limit` is 0 or the last entry is the same (ASCII
// letters compared without case); above `limit` the oldest entry goes, once: a lowered limit
// thus keeps the list's length. `index` becomes the last entry's. Costs the same however
// long the list is.
void addTraceEntry(QStringList& list, int& index, const QString& path, int column, int line,
                   int kind, int limit);

// The check marks after choosing filter entry k (0 mouse, 1 key, 2 event, 3 all): the
// first three act as a choice of one kind, "all" checks all four.
std::array<bool, 4> traceFilterAfterChoosing(int k);

// One step back or forward from `index`, and on past entries that do not parse, that the
// filter (checks by kind) rejects or that `reach` cannot show, until `reach` shows one
// (true) or an end of the list is met (false; `index` stays on the last entry examined).
// `reach` moves the caret; the walk itself records nothing.
bool walkTrace(const QStringList& list, int& index, bool backwards,
               const std::array<bool, 4>& filter,
               const std::function<bool(const TraceEntry&)>& reach);

} // namespace Zun
