// The shortcut file: every command's key read as the main window reads it at start, and
// each line's text taken as a shortcut on its own.
#include "fuzzinput.h"

#include "config/core/cfgstore.h"
#include "config/core/shortcut.h"
#include "tools/core/commandtable.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = cfgLinesFromBytes(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int c = 0; c < kMenuCategoryCount; ++c) {
        const QString section = categorySection(MenuCategory(c));
        const size_t n = commands(MenuCategory(c)).size();
        for (size_t i = 0; i < n; ++i) {
            const int key = CfgStore::getSC(lines, section, QString::number(i));
            // What a save writes for the key reads back as the same key.
            if (key != 0)
                ZunFuzz::check(shortcutFromText(shortcutToText(key)) == key,
                               "a shortcut read from the file survives a write");
        }
    }
    for (const QString& line : lines) {
        const int key = shortcutFromText(line);
        if (key != 0)
            ZunFuzz::check(shortcutFromText(shortcutToText(key)) == key,
                           "a shortcut text survives a write and a read");
    }
    return 0;
}
