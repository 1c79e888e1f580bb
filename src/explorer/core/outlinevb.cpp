// The Visual Basic outline parser: declarations and routine heads at the top level,
// namespaces and properties with their members below them. All searches run on the
// ASCII-folded line; captions come from the written one.
#include "explorer/core/outline_p.h"

namespace Zun::Internal {

namespace {

// Caps bodyScan's recursion; at the limit a nested block still gets its node, but its members fall
// to the enclosing body.
constexpr int kMaxDepth = 100;

// The reading of one line: the keyword words found, the whole trimmed line when it declares, the
// whole trimmed line when it heads a routine, the kind of the keyword token, and the line's kind,
// chosen in that order of preference.
struct VbLine {
    KeywordWords words;
    QString declaration;
    QString routine;
    LineKind tokenKind = LineKind::Nothing;
    LineKind kind = LineKind::Nothing;
};

// Compares case-insensitively through the folded token; "dim" maps to nothing, so a Dim line gets
// its kind only through `declaration`.
LineKind tokenKindOf(const QString& token)
{
    const QString t = asciiFolded(token);
    if (t == u"const")
        return LineKind::Constant;
    if (t == u"class")
        return LineKind::Class;
    if (t == u"property")
        return LineKind::Property;
    if (t == u"namespace")
        return LineKind::Namespace;
    if (t == u"interface")
        return LineKind::Interface;
    if (t == u"sub")
        return LineKind::Procedure;
    if (t == u"function")
        return LineKind::Function;
    if (t == u"enum")
        return LineKind::Enumeration;
    return LineKind::Nothing;
}

class VbParser {
public:
    explicit VbParser(OutlineContext& cx) : m_cx(cx), m_count(cx.lineCount()) {}

    void run();

private:
    VbLine words(int i);
    // Any occurrence outside comments and strings.
    bool occursInCode(int i, QStringView word);
    bool isBodyEnd(int i);
    bool isExit(int i);
    int bodyScan(int parent, int start, int depth);

