#pragma once
// Seams of the atomic write for its tests.

namespace Zun::Internal {

// While set, writes take the path of a file system that refuses unnamed temporary files:
// a named temporary from the start.
void refuseUnnamedTemporaryFiles(bool refuse);

} // namespace Zun::Internal
