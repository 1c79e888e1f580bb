// The language-group files: up to three files (separated by NUL bytes in the input) loaded
// as the main window loads them, then the choice of a group, its colours and its scanner
// settings for the file name that ends the input.
#include "fuzzinput.h"

#include "config/core/cfgstore.h"
#include "config/core/coloursets.h"
#include "config/core/extgroups.h"
#include "editor/core/highlightgroup.h"
#include "editor/core/scanner.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const quint8 count = in.byte() % 4;
    QList<ExtGroup> groups;
    for (int i = 0; i < count; ++i)
        groups.append(loadExtGroup(QStringLiteral("/ext/g%1.zkw").arg(i),
                                   cfgLinesFromBytes(in.takeUntilNul().toByteArray())));
    const QString fileName = ZunFuzz::text(in.takeUntilNul());

    for (const ExtGroup& g : groups)
        selectColourSet(g.colorSel, groups);
    const QList<HighlightGroup> highlight = highlightGroupsFrom(groups);
    const HighlightChoice choice = chooseHighlight(highlight, fileName, ScannerConfig{});
    ZunFuzz::check(choice.group >= -1 && choice.group < highlight.size(), "group index in range");
    selectColourSet(choice.colorSet, groups);

    Scanner scanner;
    scanner.setConfig(choice.config);
    std::vector<Token> tokens;
    const QByteArray line = fileName.toUtf8();
    for (const QString& w : scanner.keyWords() + scanner.objects())
        scanner.scanLine(w.toUtf8(), RangeState::None, tokens);
    scanner.scanLine(line, RangeState::None, tokens);
    return 0;
}
