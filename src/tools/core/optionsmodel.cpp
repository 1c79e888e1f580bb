/*
 * Edits configuration text as lists of lines, section by section, and keeps the options dialog's
 * working copy in OptionsModel. The constructor builds the copy from an OptionsInput: it validates
 * the settings, reads one shortcut per command from each category's section, and pairs each
 * language group with its "[extensionfile]" value. The methods that add, rename and delete groups
 * change only memory, and m_edit allows one such edit until commit() resets it. commit() writes
 * each changed group file and then rebuilds the three configuration texts from the input's lines.
 * Only the values that differ from what was loaded are replaced, so untouched lines keep their
 * spelling.
 */
#include "tools/core/optionsmodel.h"

#include "config/core/cfgstore.h"
#include "config/core/settingkeys.h"
#include "config/core/shortcut.h"
#include "documents/core/atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Zun {

namespace {

// keyWithEq carries its "=", so "ext=" cannot match a longer key such as "extra=". Letter case is
// ignored.
bool startsWithKey(const QString& line, const QString& keyWithEq)
{
    return line.startsWith(keyWithEq, Qt::CaseInsensitive);
}

// Any line that begins with "[" ends the section that the scans below walk through.
bool isHeader(const QString& line)
{
    return line.startsWith(QLatin1Char('['));
}

// Sets the line of exactly this key inside its own section, adding the line (and the
// section) when missing. The store's setters match keys by substring and search past
// the section's end, which in a hand-edited group file can hit another section's line.
void setInSection(QStringList& lines, const QString& section, const QString& keyWithEq,
                  const QString& value)
{
    const QString line = keyWithEq + value + QLatin1Char(';');
    const int h = CfgStore::findSection(lines, section);
    // When the section is missing, a blank separator line is added unless the list is empty or
    // already ends blank; then the header and the key line are appended.
    if (h < 0) {
        if (!lines.isEmpty() && !lines.last().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    // last follows the section's last non-empty line, so a new key goes before the blank lines
    // that separate the next section. For "[color]", "a=1;", "", "[x]", the line is inserted after
    // "a=1;".
    int last = h;
    for (int i = h + 1; i < lines.size() && !isHeader(lines[i]); ++i) {
        if (startsWithKey(lines[i], keyWithEq)) {
            // Only the text between the key and its first ";" is replaced, and whatever follows
            // that ";" is kept. With value ".cpp", "ext=.c;rest" becomes "ext=.cpp;rest". A line
            // with no ";" gets one appended.
            const qsizetype start = keyWithEq.size();
            const qsizetype end = lines[i].indexOf(QLatin1Char(';'), start);
            lines[i] =
                lines[i].left(start) + value + (end < 0 ? QStringLiteral(";") : lines[i].mid(end));
            return;
        }
        if (!lines[i].isEmpty())
            last = i;
    }
    lines.insert(last + 1, line);
}

// Returns the text between the key and the first ";", or up to the end of the line. A missing
// section, a missing key and an empty value all give an empty string.
QString valueInSection(const QStringList& lines, const QString& section, const QString& keyWithEq)
{
    const int h = CfgStore::findSection(lines, section);
    if (h < 0)
        return QString();
    for (int i = h + 1; i < lines.size() && !isHeader(lines[i]); ++i)
        if (startsWithKey(lines[i], keyWithEq)) {
            const qsizetype end = lines[i].indexOf(QLatin1Char(';'), keyWithEq.size());
            return lines[i].mid(keyWithEq.size(), end < 0 ? -1 : end - keyWithEq.size());
        }
    return QString();
}

bool asciiEqualNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Replaces every occurrence of from, not just the first one.
QString replaceNoCase(QString text, const QString& from, const QString& to)
{
    return text.replace(from, to, Qt::CaseInsensitive);
}

// Keys a shortcut field can name. Beyond the letters, digits and F-keys these are the
// names the shortcut parser reads back.
QString keyName(int key)
{
    // The Qt codes for digits and letters are the codes of the uppercase characters, so Key_A
    // gives "A".
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QChar(char16_t(key));
    // Key_F3 minus Key_F1, plus 1, gives "F3".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // Return and Enter share the name "ENTER". A key with no name gives an empty string, which
    // leaves keyFieldText with only its prefix.
    switch (key) {
    case Qt::Key_Home:
        return QStringLiteral("HOME");
    case Qt::Key_End:
        return QStringLiteral("END");
    case Qt::Key_Up:
        return QStringLiteral("UP");
    case Qt::Key_Down:
        return QStringLiteral("DOWN");
    case Qt::Key_Right:
        return QStringLiteral("RIGHT");
    case Qt::Key_Left:
        return QStringLiteral("LEFT");
    case Qt::Key_Tab:
        return QStringLiteral("TAB");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("ENTER");
    case Qt::Key_Space:
        return QStringLiteral("SPACE");
    case Qt::Key_PageUp:
        return QStringLiteral("PGUP");
    case Qt::Key_PageDown:
        return QStringLiteral("PGDN");
    case Qt::Key_Insert:
        return QStringLiteral("INS");
    case Qt::Key_Delete:
        return QStringLiteral("DEL");
    case Qt::Key_Backspace:
        return QStringLiteral("BKSP");
    default:
        return QString();
    }
}

// Keys that do nothing on their own in the field: typing them leaves it as it was.
bool keptWithoutModifier(int key)
{
    // Enter, Delete, Backspace and Insert are not in this set, so pressing one of them bare clears
    // the field.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
        (key >= Qt::Key_F1 && key <= Qt::Key_F12))
        return true;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        return true;
    default:
        return false;
    }
}

// Only keys marked dialog are copied, through whichever of the flag, number and text member
// pointers the key sets. Every other field of to keeps its value.
void copyDialogFields(Settings& to, const Settings& from)
{
    for (const SettingKey& k : settingKeys()) {
        if (!k.dialog)
            continue;
        if (k.flag)
            to.*k.flag = from.*k.flag;
        if (k.number)
            to.*k.number = from.*k.number;
        if (k.text)
            to.*k.text = from.*k.text;
    }
}

// The name of the section in the main configuration that lists the group files, one value per
// line.
const QString kExtSection = extensionFilesKey().sectionName();

} // namespace

