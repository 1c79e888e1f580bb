// The C-family and Java outline parsers. Both decide one line at a time from substring
// positions and the highlighter's categories; Java differs in a few rules (see `m_java`).
#include "explorer/core/outline_p.h"

namespace Zun::Internal {

namespace {

// Ends of keyword tokens and names, with NUL added by isOneOf: ":" and "." split "Foo::bar" and
// "a.b", and "{" ends "Foo{", but "(", "," and ";" do not, so "class Foo;" has the name "Foo;".
constexpr QStringView kDelimiters = u"\t './:={";

// Nested types recurse; a file of thousands of nested type lines must not exhaust the stack.
constexpr int kMaxDepth = 100;

// Everything the parsers read from one line.
struct CLine {
    KeywordWords type;     // from namespace, class, enum, struct, union
    KeywordWords modifier; // from const, enum, struct, union and the four section words
    QString qualifier;     // C: "Foo" of "Foo::bar"
    QString macro;
    int macroPos = 0;
    QString function;
    QString declaration;
    LineKind kind = LineKind::Nothing;
    int column = 1; // the modifier name's position, else 1

    // An anonymous "struct {" has no name, since the "{" after the blank is a delimiter, so the
    // keyword token itself becomes the caption.
    QString typeCaption() const { return type.name.isEmpty() ? type.token : type.name; }
    int typeCaptionPos() const { return type.name.isEmpty() ? type.tokenPos : type.namePos; }
};

bool isNestedType(LineKind k, bool java)
{
    switch (k) {
    case LineKind::Class:
    case LineKind::Enumeration:
    case LineKind::Namespace:
        return true;
    case LineKind::Struct:
    case LineKind::Union:
        return !java;
    default:
        return false;
    }
}

// run walks the top level and hands bodies to the scan methods; each scan consumes lines from the
// index it is given and returns the line it stopped on, which the caller steps past or reads
// again. m_depth counts the recursion of nested types and structures.
class CParser {
public:
    CParser(OutlineContext& cx, bool java) : m_cx(cx), m_java(java), m_count(cx.lineCount()) {}

    void run();

private:
    CLine words(int i);
    void macroOf(int i, CLine& w);
    // Adds the first "{" and "}" unless both are comment, string or symbol (top level and
    // C class bodies).
    void tallyLoose(int i, int& opened, int& closed);
    // Every "{" and "}" that is a symbol (Java).
    void tallySymbols(int i, int& opened, int& closed);
    // The first "{" and "}" outside comments and strings (enumerations, structures).
    void tallyCode(int i, int& opened, int& closed);

    int classBody(int parent, int start, int classLine);
    int functionScan(int parent, int head, int column, const QString& text);
    int enumerationScan(int parent, int start);
    int structureScan(int parent, int start);

