/*
 * Holds the built-in colour sets as a per-key table, transposes it once into one ColourRecord per
 * set, and maps a set number either to a built-in record or to a loaded group's own colours.
 * colourRgb() turns a stored value into 0xRRGGBB for drawing; the value is either a blue-green-red
 * integer or a flagged system-colour index.
 */
#include "config/core/coloursets.h"

namespace Zun {

namespace {

// Columns: Default (-1), Light, Black, White, Gray, Green, Navy, Leaf; rows in key order.
constexpr int kBuiltin[kColourCount][8] = {
    {0, 0, 16777215, 0, 16777215, 16777215, 16777088, 32768},
    {16777215, 14548991, 0, 16777215, 4473924, 32768, 4194304, 15663086},
    {0, 32896, -2147483645, 10987431, 12632256, 10987431, 12632256, 8388608},
    {0, 255, 12615935, 12615935, 12615935, 12615935, 12615935, 12615935},
    {0, 4227200, 48059, 4227200, 12681858, 8454143, 8454143, 18504},
    {0, 29153, 16625922, 16625922, 16744448, 8454143, 65535, 189},
    {0, 255, 255, 255, 255, 255, 255, 255},
    {0, 6866706, 8454016, 6866706, 8454143, 8454016, 16777215, 8421376},
    {0, 32896, 8421504, 12632256, 32896, 32896, 32896, 32896},
    {0, 128, 128, 128, 128, 128, 128, 128},
    {0, 0, 16777215, 0, 16777215, 16777215, 16777088, 16777215},
    {16777215, 14548991, 0, 16777215, 4473924, 32768, 4194304, 15663086},
    {0, 0, 16777215, 0, 16777215, 16777215, 16777088, 32768},
    {16777215, 14548991, 0, 16777215, 4473924, 32768, 4194304, 15663086},
    {0, 0, 16777215, 0, 16777215, 16777215, 16777088, 32768},
    {16777215, 14548991, 0, 16777215, 4473924, 32768, 4194304, 15663086},
    {12632256, 13421568, 13421568, 12632256, 8421504, 14548991, 8421504, 14548991},
    {12632256, 11202802, 8421504, 14935011, 8421504, 6341142, 16744448, 6341142},
    {0, 7105644, 15263976, 7105644, 14408667, 13303754, 16777177, 15663086},
    {65280, 32896, 16777215, 16777215, 16777215, 8454143, 8454143, 8454143},
};

// Built once at start-up by transposing kBuiltin: column s of the table becomes set s, so kSets[0]
// is Default and kSets[4] holds the Gray column.
const std::array<ColourRecord, 8> kSets = [] {
    std::array<ColourRecord, 8> sets{};
    for (int s = 0; s < 8; ++s)
        for (int k = 0; k < kColourCount; ++k)
            sets[s][k] = kBuiltin[k][s];
    return sets;
}();

// GetSysColor values of a stock Windows 10 desktop, as 0xRRGGBB, by system colour index.
constexpr quint32 kSystemColours[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

const ColourRecord& builtinColourSet(int number)
{
    // Shifts -1 … 6 to the array index 0 … 7, so 3 (Gray) gives kSets[4]; any other number, such
    // as -2 or 7, reads kSets[0], the Default set.
    const int i = number >= -1 && number <= 6 ? number + 1 : 0;
    return kSets[i];
}

QString builtinColourSetName(int number)
{
    static const char* const names[] = {"Light", "Black", "White", "Gray", "Green", "Navy", "Leaf"};
    // -1 (Default) and anything outside 0 … 6 give an empty string.
    return number >= 0 && number <= 6 ? QString::fromLatin1(names[number]) : QString();
}

ColourRecord selectColourSet(int number, const QList<ExtGroup>& groups)
{
    if (number >= kFirstOwnColourSet) {
        // Own sets count from 7, so number 9 picks groups[2]; with only two groups loaded it falls
        // back to Default.
        const qsizetype group = qsizetype(number) - kFirstOwnColourSet;
        if (group < groups.size())
            return groups[group].colours;
        return builtinColourSet(kDefaultColourSet);
    }
    return builtinColourSet(number);
}

quint32 colourRgb(int value)
{
    if (value < 0) {
        // A negative value has its sign bit set. Its low byte is the system colour index and bits
        // 8 … 30 must be clear, so 0x80000005 returns kSystemColours[5], while 0x80000105 or an
        // index of 31 or more returns 0.
        const quint32 index = quint32(value) & 0xFFu;
        // Anything that is not a known system colour draws black rather than garbage.
        if ((quint32(value) & 0x7FFFFF00u) == 0 && index < std::size(kSystemColours))
            return kSystemColours[index];
        return 0;
    }
    const quint32 v = quint32(value);
    // Swaps the low and high bytes: stored 255 becomes 0xFF0000 and 0x123456 becomes 0x563412; any
    // bits above 23 are dropped.
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

} // namespace Zun