// Width 4 gives choice 1, width 8 gives 2, and any other width gives 0. tabWidthFromChoice maps 1
// to 4, 2 to 8 and anything else to 2, so width 3 comes back as 2.
int tabWidthChoice(int width)
{
    return width == 4 ? 1 : width == 8 ? 2 : 0;
}

int tabWidthFromChoice(int choice)
{
    return choice == 1 ? 4 : choice == 2 ? 8 : 2;
}

// A CR followed by LF counts as one break. A lone CR, LF, U+2028 or U+2029 each counts as one
// break too. For example, "a\r\nb;c" becomes "a bc".
QString cleanOptionField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar(0x2028) ||
            ch == QChar(0x2029)) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (ch != QLatin1Char(';')) {
            out += ch;
        }
    }
    return out;
}

// Sections are separated by blank lines. commit uses the same kColourKeys strings as its key
// prefixes, so it finds and fills these colour lines.
QStringList newGroupDefinitionLines()
{
    QStringList out{QStringLiteral("[extensionname]"), QStringLiteral("name=;"),    QString(),
                    QStringLiteral("[colorsel]"),      QStringLiteral("default=;"), QString(),
                    QStringLiteral("[color]")};
    for (const char* key : kColourKeys)
        out << QLatin1String(key) + QLatin1Char(';');
    out << QString() << QStringLiteral("[syskeywd]") << QStringLiteral("key=;") << QString()
        << QStringLiteral("[usrkeywd]") << QStringLiteral("key=;") << QString()
        << QStringLiteral("[fileext]") << QStringLiteral("ext=;");
    return out;
}

QString keyFieldText(int key, Qt::KeyboardModifiers modifiers, const QString& current)
{
    // Some systems report a modifier key's own press without its flag.
    if (key == Qt::Key_Control)
        modifiers |= Qt::ControlModifier;
    else if (key == Qt::Key_Shift)
        modifiers |= Qt::ShiftModifier;
    else if (key == Qt::Key_Alt)
        modifiers |= Qt::AltModifier;
    // Pressing Ctrl+Shift with S gives "Ctrl+Shift+S". Pressing Ctrl alone gets the Ctrl flag
    // forced above and has no key name, so the result is "Ctrl+".
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // With no modifier the field either stays as it was or is cleared; it never shows a bare key.
    if (!ctrl && !shift && !alt)
        return keptWithoutModifier(key) ? current : QString();
    QString prefix;
    if (ctrl)
        prefix += QStringLiteral("Ctrl+");
    if (shift)
        prefix += QStringLiteral("Shift+");
    if (alt)
        prefix += QStringLiteral("Alt+");
    return prefix + keyName(key);
}

QString shortcutListText(int shortcut)
{
    // 0 means no shortcut is assigned.
    return shortcut == 0 ? QString() : shortcutToText(shortcut);
}