    OutlineContext& m_cx;
    const bool m_java;
    const int m_count;
    int m_depth = 0;
};

// Only the first "#" and the first "define" are looked at: "#define" and "# define" pass when just
// blanks lie between them and neither is in a comment. The line without its TABs becomes the
// caption, and macroPos is the position of the "#".
void CParser::macroOf(int i, CLine& w)
{
    const QString& t = m_cx.line(i);
    const int hash = posOf(t, u'#');
    const int define = posOf(t, u"define");
    if (hash == 0 || define == 0 || hash > define || m_cx.isComment(i, hash) ||
        m_cx.isComment(i, define))
        return;
    for (int p = hash + 1; p < define; ++p)
        if (!isBlank(t[p - 1]))
            return;
    w.macro = t;
    w.macro.remove(u'\t');
    w.macroPos = hash;
}

// The kind is chosen by a fixed priority: a declaration, then a function head, a macro, the type
// words, the section words and const, so "const int f(int);" is a function in C and a variable in
// Java.
CLine CParser::words(int i)
{
    CLine w;
    const QString& t = m_cx.line(i);
    w.type =
        keywordWords(t, t, {u"namespace", u"class", u"enum", u"struct", u"union"}, kDelimiters);
    w.modifier = keywordWords(
        t, t,
        {u"const", u"enum", u"struct", u"union", u"public", u"private", u"published", u"protected"},
        kDelimiters);
    // C only: the first "::" counts, and the qualifier runs back to a blank, so "void Foo::bar()"
    // gives "Foo" and "a::b::c" gives "a".
    const qsizetype scope = t.indexOf(u"::");
    if (!m_java && scope >= 0) {
        qsizetype s = scope;
        while (s > 0 && !isOneOf(t[s - 1], u"\t "))
            --s;
        w.qualifier = t.mid(s, scope - s);
    }
    macroOf(i, w);

    // Positions outside comments and strings; in C a preprocessor line hides its "(" too.
    const auto code = [&](QChar c) { return m_cx.codePos(i, c); };
    const auto head = [&](QChar c) {
        const int p = code(c);
        return p > 0 && !m_java && m_cx.category(i, p) == ColumnCategory::Preprocessor ? 0 : p;
    };
    const int headHash = head(u'#');
    const int headOpen = head(u'(');
    // A function head has a code "(" past column 1, no code "#", and no if, for or while token; in
    // C the text after the first "::" is kept, so "void Foo::bar(int x)" shows as "bar(int x)".
    if (headHash == 0 && headOpen >= 2 && m_cx.keywordPos(u"if", i) == 0 &&
        m_cx.keywordPos(u"for", i) == 0 && m_cx.keywordPos(u"while", i) == 0) {
        w.function = !m_java && scope >= 0 ? t.mid(scope + 2) : withoutLeadingBlanks(t).toString();
    }

    const int hash = code(u'#');
    const int open = code(u'(');
    const int close = code(u')');
    const int comma = code(u',');
    const int semi = code(u';');
    bool declaration = false;
    // In C, a "," or ";" in code with no "(", ")" or "#" there makes a declaration, so "int a, b;"
    // is one and "f(x);" is not. In Java, any ";" in code makes one, as does a "," with no ")" on
    // a line where some letter is classified as an identifier or a reserved word.
    if (!m_java) {
        declaration = hash == 0 && open == 0 && close == 0 && (comma > 0 || semi > 0);
    } else if (semi > 0) {
        declaration = true;
    } else if (comma > 0 && close == 0) {
        for (int p = 1; p <= t.size() && !declaration; ++p) {
            const QChar c = t[p - 1];
            if (!c.isLetter() && c != u'_')
                continue;
            const ColumnCategory cat = m_cx.category(i, p);
            declaration = cat == ColumnCategory::Identifier || cat == ColumnCategory::ReservedWord;
        }
    }
    if (declaration)
        w.declaration = withoutLeadingBlanks(t).toString();

    const QString type = asciiFolded(w.type.token);
    const QString modifier = asciiFolded(w.modifier.token);
    if (!w.declaration.isEmpty())
        w.kind = LineKind::Variable;
    else if (!w.function.isEmpty())
        w.kind = LineKind::Function;
    else if (!w.macro.isEmpty())
        w.kind = LineKind::Macro;
    else if (type == u"enum")
        w.kind = LineKind::Enumeration;
    else if (type == u"union" && !m_java)
        w.kind = LineKind::Union;
    else if (type == u"class")
        w.kind = LineKind::Class;
    else if (type == u"struct" && !m_java)
        w.kind = LineKind::Struct;
    else if (type == u"namespace")
        w.kind = LineKind::Namespace;
    else if (modifier == u"protected" && !m_java)
        w.kind = LineKind::ProtectedSection;
    else if (modifier == u"published" && !m_java)
        w.kind = LineKind::PublishedSection;
    else if (modifier == u"private" && !m_java)
        w.kind = LineKind::PrivateSection;
    else if (modifier == u"public" && !m_java)
        w.kind = LineKind::PublicSection;
    else if (modifier == u"const")
        w.kind = LineKind::Constant;
    // run tests this column for comments, strings and symbols: "const int x" gives 7, the position
    // of "int", and a line without a modifier name is tested at column 1.
    w.column = w.modifier.namePos > 0 ? w.modifier.namePos : 1;
    return w;
}

// At most one of each is counted per line, so "{ {" adds a single opening.
void CParser::tallyLoose(int i, int& opened, int& closed)
{
    const QString& t = m_cx.line(i);
    const int open = posOf(t, u'{');
    const int close = posOf(t, u'}');
    if (m_cx.inCommentStringOrSymbol(i, open) && m_cx.inCommentStringOrSymbol(i, close))
        return;
    opened += open > 0;
    closed += close > 0;
}

void CParser::tallySymbols(int i, int& opened, int& closed)
{
    const QString& t = m_cx.line(i);
    for (int p = 1; p <= t.size(); ++p) {
        const QChar c = t[p - 1];
        if ((c == u'{' || c == u'}') && m_cx.isSymbol(i, p))
            ++(c == u'{' ? opened : closed);
    }
}

void CParser::tallyCode(int i, int& opened, int& closed)
{
    opened += m_cx.codePos(i, u'{') > 0;
    closed += m_cx.codePos(i, u'}') > 0;
}

// opened and closed cover only the lines run reads itself, never those a scan consumed, and their
// one use is to decide whether a C declaration makes a node: it does only while no "{" or no "}"
// has been counted yet.
void CParser::run()
{
    int opened = 0;
    int closed = 0;
    int group = -1;       // C: the qualifier group, never reset
    int currentRoot = -1; // Java: parent of top-level functions
    int i = 0;
    while (i < m_count) {
        const CLine w = words(i);
        tallyLoose(i, opened, closed);
        // A line without a modifier name is tested at column 1, so a line that begins inside a
        // comment, such as "// class Foo", is skipped whole.
        if (m_cx.inCommentStringOrSymbol(i, w.column)) {
            ++i;
            continue;
        }
        switch (w.kind) {
        case LineKind::Class:
        case LineKind::Namespace: {
            const int node = m_cx.addRoot(w.typeCaption(), i, w.kind);
            const int stop = classBody(node, i + 1, i);
            currentRoot = -1;
            // C reads the stop line again at top level; it always lies past the class line.
            i = m_java ? stop + 1 : stop;
            continue;
        }
        case LineKind::Constant: {
            const QString text = withoutLeadingBlanks(m_cx.line(i)).toString();
            if (!text.isEmpty())
                currentRoot = m_cx.addRoot(text, i, w.kind);
            break;
        }
        case LineKind::Enumeration:
            currentRoot = m_cx.addRoot(w.typeCaption(), i, w.kind);
            i = enumerationScan(currentRoot, i) + 1;
            continue;
        case LineKind::Function: {
            // Java hangs a function on the last top-level constant, macro, variable or enumeration
            // node, and a class resets this to the top level; C uses the qualifier groups instead.
            int parent = currentRoot;
            if (!m_java) {
                // Functions in a row with the same qualifier (ASCII case folded) share one class
                // node; another qualifier makes a new one, and an unqualified function joins the
                // last group made, or the top level before any.
                if (!w.qualifier.isEmpty() &&
                    (group < 0 || !sameCaption(m_cx.caption(group), w.qualifier)))
                    group = m_cx.addRoot(w.qualifier, i, LineKind::Class);
                parent = group;
            }
            i = functionScan(parent, i, w.column, w.function) + 1;
            continue;
        }
        case LineKind::Macro:
            currentRoot = m_cx.addRoot(w.macro, i, w.kind);
            break;
        case LineKind::Struct:
        case LineKind::Union: {
            const int node = m_cx.addRoot(w.typeCaption(), i, w.kind);
            i = structureScan(node, i) + 1;
            continue;
        }
        case LineKind::Variable:
            if (m_java || opened == 0 || closed == 0)
                currentRoot = m_cx.addRoot(w.declaration, i, w.kind);
            break;
        default:
            break;
        }
        ++i;
    }
}

// Returns the line it stopped on, or the line count.
int CParser::classBody(int parent, int start, int classLine)
{
    int opened = 0;
    int closed = 0;
    if (m_java) {
        int ignored = 0;
        tallySymbols(classLine, opened, ignored);
    }
    QString lastNested;
    int section = -1;
    int i = start;
    while (i < m_count) {
        const CLine w = words(i);
        // A function scan counts its own braces from its head line on, and a Java nested
        // type counts its class line: counted here too, they would keep this body open
        // past its closing brace.
        const bool nested = isNestedType(w.kind, m_java);
        if (w.kind != LineKind::Function && !(m_java && nested)) {
            if (m_java)
                tallySymbols(i, opened, closed);
            else
                tallyLoose(i, opened, closed);
        }
        // The balancing line is returned; the nested call below steps past it, and run steps past
        // it or reads it again depending on the language.
        if (opened > 0 && opened == closed)
            return i;
        if (nested) {
            const QString caption = w.typeCaption();
            // A nested type whose caption equals the last one opened in this body, or one met at
            // the depth limit, is passed over as a single line.
            if (!caption.isEmpty() && !sameCaption(caption, lastNested) && m_depth < kMaxDepth) {
                const int node = m_cx.addChild(parent, caption, i, w.typeCaptionPos(), w.kind);
                if (node >= 0) {
                    lastNested = caption;
                    ++m_depth;
                    i = classBody(node, i + 1, i) + 1;
                    --m_depth;
                    continue;
                }
            }
            ++i;
            continue;
        }
        switch (w.kind) {
        case LineKind::Constant:
            m_cx.addChild(parent, w.modifier.name, i, w.modifier.namePos, w.kind);
            break;
        case LineKind::Function:
            // Functions go under the last section node of this body, else under the class node.
            i = functionScan(section >= 0 ? section : parent, i, w.column, w.function) + 1;
            continue;
        case LineKind::PrivateSection:
        case LineKind::ProtectedSection:
        case LineKind::PublicSection:
        case LineKind::PublishedSection: {
            // A bare section word such as "private:" shows as "private", since ":" ends it; a
            // section word followed by a name shows the whole line.
            QString caption = w.modifier.name.isEmpty() ? w.modifier.token : w.modifier.name;
            if (caption != w.modifier.token)
                caption = m_cx.line(i);
            const int node = m_cx.addChild(parent, caption, i, w.column, w.kind);
            if (node >= 0)
                section = node;
            break;
        }
        case LineKind::Macro:
            m_cx.addChild(parent, w.macro, i, w.macroPos, w.kind);
            break;
        case LineKind::Variable:
            if (m_java)
                m_cx.addChild(parent, w.declaration, i, w.column, w.kind);
            break;
        default:
            break;
        }
        ++i;
    }
    return m_count;
}

// Returns the line the body ends on (the head line for a prototype), or the line count.
int CParser::functionScan(int parent, int head, int column, const QString& text)
{
    int parens = 0;
    int closes = 0;
    bool brace = false;
    int stop = head;
    for (;;) {
        parens += m_cx.symbolPos(stop, u'(') > 0;
        closes += m_cx.symbolPos(stop, u')') > 0;
        brace = brace || m_cx.symbolPos(stop, u'{') > 0;
        if (m_cx.symbolPos(stop, u';') > 0 || (parens == 0 && closes == 0) || brace)
            break;
        if (stop > head && parens > 0 && parens == closes)
            break;
        if (++stop >= m_count)
            break;
    }

    const int node = m_cx.addChild(parent, text, head, column, LineKind::Function);
    int opened = 0;
    int closed = 0;
    for (int i = stop; i < m_count; ++i) {
        if (m_java) {
            tallySymbols(i, opened, closed);
        } else {
            opened += m_cx.symbolPos(i, u'{') > 0;
            closed += m_cx.symbolPos(i, u'}') > 0;
        }
        if (opened > 0 && opened == closed)
            return i;
        // A ";" before any brace ends a prototype: "void f();" returns its own head line.
        if (opened == 0 && closed == 0 && m_cx.symbolPos(i, u';') > 0)
            return i;
        CLine w;
        macroOf(i, w);
        if (!w.macro.isEmpty())
            m_cx.addChild(node >= 0 ? node : parent, w.macro, i, w.macroPos, LineKind::Macro);
    }
    return m_count;
}

// Skips leading blanks and cuts at the first stop character, with `pos` set to the 1-based start:
// "  RED = 1," with "=" among the stops gives "RED " at 3.
QString memberText(QStringView line, QStringView stops, int& pos)
{
    qsizetype s = 0;
    while (s < line.size() && isBlank(line[s]))
        ++s;
    qsizetype e = s;
    while (e < line.size() && !stops.contains(line[e]))
        ++e;
    pos = int(s) + 1;
    return line.mid(s, e - s).toString();
}

// Starts on the enumeration line itself, so its "{" is counted, and turns member lines into
// Constant nodes until the braces balance.
int CParser::enumerationScan(int parent, int start)
{
    int opened = 0;
    int closed = 0;
    for (int i = start; i < m_count; ++i) {
        const CLine w = words(i);
        tallyCode(i, opened, closed);
        if (opened > 0 && opened == closed)
            return i;
        if (w.kind == LineKind::Enumeration)
            continue;
        if (w.kind == LineKind::Macro) {
            m_cx.addChild(parent, w.macro, i, w.macroPos, w.kind);
            continue;
        }
        const QString& t = m_cx.line(i);
        const int eq = posOf(t, u'=');
        const int comma = posOf(t, u',');
        QStringView stops;
        // The "=" stop applies only when "=" comes before the first ",". The last member "BLUE =
        // 3", with no comma, keeps its value in the caption, and a brace line with no comma is
        // skipped.
        if (eq > 0 && comma > 0 && eq < comma)
            stops = u"=,/;{";
        else if (comma > 0 || (posOf(t, u'{') == 0 && posOf(t, u'}') == 0))
            stops = u",/;{";
        else
            continue;
        int pos = 0;
        const QString member = memberText(t, stops, pos);
        m_cx.addChild(parent, member, i, pos, LineKind::Constant);
    }
    return m_count;
}

// Reads its own head line first, which the caption test keeps from opening again; a struct line
// with ";" is taken as a member instead, as in "struct Foo *p;".
int CParser::structureScan(int parent, int start)
{
    int opened = 0;
    int closed = 0;
    // The line a nested scan stopped on is read again for its braces and this scan's own
    // end only: classified again, a one-line nested structure would start over for ever.
    bool braceOnly = false;
    int i = start;
    while (i < m_count) {
        tallyCode(i, opened, closed);
        if (opened > 0 && opened == closed)
            return i;
        if (braceOnly) {
            braceOnly = false;
            ++i;
            continue;
        }
        const CLine w = words(i);
        const QString& t = m_cx.line(i);
        if (w.kind == LineKind::Macro) {
            m_cx.addChild(parent, w.macro, i, w.macroPos, w.kind);
        } else if ((w.kind == LineKind::Struct || w.kind == LineKind::Union) &&
                   !sameCaption(w.typeCaption(), m_cx.caption(parent)) && !t.contains(u';') &&
                   m_depth < kMaxDepth) {
            const int node = m_cx.addChild(parent, w.typeCaption(), i, w.typeCaptionPos(), w.kind);
            if (node >= 0) {
                ++m_depth;
                // The outer count already holds the nested head's "{" and takes its "}" from the
                // reread stop line, so the pair balances here as well.
                i = structureScan(node, i);
                --m_depth;
                braceOnly = true;
                continue;
            }
        } else if (!t.contains(u'{') && !t.contains(u'}')) {
            QStringView stops;
            if (t.contains(u';'))
                stops = u";,/{";
            else if (t.contains(u','))
                stops = u",/;{";
            if (!stops.isEmpty()) {
                int pos = 0;
                const QString member = memberText(t, stops, pos);
                m_cx.addChild(parent, member, i, pos, LineKind::Variable);
            }
        }
        ++i;
    }
    return m_count;
}

} // namespace

void parseCFamily(OutlineContext& cx, bool java)
{
    CParser(cx, java).run();
}

} // namespace Zun::Internal
