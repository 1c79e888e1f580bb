// Time of one outline request on a 100 000-line C++ file and a 100 000-line Pascal unit:
// splitting the text into lines, the scanner-backed column query and the parse, as the
// explorer window does it. Prints BENCH outline_cpp_100k_lines <s> s and
// BENCH outline_pas_100k_lines <s> s (the best of several runs each).
#include "editor/core/highlightgroup.h"
#include "explorer/core/outline.h"
#include "explorer/core/outlinecolumns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

// Target line count for both generated sources.
constexpr int kLines = 100000;

// Numbered copies of a block of lines ("%1" becomes the copy's number) up to `lineCount`.
QString repeatBlock(const QStringList& block, int lineCount, const QString& head = {},
                    const QString& tail = {})
{
    // Starts from head and counts its line breaks. Whole blocks are then added while the count
    // stays below lineCount minus tail's line breaks, so the result can pass the target by up to
    // block.size() - 1 lines. For example, the 47-line C++ block needs 2128 copies, which gives
    // 100016 lines.
    QString text = head;
    int lines = int(head.count(u'\n'));
    for (int copy = 0; lines < lineCount - tail.count(u'\n'); ++copy) {
        for (const QString& line : block) {
            // Copies are numbered from 0, so each copy's names (Store0, Store1 and so on) differ.
            text += QString(line).replace(u"%1"_qs, QString::number(copy));
            text += u'\n';
        }
        lines += int(block.size());
    }
    return text + tail;
}

QString cppSource()
{
    const QStringList block{
        "// Cache of parsed documents, part %1.",
        "#define CACHE_LIMIT_%1 64",
        "namespace cache%1",
        "{",
        "class Store%1",
        "{",
        "public:",
        "    explicit Store%1(int size);",
        "    int size() const { return m_size; }",
        "    /* Looks the key up; returns nullptr when absent. */",
        "    const Entry* find(const std::string& key) const;",
        "",
        "private:",
        "    enum class State { Empty, Loading, Ready };",
        "    struct Slot",
        "    {",
        "        int hits;",
        "    };",
        "    std::vector<Slot> m_slots;",
        "    int m_size = 0;",
        "};",
        "}",
        "",
        "Store%1::Store%1(int size)",
        "    : m_size(size)",
        "{",
        "    for (int i = 0; i < size; ++i) {",
        "        if (i % 2 == 0)",
        "            m_slots.push_back({0});",
        "    }",
        "}",
        "",
        "const Entry* Store%1::find(const std::string& key) const",
        "{",
        "    auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& s) {",
        "        return s.hits > 0; // \"{\" in a string and a comment } stays out",
        "    });",
        "    return it == m_slots.end() ? nullptr : &it->entry;",
        "}",
        "",
        "enum Colour%1",
        "{",
        "    Red%1 = 1,",
        "    Green%1,",
        "    Blue%1",
        "};",
        "",
    };
    // No head or tail: the text is only the 2128 numbered C++ blocks, ending in a line break.
    return repeatBlock(block, kLines);
}

QString pascalSource()
{
    // head holds 11 line breaks and ends at "type", so the class blocks fall inside the type
    // section.
    const QString head = "unit Big;\n\ninterface\n\nuses\n  Classes, SysUtils;\n\n"
                         "const\n  MaxItems = 100;\n\ntype\n";
    const QStringList classes{
        "  TItem%1 = class(TObject)",
        "  private",
        "    FName: string;",
        "    FValue: Integer; // the value",
        "  protected",
        "    procedure Changed; virtual;",
        "  public",
        "    constructor Create(const AName: string);",
        "    function Total(const Items: array of Integer): Int64;",
        "    property Name: string read FName;",
        "  end;",
        "",
    };
    const QStringList routines{
        "constructor TItem%1.Create(const AName: string);",
        "begin",
        "  inherited Create;",
        "  FName := AName;",
        "end;",
        "",
        "{ Sums the items; (* nested *) comments stay comments. }",
        "function TItem%1.Total(const Items: array of Integer): Int64;",
        "var",
        "  i: Integer;",
        "begin",
        "  Result := 0;",
        "  for i := 0 to High(Items) do",
        "  begin",
        "    if Items[i] > 0 then Inc(Result, Items[i]);",
        "  end;",
        "  try",
        "    Changed;",
        "  finally",
        "    WriteLn('total=', Result, ' 合計');",
        "  end;",
        "end;",
        "",
        "procedure TItem%1.Changed;",
        "begin",
        "end;",
        "",
    };
    // A fifth of the lines declare classes, the rest implement them.
    QString text = repeatBlock(classes, kLines / 5, head, "\nimplementation\n\n");
    // In the Pascal case, head (11 lines) plus 1666 twelve-line class blocks gives 20003 lines,
    // and the tail adds 3, so declared is 20006.
    const int declared = int(text.count(u'\n'));
    // One line is held back for "end.". The routines then target 79993 lines; 2963 copies of the
    // 27-line block give 80001 lines. Their numbering starts again at 0.
    text += repeatBlock(routines, kLines - declared - 1);
    return text + "end.\n";
}

double bestSeconds(const QString& text, const QString& fileName,
                   const QList<Zun::HighlightGroup>& groups, qsizetype& lineCount,
                   qsizetype& nodeCount)
{
    // The scanner is set up once, outside the timing, from the group chosen for fileName.
    Zun::Scanner scanner;
    scanner.setConfig(Zun::chooseHighlight(groups, fileName, {}).config);
    const QString extension = Zun::outlineExtensionOf(fileName);
    double best = 1e9;
    // Each of the five runs times both the split and the parse; only the fastest run is kept.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // A text that ends in a line break splits into one extra, empty element, so the C++ text
        // gives 100017 entries.
        const QStringList lines = text.split(u'\n');
        const Zun::Outline outline = Zun::parseOutlineWithScanner(extension, lines, scanner, 1);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        // The counts are overwritten by every run and report the last one.
        lineCount = lines.size();
        nodeCount = qsizetype(outline.nodes.size());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The file names big.cpp and big.pas below fall under these groups' patterns.
    const QList<Zun::HighlightGroup> groups{
        {"C/C++",
         "auto bool break case char class const else enum explicit for if int namespace "
         "private protected public return static struct union void while",
         "size_t std", "*.c *.cpp *.h *.hpp *.cs", 0},
        {"Pascal",
         "array begin class const constructor do end finally for function if implementation "
         "interface of private procedure property protected public string then to try type "
         "unit uses var virtual",
         "TObject Integer Int64 WriteLn Inc High", "*.pas *.pp *.inc", 0},
    };
    qsizetype lines = 0;
    qsizetype nodes = 0;
    // lines and nodes are reused for the Pascal run once the C++ counts have been printed.
    const double cpp = bestSeconds(cppSource(), "big.cpp", groups, lines, nodes);
    std::fprintf(stderr, "C++: %lld lines, %lld nodes\n", qlonglong(lines), qlonglong(nodes));
    const double pas = bestSeconds(pascalSource(), "big.pas", groups, lines, nodes);
    std::fprintf(stderr, "Pascal: %lld lines, %lld nodes\n", qlonglong(lines), qlonglong(nodes));
    // The counts go to stderr and the BENCH figures to stdout, so the two can be read apart.
    std::printf("BENCH outline_cpp_100k_lines %.3f s\n", cpp);
    std::printf("BENCH outline_pas_100k_lines %.3f s\n", pas);
    return 0;
}
