#pragma once
// Positions exchanged between a text page and the hex view of its file. The editor
// counts UTF-8 bytes of its text with its own line breaks; the file holds a mark, another
// encoding and the document's line ending. Both directions go through the encoder the
// document saves with, so they agree with the bytes a save writes.

#include <QByteArray>
#include <QStringView>

namespace Zun {

// File offset of the text position `utf8Offset` (a character boundary of `utf8Text`):
// the mark's length plus the length of the encoded text before it.
qint64 fileOffsetOfText(const QByteArray& utf8Text, qint64 utf8Offset, QStringView encoding,
                        QStringView lineEnding);

// Text position (UTF-8 offset) of the character whose encoding holds file byte `offset`;
// a byte of the mark gives 0, a byte beyond the text its end. A line break written as
// two bytes maps both of them to the break.
qint64 textOffsetOfFileByte(const QByteArray& utf8Text, qint64 offset, QStringView encoding,
                            QStringView lineEnding);

} // namespace Zun
