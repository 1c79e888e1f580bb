#pragma once
// Outline parsers of the code explorer: a list of lines in, a plain tree of declarations out.
// No widgets: the explorer window fills its tree view from an Outline.
//
// Positions ("columns") are 1-based indexes into the QString of a line, counted in UTF-16
// code units (one per character outside the astral planes); 0 means "absent".
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace Zun {

// One shared numbering for all languages; the values are stable (icons may key on them).
enum class LineKind : int {
    Class = 2,
    Constant = 3,
    Constructor = 4,
    Destructor = 5,
    Enumeration = 8,
    Function = 10,
    Implementation = 14,
    Interface = 15,
    LabelSection = 16,
    Namespace = 18,
    Nothing = 19,
    PrivateSection = 20,
    Macro = 21,
    Procedure = 22,
    ProtectedSection = 23,
    Property = 24,
    PublicSection = 25,
    PublishedSection = 26,
    Record = 27,
    Struct = 31,
    TypeSection = 33,
    EndOfUnit = 34,
    Union = 35,
    Variable = 38,
};

// What the window jumps to. EndLine and EndText are filled for Pascal routines only.
struct TZunCodeDeclData {
    int StartLine = 0; // 1-based line the node was made from
    int EndLine = 0;   // 1-based line that closes a Pascal routine's body, else 0
    QString EndText;   // that line's text, else empty
};

struct OutlineNode {
    QString caption; // TABs made blanks, leading blanks removed, the rest as written
    LineKind kind = LineKind::Nothing;
    int parent = -1; // index into Outline::nodes; -1 at top level
    TZunCodeDeclData data;
};

struct Outline {
    // In creation order: a parent always comes before its children, and siblings keep
    // their order, so one forward pass builds a tree view.
    std::vector<OutlineNode> nodes;
    // The last node made at or above the caret line, -1 when none.
    int selected = -1;

    bool isEmpty() const { return nodes.empty(); }
    std::vector<int> childrenOf(int parent) const; // parent -1: the top-level nodes
};

// Answers "what is at this column": the highlighter's token category.
enum class ColumnCategory : quint8 {
    None, // no character there, or a category the parsers never ask for
    Comment,
    String,
    Symbol,
    Preprocessor,
    Identifier,
    ReservedWord,
};

class ColumnClassifier {
public:
    virtual ~ColumnClassifier() = default;
    // `line` is 0-based, `column` 1-based as above; 0 or past the end of the line: None.
    virtual ColumnCategory categoryAt(int line, int column) = 0;
};

enum class OutlineLanguage { Generic, Pascal, CFamily, Java, VisualBasic };

// `extension` includes the dot (".pas") and is compared case-sensitively: "unit.PAS" gets
// the generic outline.
OutlineLanguage outlineLanguageFor(QStringView extension);

// The extension of a file or tab name with its dot, as written; empty when there is none.
QString outlineExtensionOf(QStringView fileName);

// `lines` without their line breaks; `caretLine` is 1-based (it only picks Outline::selected).
// The classifier must answer for these same lines. Ends on every input.
Outline parseOutline(OutlineLanguage language, const QStringList& lines, ColumnClassifier& columns,
                     int caretLine = 0);

} // namespace Zun
