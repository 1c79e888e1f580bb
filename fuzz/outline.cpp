// The outline parsers: the input as a document's text, parsed for a file of the language the
// first byte picks, with the scanner set up from the default group files as the editor
// sets it up for such a file.
#include "fuzzinput.h"

#include "config/core/cfgstore.h"
#include "config/core/extgroups.h"
#include "editor/core/highlightgroup.h"
#include "explorer/core/outlinecolumns.h"

#include <QDir>
#include <QFile>

using namespace Zun;

namespace {

// Sixteen entries, indexed by the first byte modulo 16. The last, empty one leaves the name a
// plain "file" with no extension.
const char16_t* const kExtensions[] = {u".pas", u".pp",   u".inc", u".c",   u".cpp", u".h",
                                       u".cs",  u".java", u".vb",  u".bas", u".txt", u".py",
                                       u".PAS", u".html", u".sql", u""};

// Loads every *.zkw file under the source tree's resources/ext in name order. Unreadable files are
// skipped, and the run fails when none load.
QList<HighlightGroup> defaultGroups()
{
    QList<ExtGroup> groups;
    const QDir ext(QStringLiteral(ZUN_SOURCE_DIR "/resources/ext"));
    for (const QString& name : ext.entryList({QStringLiteral("*.zkw")}, QDir::Files, QDir::Name)) {
        QFile f(ext.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            groups.append(loadExtGroup(f.fileName(), cfgLinesFromBytes(f.readAll())));
    }
    if (groups.isEmpty())
        ZunFuzz::fail("no default group files under " ZUN_SOURCE_DIR "/resources/ext");
    return highlightGroupsFrom(groups);
}

// As the explorer splits a document's text.
QStringList editorLines(const QString& text)
{
    // CR, LF and CR LF each end one line, and the text after the last break is always added.
    // "a\r\nb\n" gives "a", "b", "", and empty text gives one empty line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        // A CR followed by LF is one break, so no empty line appears between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the group files are read once per process and shared by every input.
    static const QList<HighlightGroup> groups = defaultGroups();
    ZunFuzz::Input in(data, size);
    const quint8 pick = in.byte();
    const QStringView extension(kExtensions[pick % 16]);
    // The second byte, so the caret line ranges from 0 to 255.
    const int caretLine = in.byte();
    const QStringList lines = editorLines(ZunFuzz::text(in.rest()));

    Scanner scanner;
    scanner.setConfig(
        chooseHighlight(groups, QStringLiteral("file") + extension.toString(), ScannerConfig{})
            .config);
    const Outline outline = parseOutlineWithScanner(extension, lines, scanner, caretLine);

    for (size_t i = 0; i < outline.nodes.size(); ++i) {
        const OutlineNode& n = outline.nodes[i];
        // -1 marks a top-level node; any other parent must have a smaller index than its child.
        ZunFuzz::check(n.parent >= -1 && n.parent < int(i), "a parent comes before its child");
        ZunFuzz::check(n.data.StartLine >= 1 && n.data.StartLine <= lines.size(),
                       "a node starts on a line of the text");
        // An EndLine of 0 passes as a node without an end; otherwise the end lies within the text,
        // not before the start.
        ZunFuzz::check(n.data.EndLine == 0 ||
                           (n.data.EndLine >= n.data.StartLine && n.data.EndLine <= lines.size()),
                       "a routine ends on a later line of the text");
    }
    // -1 means no node is selected.
    ZunFuzz::check(outline.selected >= -1 && outline.selected < int(outline.nodes.size()),
                   "the selected node exists");
    return 0;
}
