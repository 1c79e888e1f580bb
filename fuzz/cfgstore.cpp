// The settings store: a configuration file's bytes as the program reads them at start
// (main settings, user texts, the "[lastfile]" entries), then the writes of a save and
// the lookups of single values with keys and sections taken from the input.
#include "fuzzinput.h"

#include "config/core/cfgstore.h"
#include "config/core/settings.h"

using namespace Zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZunFuzz::Input in(data, size);
    const quint8 mode = in.byte();
    const int offset = int(qint8(in.byte()));
    const QString section = ZunFuzz::text(in.takeUntilNul());
    const QString key = ZunFuzz::text(in.takeUntilNul());
    const QByteArray bytes = in.rest().toByteArray();

    QStringList cfg = cfgLinesFromBytes(bytes);
    QList<CfgDamage> damage;
    const Settings settings = loadSettings(cfg, &damage);
    loadUserTexts(cfg);
    duplicateAllowedFromLines(cfg);
    for (const QString& f : settings.lastFiles)
        parseFileSpec(f);
    for (const QString& f : settings.fileHistory)
        parseFileSpec(f);
    CfgStore::getLS(QString::fromUtf8(bytes), key);

    CfgStore::getB(cfg, section, key);
    CfgStore::getS(cfg, section, key);
    CfgStore::getI(cfg, section, key);
    CfgStore::getC(cfg, section, key);
    CfgStore::getSC(cfg, section, key);
    CfgStore::getP(cfg, section, offset);
    CfgStore::findKey(cfg, section, key);

    switch (mode % 8) {
    case 0:
        CfgStore::setS(cfg, section, key, key);
        break;
    case 1:
        CfgStore::setI(cfg, section, key, offset * 1000003);
        CfgStore::setB(cfg, section, key, offset & 1);
        break;
    case 2:
        CfgStore::setC(cfg, section, key, offset * 65537);
        CfgStore::setSC(cfg, section, key, offset * 257);
        break;
    case 3:
        CfgStore::setP(cfg, section, offset, key);
        CfgStore::deleteValue(cfg, section, offset);
        break;
    case 4:
        CfgStore::setD(cfg, section, offset);
        CfgStore::setR(cfg, section, key, section, offset);
        break;
    case 5: {
        QString all = QString::fromUtf8(bytes);
        CfgStore::setLS(all, key, section);
        break;
    }
    case 6: {
        RunState st;
        st.fileHistory = settings.fileHistory;
        st.projectHistory = settings.projectHistory;
        st.lastPageIndex = offset;
        for (int i = 0; i < (mode >> 3); ++i)
            st.pages.append({true, key, i, offset, -i});
        st.projectFiles = settings.lastProjects;
        writeRunState(cfg, st);
        break;
    }
    default:
        parseFileSpec(key);
        formatFileSpec(section, offset, offset, offset);
        break;
    }

    // What a save writes reads back as the same lines.
    const QStringList again = cfgLinesFromBytes(cfgBytesFromLines(cfg));
    bool hasBreak = false;
    for (const QString& l : cfg)
        hasBreak = hasBreak || l.contains(u'\r') || l.contains(u'\n');
    // (A mark at the very start is dropped on reading, as it should be.)
    if (!hasBreak && !(!cfg.isEmpty() && cfg.first().startsWith(QChar(0xFEFF))))
        ZunFuzz::check(again == cfg, "configuration lines survive a write and a read");
    return 0;
}