// ---- model --------------------------------------------------------------------------

OptionsModel::OptionsModel(const OptionsInput& input) : settings(input.settings), m_in(input)
{
    m_extDir = input.extDir;
    // The copy's settings are corrected to valid values here, and the list of damaged values is
    // thrown away.
    QList<CfgDamage> ignored;
    validateDialogSettings(settings, &ignored);
    userTexts = loadUserTexts(input.userTextLines);
    // Each category's vector has one slot per command. Slot i is read from the line keyed by the
    // number i in that category's section, for example "0".
    for (int c = 0; c < kMenuCategoryCount; ++c) {
        const auto cat = MenuCategory(c);
        const QString section = categorySection(cat);
        const size_t n = commands(cat).size();
        keys[c].assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            keys[c][i] = CfgStore::getSC(input.shortcutLines, section, QString::number(i));
    }
    // The "[extensionfile]" value of each group, so that an unchanged list is written
    // back exactly as it was.
    QStringList values;
    const int h = CfgStore::findSection(input.cfgLines, kExtSection);
    // Collection stops at the first blank line or header. A line without ";" is kept whole,
    // because indexOf returns -1 and left(-1) returns the whole string.
    for (int i = h + 1; h >= 0 && i < input.cfgLines.size(); ++i) {
        const QString& line = input.cfgLines[i];
        if (line.isEmpty() || isHeader(line))
            break;
        values << line.left(line.indexOf(QLatin1Char(';')));
    }
    for (int i = 0; i < input.groups.size(); ++i) {
        const ExtGroup& e = input.groups[i];
        OptionGroup g;
        g.path = e.path;
        g.storedName = e.name;
        g.name = e.name;
        g.sysKeywords = e.sysKeywords;
        g.userKeywords = e.userKeywords;
        g.fileExts = e.fileExts;
        g.colourChoice = choiceFromStoredSet(e.colorSel);
        g.colours = e.colours;
        // value() gives an empty list when groupLines is shorter than groups.
        g.lines = input.groupLines.value(i);
        // The first stored value that resolves to this group's cleaned path wins. A group with no
        // match keeps cfgLine empty, and commit then writes a new relative path for it.
        for (const QString& v : std::as_const(values))
            if (resolveCfgPath(input.programDir, v) == QDir::cleanPath(e.path)) {
                g.cfgLine = v;
                break;
            }
        groups << g;
    }
}

QStringList OptionsModel::colourSetNames() const
{
    QStringList names;
    // The seven built-in sets come first, so the group at position n is entry 7 + n.
    for (int n = 0; n < 7; ++n)
        names << builtinColourSetName(n);
    for (const OptionGroup& g : groups)
        names << g.name;
    return names;
}

int OptionsModel::storedColourSet(int group) const
{
    const OptionGroup& g = groups[group];
    // Choice 3, for example, is stored as set 2.
    if (g.colourChoice >= 1 && g.colourChoice <= 7)
        return g.colourChoice - 1;
    // The group entries only: a group named like a built-in set still means its own.
    const QStringList names = colourSetNames();
    for (int i = kFirstOwnColourSet; i < names.size(); ++i)
        if (asciiEqualNoCase(names[i], g.name))
            return i;
    return 999;
}

int OptionsModel::choiceFromStoredSet(int colourSet)
{
    // Stored sets 0 to 6 become choices 1 to 7, and any other number becomes 0: 6 gives 7, 12
    // gives 0.
    return colourSet >= 0 && colourSet <= 6 ? colourSet + 1 : 0;
}

int OptionsModel::groupForExtension(const QString& ext) const
{
    if (ext.isEmpty())
        return -1;
    // The match is on a substring, so ".c" finds a group whose text is ".cpp".
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].fileExts.contains(ext, Qt::CaseInsensitive))
            return i;
    return -1;
}

int OptionsModel::groupNamedLikeExtension(const QString& ext) const
{
    for (int i = 0; i < groups.size(); ++i)
        if (asciiEqualNoCase(QLatin1Char('.') + groups[i].name, ext))
            return i;
    return -1;
}

