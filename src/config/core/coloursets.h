#pragma once
// Colour sets: the eight built-in sets, the choice of a set by its number and the meaning of a
// stored colour value. Widgets convert the result with colourRgb(); nothing here draws.
#include "config/core/extgroups.h"

#include <QList>
#include <QString>
#include <array>

namespace Zun {

// One colour per key of kColourKeys, in the same order; values as stored in the files.
using ColourRecord = std::array<int, kColourCount>;

// Index into a ColourRecord; the order of kColourKeys.
enum class ColourKey : int {
    EditTextGen,
    EditBackgrnd,
    EditValStr,
    EditValInt,
    EditSymbol,
    EditKeyword,
    EditUsrKeywd,
    EditComment,
    EditPreproc,
    EditInlineAs,
    OutTextGen,
    OutBackgrnd,
    ClpTextGen,
    ClpBackgrnd,
    PrjTextGen,
    PrjBackgrnd,
    PrjTreeLine,
    RulerBg,
    RulerFg,
    Marker,
};

inline int colour(const ColourRecord& record, ColourKey key)
{
    return record[int(key)];
}

// Set numbers: -1 Default, 0 … 6 built in, 7 + i the own set of group i.
inline constexpr int kDefaultColourSet = -1;
inline constexpr int kFirstOwnColourSet = 7;

// The built-in set with number -1 … 6; other numbers give the Default set.
const ColourRecord& builtinColourSet(int number);
// Names of the built-in sets 0 … 6 as the options dialog lists them.
QString builtinColourSetName(int number);

// The set a colour-set number stands for. A number that names no set (below -1, or an own
// set of a group that is not loaded) falls back to the Default set.
ColourRecord selectColourSet(int number, const QList<ExtGroup>& groups);

// 0xRRGGBB of a stored value: blue·65536 + green·256 + red, or a negative system colour
// (0x80000000 + the system colour's index) resolved to the usual Windows value.
quint32 colourRgb(int value);

// The word at the caret is drawn black on this yellow whatever the set.
inline constexpr int kConstantForeground = 0;
inline constexpr int kConstantBackground = 65535;

} // namespace Zun
