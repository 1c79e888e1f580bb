// The calculator: a typed line with the caret's column, the expression taken from it as
// Enter takes it, and its evaluation.
#include "fuzzinput.h"

#include "editor/core/calculator.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const int caretColumn = in.byte();
    const QString line = ZunFuzz::text(in.rest());

    // The whole line evaluated, as well as what the caret's "=" picks.
    for (const std::optional<QString>& expression :
         {std::optional<QString>(line), calculatorExpression(line, caretColumn)}) {
        if (!expression)
            continue;
        const CalcResult r = TZunCalculator().procEvaluate(*expression);
        ZunFuzz::check(r.ok || !r.message.isEmpty(), "a failed evaluation says why");
        ZunFuzz::check(!r.ok || !r.text.isEmpty(), "an evaluation inserts something");
    }
    return 0;
}