GroupNameCheck OptionsModel::checkNewName(const QString& name, int except) const
{
    // This test comes first, so after one edit even a valid name is refused.
    if (m_edit != GroupEdit::None)
        return GroupNameCheck::AlreadyEdited;
    if (name.trimmed().isEmpty())
        return GroupNameCheck::Empty;
    // The name becomes the group file's name: it must stay a plain name inside the group
    // folder on any system the files travel to, and fit on its "name=...;" line.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|;");
    for (const QChar ch : name)
        if (forbidden.contains(ch) || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return GroupNameCheck::Invalid;
    if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return GroupNameCheck::Invalid;
    QStringList others;
    for (int i = 0; i < groups.size(); ++i)
        if (i != except)
            others << groups[i].name;
    // A substring test on the whole list, as names were always checked: "HTML" is taken
    // while "XHTML" exists.
    if (others.join(QStringLiteral("\r\n")).contains(name, Qt::CaseInsensitive))
        return GroupNameCheck::Duplicate;
    return GroupNameCheck::Ok;
}

GroupNameCheck OptionsModel::addGroup(const QString& name)
{
    const GroupNameCheck check = checkNewName(name, -1);
    if (check != GroupNameCheck::Ok)
        return check;
    // The new group's path stays empty, and commit treats an empty path as a group to create.
    if (QFileInfo::exists(QDir(m_extDir).filePath(name + QStringLiteral(".zkw"))))
        return GroupNameCheck::FileExists;
    OptionGroup g;
    g.storedName = name;
    g.name = name;
    g.colourChoice = 0;
    // A new group starts with the colours of documents outside every group, not black.
    g.colours = builtinColourSet(kDefaultColourSet);
    g.lines = newGroupDefinitionLines();
    groups << g;
    m_edit = GroupEdit::Added;
    // The group added last sits at the end of the list.
    m_editedGroup = int(groups.size()) - 1;
    return GroupNameCheck::Ok;
}

QString OptionsModel::targetFileName(const OptionGroup& g) const
{
    const QString fileName = QFileInfo(g.path).fileName();
    const QString from = g.storedName + QStringLiteral(".zkw");
    // For file "C.zkw", stored name "c" and name "cpp", the result is "cpp.zkw". A file whose name
    // does not contain the stored name plus ".zkw", such as "lang1.zkw", keeps its name, so it is
    // not moved.
    if (g.storedName.isEmpty() || !fileName.contains(from, Qt::CaseInsensitive))
        return fileName;
    return replaceNoCase(fileName, from, g.name + QStringLiteral(".zkw"));
}

GroupNameCheck OptionsModel::renameGroup(int group, const QString& name)
{
    if (m_edit != GroupEdit::None)
        return GroupNameCheck::AlreadyEdited;
    // An index out of range is reported as Empty.
    if (group < 0 || group >= groups.size())
        return GroupNameCheck::Empty;
    // The length rule applies only to renaming. A trimmed "ab" gives TooShort, and spaces alone
    // give Empty.
    if (name.trimmed().size() <= 2)
        return name.trimmed().isEmpty() ? GroupNameCheck::Empty : GroupNameCheck::TooShort;
    const GroupNameCheck check = checkNewName(name, group);
    if (check != GroupNameCheck::Ok)
        return check;
    // The rename is tried on a copy, so groups stays unchanged while the file check runs.
    OptionGroup renamed = groups[group];
    renamed.name = name;
    const QString target = targetFileName(renamed);
    // The check only applies when the file name would actually change.
    if (target != QFileInfo(renamed.path).fileName() &&
        QFileInfo::exists(QFileInfo(renamed.path).dir().filePath(target)))
        return GroupNameCheck::FileExists;
    groups[group].name = name;
    m_edit = GroupEdit::Renamed;
    m_editedGroup = group;
    return GroupNameCheck::Ok;
}

GroupNameCheck OptionsModel::deleteGroup(int group)
{
    if (m_edit != GroupEdit::None)
        return GroupNameCheck::AlreadyEdited;
    if (group < 0 || group >= groups.size())
        return GroupNameCheck::Empty;
    // commit writes the group list without this entry.
    groups.removeAt(group);
    m_edit = GroupEdit::Deleted;
    m_editedGroup = group;
    return GroupNameCheck::Ok;
}

KeyCheckResult OptionsModel::checkKey(MenuCategory category, int index, const QString& text) const
{
    KeyCheckResult r;
    // Blank text returns the defaults: status Empty and shortcut 0.
    if (text.trimmed().isEmpty())
        return r;
    r.shortcut = shortcutFromText(text);
    if (r.shortcut == 0) {
        r.status = KeyCheck::NoKey;
        return r;
    }
    // Combinations, not texts: "Ctrl+Shift+A" is the stored "Shift+Ctrl+A".
    for (int c = 0; c < kMenuCategoryCount; ++c)
        for (size_t i = 0; i < keys[c].size(); ++i) {
            // The field's own slot is skipped, so entering again the key it already holds is not
            // reported as a duplicate.
            if (MenuCategory(c) == category && int(i) == index)
                continue;
            if (keys[c][i] == r.shortcut) {
                r.status = KeyCheck::Duplicate;
                r.category = MenuCategory(c);
                r.index = int(i);
                return r;
            }
        }
    // A reserved key counts as a duplicate unless this slot already holds it. The category is left
    // at its default, and index -1 marks the holder.
    if (reservedKeys.contains(r.shortcut) && key(category, index) != r.shortcut) {
        r.status = KeyCheck::Duplicate;
        r.index = -1;
        return r;
    }
    r.status = KeyCheck::Ok;
    return r;
}

KeyCheckResult OptionsModel::registerKey(MenuCategory category, int index, const QString& text)
{
    const KeyCheckResult r = checkKey(category, index, text);
    // An index outside the category passes the check but is not stored.
    if (r.status == KeyCheck::Ok && index >= 0 && size_t(index) < keys[int(category)].size())
        keys[int(category)][index] = r.shortcut;
    return r;
}

void OptionsModel::clearKey(MenuCategory category, int index)
{
    if (index >= 0 && size_t(index) < keys[int(category)].size())
        keys[int(category)][index] = 0;
}

int OptionsModel::key(MenuCategory category, int index) const
{
    const auto& v = keys[int(category)];
    // An index out of range reads as 0, meaning no key.
    return index >= 0 && size_t(index) < v.size() ? v[index] : 0;
}

bool OptionsModel::readConfigFile(const QString& path, QString* error, QList<CfgDamage>* damage)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QList<CfgDamage> found;
    const QStringList lines = cfgLinesFromBytes(f.readAll());
    Settings read = loadSettings(lines, &found);
    // The settings store puts any other right margin back to 80 without a word.
    const SettingKey& marginKey = settingKey(&Settings::rightMarginIndex);
    // The margin is read from the raw lines because loadSettings has already replaced an
    // out-of-range value. The entry records the text as it was written.
    const CfgInt margin = CfgStore::getI(lines, marginKey.sectionName(), marginKey.keyName());
    if (margin.status == CfgIntStatus::Ok && !marginKey.range.contains(margin.value))
        found.append({marginKey.sectionName(), marginKey.keyName(), margin.text});
    validateDialogSettings(read, &found);
    // Only the dialog's keys move into settings; the rest of what was read is discarded.
    copyDialogFields(settings, read);
    if (damage)
        *damage = found;
    return true;
}

