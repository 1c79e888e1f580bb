#pragma once
// Every key of the main configuration file, once: its section, value type, default and
// the values the options dialog can show. Loading the settings, writing the default
// file, the dialog's range checks and every write back go through this table, so a key
// spelled here is spelled the same everywhere.
#include "config/core/settings.h"

#include <QString>
#include <array>
#include <span>

namespace Zun {

enum class SettingType {
    Flag,   // "0" / "1"
    Number, // a decimal integer
    Colour, // a decimal colour value
    Text,   // up to the ";"
    List,   // "file0=" … "file9=", read up to the first value shorter than 3 characters
    Paths   // positional lines ("[extensionfile]"), read by loadExtFileList
};

struct SettingRange {
    int low = 0;
    int high = -1; // low > high: any number
    // When the first is not 0: the value must be one of these (the tab widths).
    std::array<int, 3> only{};

    bool limited() const { return low <= high || only[0] != 0; }
    bool contains(int v) const
    {
        if (only[0] != 0)
            return v == only[0] || v == only[1] || v == only[2];
        return low > high || (v >= low && v <= high);
    }
};

struct SettingKey {
    const char* section;
    const char* key; // with its "="; a List's prefix without number and "="
    SettingType type;
    int defaultValue = 0;
    // Text: the default file's value; Paths: the default lines, each ended by ";".
    const char* defaultText = nullptr;
    SettingRange range{};
    // The setting it loads into; none for a key only written ("[want tab]").
    bool Settings::*flag = nullptr;
    int Settings::*number = nullptr;
    QString Settings::*text = nullptr;
    QStringList Settings::*list = nullptr;
    // False for a key written back but never read: the output area always starts hidden.
    bool read = true;
    // Edited by the options dialog, which writes it back on OK.
    bool dialog = false;

    QString sectionName() const { return QLatin1String(section); }
    QString keyName() const { return QLatin1String(key); }
    // A List's n-th key: "file3=".
    QString listKey(int n) const;
};

inline constexpr int kSettingListLength = 10;

// In the order of the default file.
std::span<const SettingKey> settingKeys();

// The entry of a setting; every field the table names has exactly one.
const SettingKey& settingKey(bool Settings::*field);
const SettingKey& settingKey(int Settings::*field);
const SettingKey& settingKey(QString Settings::*field);
const SettingKey& settingKey(QStringList Settings::*field);
// The positional lines of the language-group files ("[extensionfile]").
const SettingKey& extensionFilesKey();

} // namespace Zun
