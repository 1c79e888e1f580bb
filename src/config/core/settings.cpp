/*
 * Converts the main configuration lines to a Settings value and back, driven by the key table.
 * loadSettings reads every readable key with its default and collects unparsable numbers.
 * validateDialogSettings then resets out-of-range dialog values. writeDialogSettings and
 * writeRunState each write back their own keys. The file also builds the default files, resolves
 * the language-group list and packs a file name with a three-number position into one string.
 */
#include "config/core/settings.h"

#include "config/core/cfgstore.h"
#include "config/core/settingkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Zun {

namespace {

// Wraps the raw lines with per-type reads that substitute a default for a missing key and log
// unparsable numbers into the optional damage list.
class Reader {
public:
    // Keeps a reference to cfg, so the lines must outlive the reader.
    Reader(const QStringList& cfg, QList<CfgDamage>* damage) : m_cfg(cfg), m_damage(damage) {}

    // A key missing from the file takes its default, not the store's false/10/0: a file
    // cut short must not open a 10 × 10 window or turn tabs off.
    bool b(const char* section, const char* key, bool defaultValue) const
    {
        if (CfgStore::findKey(m_cfg, QLatin1String(section), QLatin1String(key)) < 0)
            return defaultValue;
        return CfgStore::getB(m_cfg, QLatin1String(section), QLatin1String(key));
    }
    // Takes no default: a missing text key gives whatever getS returns for it.
    QString s(const char* section, const char* key) const
    {
        return CfgStore::getS(m_cfg, QLatin1String(section), QLatin1String(key));
    }
    int i(const char* section, const char* key, int defaultValue) const
    {
        return check(CfgStore::getI(m_cfg, QLatin1String(section), QLatin1String(key)), section,
                     key, defaultValue);
    }
    int c(const char* section, const char* key, int defaultValue) const
    {
        return check(CfgStore::getC(m_cfg, QLatin1String(section), QLatin1String(key)), section,
                     key, defaultValue);
    }
    // Reads file0= … file9= in order and stops at the first value under three characters. With
    // file0 "a.c", file1 empty and file2 "b.c", only "a.c" is loaded.
    QStringList list(const SettingKey& k) const
    {
        QStringList out;
        for (int n = 0; n < kSettingListLength; ++n) {
            const QString v = CfgStore::getS(m_cfg, k.sectionName(), k.listKey(n));
            if (v.size() < 3)
                break;
            out << v;
        }
        return out;
    }

private:
    int check(const CfgInt& v, const char* section, const char* key, int defaultValue) const
    {
        // There are three outcomes. A missing key gives the default silently and Ok gives the
        // value. Anything else is recorded with its raw text and replaced by the default.
        if (v.status == CfgIntStatus::NotFound)
            return defaultValue;
        if (v.status == CfgIntStatus::Ok)
            return v.value;
        if (m_damage)
            m_damage->append({QLatin1String(section), QLatin1String(key), v.text});
        return defaultValue;
    }
    const QStringList& m_cfg;
    QList<CfgDamage>* m_damage;
};

} // namespace

int Settings::rightMarginColumn() const
{
    // Index 0 gives column 60 and 2 gives 120; 1 and any other value give 80.
    switch (rightMarginIndex) {
    case 0: return 60;
    case 2: return 120;
    default: return 80;
    }
}