QString OptionsModel::cfgValueFor(const OptionGroup& g) const
{
    // A value that was loaded is written back exactly as it was.
    if (!g.cfgLine.isEmpty())
        return g.cfgLine;
    // Written the way the stock lines are ("..\ext\c.zkw"); either separator reads back.
    QString rel = QDir(m_in.programDir).relativeFilePath(g.path);
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel;
}

CommitResult OptionsModel::commit()
{
    CommitResult r;
    QList<OptionGroup> kept;
    for (int n = 0; n < groups.size(); ++n) {
        OptionGroup g = groups[n];
        // The colour set is computed from position n in the current list, before any group is
        // dropped below.
        const int colourSet = storedColourSet(n);
        const bool added = g.path.isEmpty();
        if (added) {
            g.path = QDir(m_extDir).filePath(g.name + QStringLiteral(".zkw"));
            // The group is skipped and left out of kept, so it disappears from the list and from
            // the "[extensionfile]" section.
            if (QFileInfo::exists(g.path)) {
                r.problems
                    << QStringLiteral(
                           "%1 : 同じ名前のファイルが既にあるため、グループを追加しませんでした。")
                           .arg(QDir::toNativeSeparators(g.path));
                continue;
            }
        } else if (m_edit == GroupEdit::Renamed && n == m_editedGroup) {
            const QString target = QFileInfo(g.path).dir().filePath(targetFileName(g));
            if (target != g.path) {
                // QFile::rename never replaces an existing file.
                QFile file(g.path);
                if (file.rename(target)) {
                    g.path = target;
                    g.cfgLine.clear();
                } else {
                    r.problems << QStringLiteral("%1 : ファイル名を変更できませんでした。(%2)")
                                      .arg(QDir::toNativeSeparators(target), file.errorString());
                    g.name = g.storedName;
                }
            }
        }
        // Edits go into a copy of the loaded lines, and comparing that copy with g.lines shows
        // whether anything changed.
        QStringList lines = g.lines;
        const QString section = QStringLiteral("extensionname");
        // A file without a name is listed under its base name: keep it so unless renamed.
        if (g.name != g.storedName ||
            !valueInSection(lines, section, QStringLiteral("name=")).isEmpty() || added)
            setInSection(lines, section, QStringLiteral("name="), g.name);
        setInSection(lines, QStringLiteral("colorsel"), QStringLiteral("default="),
                     QString::number(colourSet));
        for (int k = 0; k < kColourCount; ++k)
            setInSection(lines, QStringLiteral("color"), QLatin1String(kColourKeys[k]),
                         QString::number(g.colours[k]));
        setInSection(lines, QStringLiteral("syskeywd"), QStringLiteral("key="),
                     cleanOptionField(g.sysKeywords));
        setInSection(lines, QStringLiteral("usrkeywd"), QStringLiteral("key="),
                     cleanOptionField(g.userKeywords));
        setInSection(lines, QStringLiteral("fileext"), QStringLiteral("ext="),
                     cleanOptionField(g.fileExts));
        // A file is written only when it is new or its lines changed. If writing fails, a new
        // group is dropped, and an existing group keeps the lines it was loaded with.
        if (added || lines != g.lines) {
            const WriteResult w = writeFileAtomically(g.path, cfgBytesFromLines(lines));
            if (!w.ok) {
                r.problems << w.message;
                if (added)
                    continue;
                lines = g.lines;
            }
        }
        g.lines = lines;
        // The saved name becomes the stored name, so a later commit finds the file under it.
        g.storedName = g.name;
        kept << g;
    }
    groups = kept;
    // Resetting the edit state allows one more add, rename or delete after this commit.
    m_edit = GroupEdit::None;
    m_editedGroup = -1;

    r.cfgLines = m_in.cfgLines;
    writeDialogSettings(r.cfgLines, settings);
    // The group list's lines are removed up to the first blank line or header, and one line per
    // kept group is inserted in list order. If the section is missing, no list is written.
    const int h = CfgStore::findSection(r.cfgLines, kExtSection);
    if (h >= 0) {
        while (h + 1 < r.cfgLines.size() && !r.cfgLines[h + 1].isEmpty() &&
               !isHeader(r.cfgLines[h + 1]))
            r.cfgLines.removeAt(h + 1);
        for (int n = 0; n < groups.size(); ++n)
            r.cfgLines.insert(h + 1 + n, cfgValueFor(groups[n]) + QLatin1Char(';'));
    }

    r.shortcutLines = m_in.shortcutLines;
    for (int c = 0; c < kMenuCategoryCount; ++c) {
        const auto cat = MenuCategory(c);
        const QString section = categorySection(cat);
        for (size_t i = 0; i < keys[c].size(); ++i) {
            const QString key = QString::number(i);
            // Untouched lines stay as written, whatever spelling they use.
            if (CfgStore::getSC(m_in.shortcutLines, section, key) == keys[c][i])
                continue;
            setInSection(r.shortcutLines, section, key + QLatin1Char('='),
                         shortcutToText(keys[c][i]));
        }
    }

    const QStringList before = loadUserTexts(m_in.userTextLines);
    // The lines are joined with "\r\n" because each user text stores its line breaks the same way,
    // so a value can span lines.
    QString text = m_in.userTextLines.join(QStringLiteral("\r\n"));
    for (int n = 0; n < 10; ++n) {
        const QString value = userTexts.value(n);
        if (value == before.value(n))
            continue;
        // The key at the start of a line: "0=" must not be found inside another text.
        const QString key = QString::number(n) + QLatin1Char('=');
        qsizetype at = 0;
        // Take "0=ab;\r\n1=cd;" with text 1 changed to "x". at is 5, then 7, start is 9 and end is
        // 11, so "cd" becomes "x". A key not found is appended at the end.
        if (!text.startsWith(key)) {
            at = text.indexOf(QStringLiteral("\r\n") + key);
            if (at < 0) {
                text += QStringLiteral("\r\n") + key + value + QLatin1Char(';');
                continue;
            }
            at += 2;
        }
        const qsizetype start = at + key.size();
        const qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            text = text.left(start) + value + QLatin1Char(';');
        else
            text.replace(start, end - start, value);
    }
    // Splitting again turns a value that contains "\r\n" into several lines, as the file holds
    // them.
    r.userTextLines = text.split(QStringLiteral("\r\n"));
    return r;
}

} // namespace Zun