    OutlineContext& m_cx;
    const int m_count;
};

// Tries every occurrence in turn, so a match inside an earlier comment or string does not hide a
// later one in code.
bool VbParser::occursInCode(int i, QStringView word)
{
    const QString& lo = m_cx.lower(i);
    for (qsizetype at = lo.indexOf(word); at >= 0; at = lo.indexOf(word, at + 1))
        if (!m_cx.inCommentOrString(i, int(at) + 1))
            return true;
    return false;
}

VbLine VbParser::words(int i)
{
    VbLine w;
    const QString& t = m_cx.line(i);
    const QString lo = m_cx.lower(i);
    w.words = keywordWords(lo, t,
                           {u"namespace", u"class", u"property", u"interface", u"sub", u"function",
                            u"enum", u"dim", u"const"},
                           u"\t '.");
    w.tokenKind = tokenKindOf(w.words.token);
    if (occursInCode(i, u"dim") || occursInCode(i, u"const"))
        w.declaration = withoutLeadingBlanks(t).toString();
    // A routine word in column 1 does not count: "Sub Main()" there heads nothing.
    const auto inCode = [&](int p) { return p >= 2 && !m_cx.inCommentOrString(i, p); };
    // Both the "(" and a "sub" or "function" must lie in code past column 1 for the line to count
    // as a routine head.
    if (inCode(posOf(lo, u'(')) && (inCode(posOf(lo, u"sub")) || inCode(posOf(lo, u"function"))))
        w.routine = withoutLeadingBlanks(t).toString();
    // A declaration wins over a routine head, which wins over the token's own kind.
    if (!w.declaration.isEmpty())
        w.kind = LineKind::Variable;
    else if (!w.routine.isEmpty())
        w.kind = LineKind::Function;
    else
        w.kind = w.tokenKind;
    return w;
}

// True for "End Enum", "End Class", "End Interface" or "End Namespace", with both words found
// anywhere on the line.
bool VbParser::isBodyEnd(int i)
{
    return m_cx.keywordPos(u"end", i) > 0 &&
           (m_cx.keywordPos(u"enum", i) > 0 || m_cx.keywordPos(u"class", i) > 0 ||
            m_cx.keywordPos(u"interface", i) > 0 || m_cx.keywordPos(u"namespace", i) > 0);
}

// Matches lines such as "End Sub" or "Exit Function"; bodyScan tests isBodyEnd first, so "End
// Class" ends a body rather than being skipped.
bool VbParser::isExit(int i)
{
    return m_cx.keywordPos(u"end", i) > 0 || m_cx.keywordPos(u"exit", i) > 0;
}

void VbParser::run()
{
    // Sticky: a line with no kind of its own repeats the action of the last kind seen.
    LineKind lastKind = LineKind::Nothing;
    int i = 0;
    while (i < m_count) {
        const VbLine w = words(i);
        if (w.kind != LineKind::Nothing)
            lastKind = w.kind;
        if (lastKind == LineKind::Nothing || m_cx.inCommentOrString(i, w.words.namePos)) {
            ++i;
            continue;
        }
        switch (lastKind) {
        case LineKind::Constant:
        case LineKind::Variable:
            if (!w.declaration.isEmpty())
                m_cx.addRoot(w.declaration, i,
                             w.tokenKind == LineKind::Constant ? LineKind::Constant
                                                               : LineKind::Variable);
            break;
        case LineKind::Function:
        case LineKind::Procedure: {
            if (w.routine.isEmpty())
                break;
            // Finds the line where the parameter list closes: "Sub A(x," followed by "y)" stops
            // one line below the head; keywordPos counts a bracket at most once per line.
            int stop = i;
            int opened = 0;
            int closed = 0;
            for (; stop < m_count; ++stop) {
                opened += m_cx.keywordPos(u"(", stop) > 0;
                closed += m_cx.keywordPos(u")", stop) > 0;
                if (opened == closed) // none at all, or the list closed
                    break;
            }
            m_cx.addRoot(w.routine, i,
                         w.tokenKind == LineKind::Procedure ? LineKind::Procedure
                                                            : LineKind::Function);
            // The body is skipped up to its "End Sub" or "End Function".
            while (stop < m_count &&
                   !(m_cx.keywordPos(u"end", stop) > 0 &&
                     (m_cx.keywordPos(u"sub", stop) > 0 || m_cx.keywordPos(u"function", stop) > 0)))
                ++stop;
            i = stop + 1;
            continue;
        }
        case LineKind::Namespace:
        case LineKind::Property:
            if (!w.words.name.isEmpty()) {
                const int node = m_cx.addRoot(w.words.name, i, lastKind);
                // The scan resumes after the line that closed the body.
                i = bodyScan(node, i + 1, 0) + 1;
                continue;
            }
            break;
        default:
            break;
        }
        ++i;
    }
}

// Returns the line that ended the body, or the line count; the caller goes on after it.
int VbParser::bodyScan(int parent, int start, int depth)
{
    // A nested block whose caption matches the previous nested one adds no second node.
    QString lastNested;
    for (int i = start; i < m_count; ++i) {
        if (isBodyEnd(i))
            return i;
        // End and Exit lines are skipped whole, so the "sub" or "function" they hold never adds a
        // routine node.
        if (isExit(i))
            continue;
        const VbLine w = words(i);
        switch (w.tokenKind) {
        case LineKind::Class:
        case LineKind::Enumeration:
        case LineKind::Interface:
        case LineKind::Namespace: {
            if (w.words.name.isEmpty() || sameCaption(w.words.name, lastNested))
                break;
            const int node = m_cx.addChild(parent, w.words.name, i, w.words.namePos, w.tokenKind);
            if (node >= 0) {
                lastNested = w.words.name;
                // Scanning the nested body returns its end line, and the loop's ++i goes past it.
                if (depth + 1 < kMaxDepth)
                    i = bodyScan(node, i + 1, depth + 1);
            }
            break;
        }
        case LineKind::Function:
        case LineKind::Procedure:
        case LineKind::Property:
            // Routines and properties are leaves here; their bodies are not skipped, so their
            // lines are read as members of this parent.
            m_cx.addChild(parent, w.words.name, i, w.words.namePos, w.tokenKind);
            break;
        default:
            break;
        }
    }
    // An unclosed body runs to the end; the caller's i then passes the line count.
    return m_count;
}

} // namespace

void parseVisualBasic(OutlineContext& cx)
{
    VbParser(cx).run();
}

} // namespace Zun::Internal