QStringList defaultMainConfigLines()
{
    QStringList out;
    const char* section = nullptr;
    for (const SettingKey& k : settingKeys()) {
        // Starts a new section header whenever the section differs from the previous entry's, with
        // a blank line between sections. Adjacent entries of "[caret]" share one header, while a
        // section repeated later in the table would get a second.
        if (!section || qstrcmp(section, k.section) != 0) {
            if (section)
                out << QString();
            out << QLatin1Char('[') + k.sectionName() + QLatin1Char(']');
            section = k.section;
        }
        switch (k.type) {
        case SettingType::Flag:
        case SettingType::Number:
        case SettingType::Colour:
            out << k.keyName() + QString::number(k.defaultValue) + QLatin1Char(';');
            break;
        case SettingType::Text:
            out << k.keyName() + QString::fromUtf8(k.defaultText) + QLatin1Char(';');
            break;
        case SettingType::List:
            for (int n = 0; n < kSettingListLength; ++n)
                out << k.listKey(n) + QLatin1Char(';');
            break;
        case SettingType::Paths:
            for (const QString& line :
                 QString::fromUtf8(k.defaultText).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                out << line + QLatin1Char(';');
            break;
        }
    }
    return out;
}

QStringList defaultUserTextLines()
{
    // Ten empty numbered entries, "0=;" to "9=;", under "[sentence]".
    QStringList out{QStringLiteral("[sentence]")};
    for (int n = 0; n < 10; ++n)
        out << QStringLiteral("%1=;").arg(n);
    return out;
}

Settings loadSettings(const QStringList& cfg, QList<CfgDamage>* damage)
{
    const Reader r(cfg, damage);
    Settings st;
    for (const SettingKey& k : settingKeys()) {
        // Skips "[want tab]" and the output area's shown flag, so those members keep the struct's
        // own initial values.
        if (!k.read)
            continue;
        switch (k.type) {
        case SettingType::Flag:
            if (k.flag)
                st.*k.flag = r.b(k.section, k.key, k.defaultValue != 0);
            break;
        case SettingType::Number:
            st.*k.number = r.i(k.section, k.key, k.defaultValue);
            break;
        case SettingType::Colour:
            st.*k.number = r.c(k.section, k.key, k.defaultValue);
            break;
        case SettingType::Text:
            // A missing name stays empty: the window falls back to the default font.
            st.*k.text = r.s(k.section, k.key);
            break;
        case SettingType::List:
            st.*k.list = r.list(k);
            break;
        case SettingType::Paths:
            break; // loadExtFileList: the files must exist
        }
    }
    st.lastPageIndex = qMax(0, st.lastPageIndex);
    // Resets an out-of-range margin index, such as 5, to the key's default 1 without a damage
    // entry.
    if (!settingKey(&Settings::rightMarginIndex).range.contains(st.rightMarginIndex))
        st.rightMarginIndex = settingKey(&Settings::rightMarginIndex).defaultValue;
    return st;
}

// Runs two passes over the dialog-edited numeric keys that have a limited range. Each value
// outside its range is reported with its current number and set to the key's default, so tab width
// 6 is reported as "6" and becomes 2.
void validateDialogSettings(Settings& s, QList<CfgDamage>* damage)
{
    // Ranges first, then the keys with a list of choices (the tab width), the order the
    // damage has always been reported in.
    for (const bool choices : {false, true})
        for (const SettingKey& k : settingKeys()) {
            // Keeps plain-range keys for the first pass and choice-list keys for the second; kAny
            // ranges and keys without an int member are never checked.
            if (!k.dialog || !k.number || !k.range.limited() || (k.range.only[0] != 0) != choices)
                continue;
            int& v = s.*k.number;
            if (k.range.contains(v))
                continue;
            if (damage)
                damage->append({k.sectionName(), k.keyName(), QString::number(v)});
            v = k.defaultValue;
        }
}

// Writes every dialog-edited key from s into cfg and leaves run-state keys as they are.
void writeDialogSettings(QStringList& cfg, const Settings& s)
{
    for (const SettingKey& k : settingKeys()) {
        if (!k.dialog)
            continue;
        switch (k.type) {
        case SettingType::Flag:
            CfgStore::setB(cfg, k.sectionName(), k.keyName(), s.*k.flag);
            break;
        case SettingType::Number:
            CfgStore::setI(cfg, k.sectionName(), k.keyName(), s.*k.number);
            break;
        case SettingType::Colour:
            CfgStore::setC(cfg, k.sectionName(), k.keyName(), s.*k.number);
            break;
        case SettingType::Text:
            CfgStore::setS(cfg, k.sectionName(), k.keyName(), s.*k.text);
            break;
        case SettingType::List:
        case SettingType::Paths:
            break; // lists are the run state's; "[extensionfile]" is written by commit()
        }
    }
}

// Scans every line containing "duplicate=", in any section, and lets the last such line decide.
// The result is true only if the character right after the key is '1', so "duplicate=1;" gives
// true and "duplicate=;" false.
bool duplicateAllowedFromLines(const QStringList& lines)
{
    const QString key = settingKey(&Settings::duplicateAllowed).keyName();
    bool allowed = false;
    for (const QString& line : lines)
        if (line.contains(key))
            allowed = line.size() > key.size() && line[key.size()] == QLatin1Char('1');
    return allowed;
}

bool readDuplicateAllowed(const QString& programDir)
{
    // Reads the main file directly from ../cfg relative to the program directory; a file that
    // cannot be opened means duplicates are not allowed.
    QFile f(programDir + QStringLiteral("/../cfg/") + QLatin1String(kMainCfgFile));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return duplicateAllowedFromLines(cfgLinesFromBytes(f.readAll()));
}

QString resolveCfgPath(const QString& base, const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes, then the path is made absolute against base and cleaned: base
    // "/a/bin" with "..\ext\c.zkw" gives "/a/ext/c.zkw".
    return QDir::cleanPath(QDir(base).absoluteFilePath(p));
}

QStringList loadExtFileList(QStringList& cfg, const QString& programDir)
{
    const QString section = extensionFilesKey().sectionName();
    QStringList out;
    int offset = 1;
    for (;;) {
        const QString value = CfgStore::getP(cfg, section, offset);
        if (value.isEmpty())
            break;
        const QString path = resolveCfgPath(programDir, value);
        // A value naming a folder ends the list, as does an empty value.
        if (value.endsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('\\')) ||
            QFileInfo(path).fileName().isEmpty())
            break;
        if (QFileInfo(path).isFile()) {
            out << path;
            ++offset;
        } else {
            // A missing file is removed from cfg and the offset is kept, so the next value is read
            // at the same position. The removal exists only in cfg until cfg is written.
            CfgStore::deleteValue(cfg, section, offset);
        }
    }
    return out;
}

