/*
 * Builds one language-group record from the lines of a group file, reading each field from its own
 * section and falling back to defaults where the file is silent.
 */
#include "config/core/extgroups.h"

#include "config/core/cfgstore.h"

#include <QFileInfo>

namespace Zun {

// Must stay in ColourKey order, since loadExtGroup stores key i at colours[i].
const std::array<const char*, kColourCount> kColourKeys = {
    "edit_text_gen=", "edit_backgrnd=", "edit_val_str=",  "edit_val_int=", "edit_symbol=",
    "edit_keyword=",  "edit_usrkeywd=", "edit_comment=",  "edit_preproc=", "edit_inlineas=",
    "out_text_gen=",  "out_backgrnd=",  "clp_text_gen=",  "clp_backgrnd=", "prj_text_gen=",
    "prj_backgrnd=",  "prj_tree_line=", "ruler_bg=",      "ruler_fg=",     "marker="};

ExtGroup loadExtGroup(const QString& path, const QStringList& lines)
{
    ExtGroup g;
    g.path = path;
    g.name = CfgStore::getS(lines, QStringLiteral("extensionname"), QStringLiteral("name="));
    if (g.name.isEmpty())
        g.name = QFileInfo(path).completeBaseName();
    const CfgInt sel = CfgStore::getI(lines, QStringLiteral("colorsel"), QStringLiteral("default="));
    // Anything but a parsed number, missing or damaged, yields set 10.
    g.colorSel = sel.status == CfgIntStatus::Ok ? sel.value : 10;
    for (int i = 0; i < kColourCount; ++i)
        g.colours[i] =
            CfgStore::getC(lines, QStringLiteral("color"), QLatin1String(kColourKeys[i])).value;
    g.sysKeywords = CfgStore::getS(lines, QStringLiteral("syskeywd"), QStringLiteral("key="));
    g.userKeywords = CfgStore::getS(lines, QStringLiteral("usrkeywd"), QStringLiteral("key="));
    g.fileExts = CfgStore::getS(lines, QStringLiteral("fileext"), QStringLiteral("ext="));
    return g;
}

} // namespace Zun
