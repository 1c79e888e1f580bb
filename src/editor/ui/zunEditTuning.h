#pragma once
class QsciScintillaBase;

namespace Zun {

// Keeps editing cost independent of the document's size. QScintilla reports every
// insertion and deletion, and every caret update, to its accessibility layer with a
// character offset that it counts from the start of the document: O(n) per key, a third
// of a second at the end of a 100 MB file. The editor therefore does not ask for the
// after-change notices (it listens to the before-change ones instead) and its
// accessibility interface is a plain editable-text widget.
void tuneForLargeDocuments(QsciScintillaBase* editor);

// The modification notices an editor receives after tuneForLargeDocuments.
long tunedModEventMask();

} // namespace Zun