QStringList loadUserTexts(const QStringList& userTextLines)
{
    // Rejoins the lines with CRLF so getLS can search one text for the keys "0" to "9"; the result
    // always has ten entries.
    const QString text = userTextLines.join(QStringLiteral("\r\n"));
    QStringList out;
    for (int n = 0; n < 10; ++n)
        out << CfgStore::getLS(text, QString::number(n));
    return out;
}

void writeRunState(QStringList& cfg, const RunState& st)
{
    const auto number = [&cfg](int Settings::*field, int v) {
        const SettingKey& k = settingKey(field);
        CfgStore::setI(cfg, k.sectionName(), k.keyName(), v);
    };
    const auto flag = [&cfg](bool Settings::*field, bool v) {
        const SettingKey& k = settingKey(field);
        CfgStore::setB(cfg, k.sectionName(), k.keyName(), v);
    };
    const auto entry = [&cfg](QStringList Settings::*field, int n, const QString& v) {
        const SettingKey& k = settingKey(field);
        CfgStore::setS(cfg, k.sectionName(), k.listKey(n), v);
    };
    number(&Settings::formHeight, st.height);
    number(&Settings::formWidth, st.width);
    number(&Settings::formTop, st.top);
    number(&Settings::formLeft, st.left);
    number(&Settings::editPaneWidth, st.editPaneWidth);
    number(&Settings::projectPaneWidth, st.projectPaneWidth);
    flag(&Settings::projectPaneShown, st.projectPaneShown);
    number(&Settings::outputPaneHeight, st.outputPaneHeight);
    flag(&Settings::outputPaneShown, st.outputPaneShown);
    // Writes only as many history slots as the lists hold; higher slots keep their old text.
    for (int n = 0; n < st.fileHistory.size(); ++n)
        entry(&Settings::fileHistory, n, st.fileHistory[n]);
    for (int n = 0; n < st.projectHistory.size(); ++n)
        entry(&Settings::projectHistory, n, st.projectHistory[n]);
    number(&Settings::lastPageIndex, st.lastPageIndex);
    for (int n = 0; n < kSettingListLength; ++n) {
        // A page slot is cleared when there is no such page or the page does not exist. An
        // existing page without a file name leaves its slot untouched.
        if (n >= st.pages.size() || !st.pages[n].exists) {
            entry(&Settings::lastFiles, n, QString());
            continue;
        }
        const PageEntry& p = st.pages[n];
        if (p.fileName.isEmpty())
            continue;
        // Stored as the name followed by its position, e.g. "a.c[1,40,1]".
        entry(&Settings::lastFiles, n, formatFileSpec(p.fileName, p.a, p.b, p.c));
    }
    // Clears all ten project slots first, then refills them with at most ten project files, and
    // only while the project pane is shown.
    for (int n = 0; n < kSettingListLength; ++n)
        entry(&Settings::lastProjects, n, QString());
    if (st.projectPaneShown)
        for (int n = 0; n < qMin<qsizetype>(kSettingListLength, st.projectFiles.size()); ++n)
            entry(&Settings::lastProjects, n, st.projectFiles[n]);
}

FileSpec parseFileSpec(const QString& text)
{
    FileSpec parsed;
    // A well-formed position at the very end wins, so that a "[" earlier in the path
    // (a folder named "[old]") does not cut the name.
    static const QRegularExpression tail(QStringLiteral("\\[(-?\\d+),(-?\\d+),(-?\\d+)\\]$"));
    const QRegularExpressionMatch m = tail.match(text);
    // capturedStart() > 0 demands a name before the bracket. A part that fails parseCfgInt, such
    // as a number too large, falls through to the bracket search below.
    if (m.hasMatch() && m.capturedStart() > 0) {
        int a = 1, b = 1, c = 1;
        if (parseCfgInt(m.captured(1), &a) && parseCfgInt(m.captured(2), &b) &&
            parseCfgInt(m.captured(3), &c)) {
            parsed.fileName = text.left(m.capturedStart());
            parsed.first = a;
            parsed.line = b;
            parsed.top = c;
            parsed.hasPosition = true;
            return parsed;
        }
    }
    // The last character is left out of the search, so a trailing '[' stays part of the name.
    // Otherwise the first '[' cuts the name: "a[x]/b.c[1,y,2]" gives "a".
    const qsizetype open = text.left(qMax<qsizetype>(0, text.size() - 1)).indexOf(QLatin1Char('['));
    if (open < 0) {
        parsed.fileName = text;
        return parsed;
    }
    // Damaged bracket part: the name before it, the caret at line 1.
    parsed.fileName = text.left(open);
    return parsed;
}

QString formatFileSpec(const QString& fileName, int a, int b, int c)
{
    // Inverse of parseFileSpec's matching branch: ("a.c", 1, 40, 1) gives "a.c[1,40,1]".
    return QStringLiteral("%1[%2,%3,%4]").arg(fileName).arg(a).arg(b).arg(c);
}

} // namespace Zun
