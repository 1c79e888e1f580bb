#pragma once
// Reading and changing single values in a configuration file held as a list of lines.
//
// Line kinds: "[section]" headers, keyed lines "key=value;" and positional lines
// "value;". Files already written by the program rely on the exact matching rules
// below, so they are kept even where they look odd:
//  - a key is found by substring match on the text up to and including a line's first
//    "=", and the search runs past the end of its section;
//  - setters change existing lines only and never add one;
//  - positional readers count from the header (offset 1 = first line after it),
//    positional writers count from the first line after the header (offset 0).
#include <QString>
#include <QStringList>

namespace Zun {

enum class CfgIntStatus { Ok, NotFound, Invalid };

struct CfgInt {
    int value = 10; // the store's default for a missing key
    CfgIntStatus status = CfgIntStatus::NotFound;
    QString text;   // the raw value text, for messages about damaged values
};

// Decimal integer with an optional sign; false for anything else (empty, blanks, overflow).
bool parseCfgInt(const QString& text, int* out);

class CfgStore {
public:
    // Keyed values. Keys are passed with their trailing "=" ("width="), except the bare
    // numbers of the shortcut file.
    static bool getB(const QStringList& list, const QString& section, const QString& key);
    static QString getS(const QStringList& list, const QString& section, const QString& key);
    static CfgInt getI(const QStringList& list, const QString& section, const QString& key);
    // Empty value reads as 0; otherwise as getI (value 0 when missing).
    static CfgInt getC(const QStringList& list, const QString& section, const QString& key);
    // Shortcut as a Qt key combination (key | modifiers); 0 for none or unknown text.
    static int getSC(const QStringList& list, const QString& section, const QString& key);

    // Each setter returns whether a line was changed.
    static bool setB(QStringList& list, const QString& section, const QString& key, bool value);
    static bool setS(QStringList& list, const QString& section, const QString& key,
                     const QString& value);
    static bool setI(QStringList& list, const QString& section, const QString& key, int value);
    static bool setC(QStringList& list, const QString& section, const QString& key, int colour);
    static bool setSC(QStringList& list, const QString& section, const QString& key, int shortcut);

    // Positional values, counted from the header line (offset 1 = first line after it).
    static QString getP(const QStringList& list, const QString& section, int offset);
    static bool deleteValue(QStringList& list, const QString& section, int offset);
    // Positional writers, counted from the first line after the header (offset 0).
    static bool setP(QStringList& list, const QString& section, int offset, const QString& line);
    static bool setD(QStringList& list, const QString& section, int offset);
    // Inserts a line right after the header. A key that is part of the word "name" gets
    // the number of registered group files appended ("name3=...;").
    static bool setR(QStringList& list, const QString& section, const QString& key,
                     const QString& value, int registeredGroups);

    // Values inside one text that may span several lines (the user texts).
    // getLS takes the key without "=", setLS with it.
    static QString getLS(const QString& text, const QString& key);
    static bool setLS(QString& text, const QString& keyWithEq, const QString& value);

    static int findSection(const QStringList& list, const QString& section);
    static int findKey(const QStringList& list, const QString& section, const QString& key);

private:
    static bool replaceValue(QStringList& list, const QString& section, const QString& key,
                             const QString& newValue, bool singleChar);
};

// A configuration file's bytes as lines (CR, LF or CR LF breaks; a UTF-8 mark is dropped).
// Lossy on damaged bytes: read files through readCfgBytes, which says whether they were.
QStringList cfgLinesFromBytes(const QByteArray& bytes);

// What kept a settings file from reading cleanly. The program writes its settings as
// UTF-8 and has never written another encoding, so anything else is damage.
enum class CfgReadProblem {
    None,
    Empty,       // no bytes at all: the program never writes an empty file of defaults
    Utf16,       // starts with a UTF-16 byte-order mark
    NulBytes,    // binary content, or UTF-16 without a mark
    InvalidUtf8, // bytes that are not UTF-8 (another encoding, or binary)
    Truncated,   // the last line stops in the middle (no line break, no ";")
};

struct CfgRead {
    // Clean: every line. Damaged: only the lines that read cleanly (a UTF-16 file that
    // decodes cleanly gives all of its lines); the rest must come from the defaults.
    QStringList lines;
    CfgReadProblem problem = CfgReadProblem::None;
    int line = 0; // 1-based line of the first damage; 0 when it is the whole file
};

CfgRead readCfgBytes(const QByteArray& bytes);
// What was wrong, in words for the user ("… (3 行目)").
QString cfgReadProblemText(const CfgRead& read);
// Lines read from a damaged file completed from the file's default content: sections
// and keys the defaults have and the lines lack are added with their default values;
// what the lines have is kept as it is.
QStringList completeCfgLines(const QStringList& lines, const QStringList& defaults);
// Lines as written by the program: UTF-8, CR LF after each line, no mark.
QByteArray cfgBytesFromLines(const QStringList& lines);

} // namespace Zun
