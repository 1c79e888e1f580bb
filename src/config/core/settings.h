#pragma once
// The program's settings as loaded from the main configuration file, the default
// content of the configuration files, the run state written back at every save and
// the file specification "path[a,b,c]" used by every file-opening path.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Zun {

// The font of editors and lists when the settings name none.
inline constexpr const char* kDefaultFontName = "ＭＳ ゴシック";
inline QString defaultFontName() { return QString::fromUtf8(kDefaultFontName); }
inline constexpr int kDefaultEditFontSize = 9;

inline constexpr const char* kMainCfgFile = "zunforo.zcf";
inline constexpr const char* kShortcutFile = "zunforo.zsc";
inline constexpr const char* kUserTextFile = "zunforo.zus";
inline constexpr const char* kTraceFile = "zunforo.zct";

struct Settings {
    bool duplicateAllowed = false;
    bool reopenFiles = false;
    QStringList lastFiles;
    bool reopenProject = false;
    QStringList lastProjects;
    int lastPageIndex = 0;
    QString editFontName;
    int editFontSize = 9;
    QString searchFontName;
    int searchFontSize = 11;
    QString clipFontName;
    int clipFontSize = 11;
    QString projectFontName;
    int projectFontSize = 9;
    int cursorTraceMax = 0;
    bool useTab = true;
    int tabWidth = 2;
    bool showLineEnd = false;
    bool showTab = true;
    bool showSpace = false;
    bool autoIndent = true;
    bool smartTab = false;
    bool caretPastEol = true;
    bool smartHome = true;
    bool smartEnd = true;
    int editTabPos = 0;
    int outputTabPos = 1;
    int projectTabPos = 0;
    int outputLayout = 1;
    int projectLayout = 1;
    bool rulerVisible = false;
    int rightMarginIndex = 1; // 0 → column 60, 1 → 80, 2 → 120
    int wordCandSource = 0;
    int weekdayMode = 1;
    int weekdayLang = 0;
    int formHeight = 600;
    int formWidth = 800;
    int formTop = 0;
    int formLeft = 0;
    int editPaneWidth = 800;
    int projectPaneWidth = 100;
    bool projectPaneShown = false;
    int outputPaneHeight = 100;
    bool outputPaneShown = false; // the output area always starts hidden
    bool prjColorsOwn = true;
    int prjBackColor = 0;
    int prjTextColor = 16777215;
    int prjLineColor = 16777215;
    bool outColorsOwn = true;
    int outBackColor = 0;
    int outTextColor = 16777215;
    int bookmarkImageSet = 0;
    QStringList fileHistory;
    QStringList projectHistory;

    int rightMarginColumn() const;
};

// A value that could not be read; the key's default was used instead.
struct CfgDamage {
    QString section;
    QString key;
    QString value;
};

QStringList defaultMainConfigLines();

// Whether several instances may run, read straight from the main configuration lines:
// the last line containing "duplicate=" decides, and only when the key starts the line
// ("duplicate=1;"), since the flag is the eleventh character of the line.
bool duplicateAllowedFromLines(const QStringList& lines);
// The same from the main configuration file beside the program (programDir/../cfg).
// A missing or unreadable file allows no duplicates.
bool readDuplicateAllowed(const QString& programDir);

// Resolves the "[extensionfile]" lines against the program's folder ("\\" or "/" as
// separator) and returns the group files that exist. Lines naming a missing file are
// removed from cfg, so they disappear at the next save.
QStringList loadExtFileList(QStringList& cfg, const QString& programDir);
// A path from a settings file, either separator, relative to base.
QString resolveCfgPath(const QString& base, const QString& path);
QStringList defaultUserTextLines();

// Reads every setting through the key table (settingkeys.h), in the file's order.
// Integer values that are not numbers take the key's default and are reported in
// *damage (when given); the list itself is left as it is. A key missing from the file
// takes its default (the value of the default file), so that a file cut short still
// opens a window of the usual size.
Settings loadSettings(const QStringList& cfg, QList<CfgDamage>* damage = nullptr);

// The values every control of the options dialog can show. A value outside its control's
// range takes the key's default and is reported, as a value that is not a number is.
void validateDialogSettings(Settings& settings, QList<CfgDamage>* damage);
// Writes the keys the options dialog edits into the main configuration lines (existing
// lines only).
void writeDialogSettings(QStringList& cfg, const Settings& settings);

// The ten user texts "0=" … "9=" of the user-text file; each may span several lines.
QStringList loadUserTexts(const QStringList& userTextLines);

// The entry of one open page in "[lastfile]".
struct PageEntry {
    bool exists = false;  // false: no page with this index
    QString fileName;     // empty: a page never saved (its line is left alone)
    int a = 1, b = 1, c = 1;
};

struct RunState {
    int height = 600, width = 800, top = 0, left = 0;
    int editPaneWidth = 800;
    int projectPaneWidth = 100;
    bool projectPaneShown = false;
    int outputPaneHeight = 100;
    bool outputPaneShown = false;
    QStringList fileHistory;
    QStringList projectHistory;
    int lastPageIndex = -1; // -1 when no page is open
    QList<PageEntry> pages; // index i = document page i; entries beyond 10 are not stored
    QStringList projectFiles; // only stored while the project area is shown
};

// Copies window geometry, histories and the open pages into the main configuration.
// Only existing lines change.
void writeRunState(QStringList& cfg, const RunState& state);

struct FileSpec {
    QString fileName;
    int column = 1;
    int line = 1;
    int top = 1;
    bool hasPosition = false; // a complete "[a,b,c]" part was split off
    int first = 1;            // the number before the first comma (0 marks a binary page)
};

// Splits a trailing "[a,b,c]" off a file name. A damaged bracket part leaves the caret
// at line 1 instead of failing.
FileSpec parseFileSpec(const QString& text);

QString formatFileSpec(const QString& fileName, int a, int b, int c);

} // namespace Zun
