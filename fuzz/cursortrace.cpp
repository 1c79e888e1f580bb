// The cursor-trace file: its lines loaded as at start, then a run of walks back and forth
// and of new entries (one option byte each) as the user's jumps and caret moves make them.
#include "fuzzinput.h"

#include "config/core/cfgstore.h"
#include "navigation/core/cursortrace.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    // A signed byte, so the limit handed to addTraceEntry ranges from -128 to 127.
    const int limit = int(qint8(in.byte()));
    const std::array<bool, 4> filter = traceFilterAfterChoosing(in.byte() % 5);
    const QByteArrayView steps = in.takeUntilNul();
    const QString caption = ZunFuzz::text(in.takeUntilNul());
    // Lines that parseTraceEntry rejects are skipped in the check below but stay in the list the
    // steps work on.
    QStringList list = cfgLinesFromBytes(in.rest().toByteArray());

    for (const QString& line : std::as_const(list)) {
        const std::optional<TraceEntry> e = parseTraceEntry(line);
        if (!e)
            continue;
        traceFileName(e->path);
        sameTraceFileName(e->path, caption);
        const std::optional<TraceEntry> again =
            parseTraceEntry(traceEntryText(e->path, e->column, e->line, e->kind));
        ZunFuzz::check(again && again->path == e->path && again->column == e->column &&
                           again->line == e->line && again->kind == e->kind,
                       "a trace entry survives a write and a read");
    }

    // Starts on the last entry, or at 0 when the list is empty.
    int index = qMax(0, int(list.size()) - 1);
    // At most 64 steps; an odd byte adds an entry whose numbers come from that byte, e.g. 0x35
    // gives 3, 26 and 26 % 3 = 2, while an even byte walks with bit 1 as the flag.
    for (const char step : steps.first(qMin<qsizetype>(steps.size(), 64))) {
        const quint8 s = quint8(step);
        if (s & 1) {
            addTraceEntry(list, index, caption, s >> 4, s >> 1, (s >> 1) % 3, limit);
        } else {
            walkTrace(list, index, s & 2, filter, [&](const TraceEntry& entry) {
                return !entry.path.isEmpty() && sameTraceFileName(entry.path, caption);
            });
        }
        // Checked after every step, whether it added or walked.
        ZunFuzz::check(list.isEmpty() || (index >= 0 && index < list.size()),
                       "the trace index stays on an entry");
    }
    return 0;
}
