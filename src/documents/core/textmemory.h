#pragma once

#include <QByteArray>
#include <QString>

namespace Zun {

// Bytes the machine can still give without swapping (MemAvailable of a meminfo text);
// -1 when the text does not say.
qint64 availableMemoryIn(const QByteArray& meminfo);
// The same for this machine now. Tests put a smaller machine in place with the source
// below; it returns the one it replaces (nullptr: /proc/meminfo).
qint64 availableMemory();
using AvailableMemorySource = qint64 (*)();
AvailableMemorySource setAvailableMemorySource(AvailableMemorySource source);

// The memory a file of this size takes while it is opened as text: the editor keeps one
// style byte beside each byte of text, and a file that must be decoded is held twice
// while it is read.
qint64 memoryForText(qint64 fileBytes);
// True when that is more than the machine has: opening may then run out of memory.
// Unknown memory (-1) never runs short.
bool textWouldRunShort(qint64 fileBytes, qint64 available);
// The question that offers a binary page instead.
QString binaryInsteadQuestion(const QString& path, qint64 fileBytes, qint64 available);

} // namespace Zun
