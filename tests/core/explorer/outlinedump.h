#pragma once
// Shared by the outline tests: the scanner set-up of each language and the text form of an
// outline (one node per line, two blanks of indent per level).
#include "editor/core/highlightgroup.h"
#include "explorer/core/outline.h"
#include "explorer/core/outlinecolumns.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <future>

namespace ZunTest {

inline const char* kindName(Zun::LineKind kind)
{
    using K = Zun::LineKind;
    switch (kind) {
    case K::Class:
        return "class";
    case K::Constant:
        return "constant";
    case K::Constructor:
        return "constructor";
    case K::Destructor:
        return "destructor";
    case K::Enumeration:
        return "enum";
    case K::Function:
        return "function";
    case K::Implementation:
        return "implementation";
    case K::Interface:
        return "interface";
    case K::LabelSection:
        return "label";
    case K::Namespace:
        return "namespace";
    case K::Nothing:
        return "nothing";
    case K::PrivateSection:
        return "private";
    case K::Macro:
        return "macro";
    case K::Procedure:
        return "procedure";
    case K::ProtectedSection:
        return "protected";
    case K::Property:
        return "property";
    case K::PublicSection:
        return "public";
    case K::PublishedSection:
        return "published";
    case K::Record:
        return "record";
    case K::Struct:
        return "struct";
    case K::TypeSection:
        return "type";
    case K::EndOfUnit:
        return "endofunit";
    case K::Union:
        return "union";
    case K::Variable:
        return "variable";
    }
    return "?";
}

// Quoted, so that trailing blanks show; backslash, quote and control characters escaped.
inline QString quoted(const QString& text)
{
    QString out = u"\""_qs;
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\' + QString(c);
        else if (c == u'\t')
            out += u"\\t"_qs;
        else if (c.unicode() < 32)
            out += u"\\x"_qs + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            out += c;
    }
    return out + u'"';
}

// `"caption" kind L<start>`, and for a routine whose end is known `-<end> "<end text>"`.
inline QString dumpOutline(const Zun::Outline& outline)
{
    QString out;
    std::vector<int> depth(outline.nodes.size(), 0);
    for (int i = 0; i < int(outline.nodes.size()); ++i) {
        const Zun::OutlineNode& n = outline.nodes[i];
        if (n.parent >= 0)
            depth[i] = depth[n.parent] + 1;
        out += QString(2 * depth[i], u' ') + quoted(n.caption) + u' ' +
               QLatin1String(kindName(n.kind)) + u" L"_qs + QString::number(n.data.StartLine);
        if (n.data.EndLine > 0)
            out += u'-' + QString::number(n.data.EndLine) + u' ' + quoted(n.data.EndText);
        out += u'\n';
    }
    return out;
}

// Shaped like the default language groups, with short keyword lists.
inline QList<Zun::HighlightGroup> outlineTestGroups()
{
    return {
        {"C/C++",
         "char class const else enum for if int namespace private public return static "
         "struct union void while",
         "size_t", "*.c *.cpp *.h *.hpp *.cs", 0},
        {"Pascal", "begin class end function procedure record type unit var", "writeln",
         "*.pas *.pp *.inc", 0},
        {"Java", "class import int package private public return static void", "String", "*.java",
         0},
        {"Visual Basic", "as class dim end function namespace sub", "msgbox", "*.vb *.bas *.cls",
         0},
    };
}

inline Zun::Scanner scannerFor(const QString& fileName)
{
    Zun::Scanner scanner;
    scanner.setConfig(chooseHighlight(outlineTestGroups(), fileName, {}).config);
    return scanner;
}

// The lines as the editor holds them: split at LF, a CR before it dropped.
inline QStringList editorLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// A parser that never ends would hang the whole run: the watchdog turns it into a failure
// that names the input.
inline Zun::Outline parseWithWatchdog(Zun::OutlineLanguage language, const QStringList& lines,
                                      const QString& scannerFile, int caretLine = 0)
{
    auto done = std::async(std::launch::async, [&] {
        Zun::ScannerColumnClassifier columns(scannerFor(scannerFile), lines);
        return Zun::parseOutline(language, lines, columns, caretLine);
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        qFatal("the outline parser did not end on %s", QTest::currentDataTag());
    return done.get();
}

// Parses as the window will: parser from the extension, columns from the scanner.
inline Zun::Outline outlineOf(const QString& fileName, const QStringList& lines, int caretLine = 0)
{
    return parseWithWatchdog(Zun::outlineLanguageFor(Zun::outlineExtensionOf(fileName)), lines,
                             fileName, caretLine);
}

} // namespace ZunTest
