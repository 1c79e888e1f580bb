#pragma once
// What the user types for the byte editor: numbers of the jump boxes and hex digit
// strings of the byte search.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Zun {

// A jump number: hexadecimal when the text holds a letter a–f/A–F or ends in "h"/"H"
// (one trailing suffix only), with an optional "0x" in front; otherwise decimal, where
// a leading "0x" also reads hexadecimal. Empty, non-numeric and overflowing entries
// give nothing.
std::optional<qint64> parseJumpNumber(const QString& text);

// Where the caret goes for an address jump to `n` over `size` bytes: n itself for
// 0 ≤ n ≤ size (n = size is the end of the data, with no byte to select); nothing
// for any other n.
std::optional<qint64> addressJumpTarget(qint64 n, qint64 size);

// The bytes of a hex digit string; blanks are dropped. Nothing when anything else than
// an even number of hex digits remains.
std::optional<QByteArray> parseHexDigits(const QString& text);
// Upper-case digits without blanks.
QString toHexDigits(const QByteArray& bytes);

} // namespace Zun
