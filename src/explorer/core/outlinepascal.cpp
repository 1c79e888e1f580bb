// The Pascal outline parser: sections list their names, type sections open class and record
// declarations, routines are grouped by the class named in their heading and their
// begin/end bodies are counted so that a routine node knows where its body ends.
//
// Every scan returns the last line it consumed and its caller goes on after it, except the
// name and type section scans, which return the line that ended them (always past the line
// they started on) for the caller to read again.
#include "explorer/core/outline_p.h"

namespace Zun::Internal {

namespace {

// Nested routines and classes recurse; code is never nested this deep, but a long list of
// declarations can be (each routine line meeting a held routine nests one level).
constexpr int kMaxDepth = 100;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The first word of `text`: see the parser's rules in run(). Returns it as written.
QString firstWord(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isOneOf(c, u"\t ="))
            out += c;
        if (i + 1 >= text.size() || isOneOf(text[i + 1], u"\t\n\r (:;="))
            break;
    }
    return out;
}

LineKind keywordKind(QStringView lowerWord)
{
    static const struct {
        const char16_t* word;
        LineKind kind;
    } kWords[] = {
        {u"function", LineKind::Function},
        {u"procedure", LineKind::Procedure},
        {u"implementation", LineKind::Implementation},
        {u"destructor", LineKind::Destructor},
        {u"constructor", LineKind::Constructor},
        {u"var", LineKind::Variable},
        {u"type", LineKind::TypeSection},
        {u"label", LineKind::LabelSection},
        {u"const", LineKind::Constant},
        {u"record", LineKind::Record},
        {u"class", LineKind::Class},
        {u"end.", LineKind::EndOfUnit},
    };
    for (const auto& e : kWords)
        if (lowerWord == QStringView(e.word))
            return e.kind;
    return LineKind::Nothing;
}

LineKind visibilityKind(QStringView lowerWord)
{
    if (lowerWord == u"protected")
        return LineKind::ProtectedSection;
    if (lowerWord == u"private")
        return LineKind::PrivateSection;
    if (lowerWord == u"published")
        return LineKind::PublishedSection;
    if (lowerWord == u"public")
        return LineKind::PublicSection;
    return LineKind::Nothing;
}

bool isSectionKind(LineKind k)
{
    return k == LineKind::Constant || k == LineKind::LabelSection || k == LineKind::Variable;
}

bool isRoutineKind(LineKind k)
{
    return k == LineKind::Constructor || k == LineKind::Destructor || k == LineKind::Function ||
           k == LineKind::Procedure;
}

// Lines that end a const, var or label section.
bool endsNameSection(QStringView lowerWord)
{
    const LineKind k = keywordKind(lowerWord);
    return isSectionKind(k) || isRoutineKind(k) || k == LineKind::Implementation ||
           k == LineKind::TypeSection || lowerWord == u"begin";
}

// Lines that end a type section (read again by the caller).
bool endsTypeSection(QStringView lowerWord)
{
    const LineKind k = keywordKind(lowerWord);
    return k == LineKind::Constant || k == LineKind::Function || k == LineKind::Implementation ||
           k == LineKind::Procedure || k == LineKind::Variable;
}

struct Positioned {
    QString text;
    int pos = 0; // 1-based position of the first character taken, 0 when nothing was
};

// "procedure TForm1.Button1Click(Sender: TObject);" gives " TForm1.Button1Click": a blank is
// kept only after a word character, and "function"/"procedure" are dropped once complete.
Positioned routineName(QStringView line)
{
    Positioned r;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (isOneOf(c, u"\t\n\r():;=[]{}"))
            break;
        const bool take = !isOneOf(c, u"\t /") || (c == u' ' && i > 0 && isWordChar(line[i - 1]));
        if (!take)
            continue;
        if (r.text.isEmpty())
            r.pos = int(i) + 1;
        r.text += c;
        if (r.text.compare(u"function", Qt::CaseInsensitive) == 0 ||
            r.text.compare(u"procedure", Qt::CaseInsensitive) == 0) {
            r.text.clear();
            r.pos = 0;
        }
    }
    return r;
}

// "  i, j: Integer;" gives "i, j"; "  Max = 10;" gives "Max " (the blank stays).
Positioned nameList(QStringView line)
{
    Positioned r;
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    for (; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!r.text.isEmpty() && isOneOf(c, u"\n\r=:;"))
            break;
        if (isWordChar(c) || c == u',' || c == u' ') {
            if (r.text.isEmpty())
                r.pos = int(i) + 1;
            r.text += c;
        }
    }
    return r;
}

// "procedure TForm1.Button1Click" gives "TForm1": after the first blank, up to the next ".".
Positioned qualifier(QStringView line)
{
    Positioned r;
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return r;
    const qsizetype dot = line.indexOf(u'.', space + 1);
    if (dot < 0)
        return r;
    r.text = line.mid(space + 1, dot - space - 1).toString();
    r.pos = r.text.isEmpty() ? 0 : int(space) + 2;
    return r;
}

// The word before the first "=".
Positioned typeName(QStringView line)
{
    Positioned r;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return r;
    qsizetype end = eq;
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && !QStringView(u"\t '}").contains(line[start - 1]))
        --start;
    r.text = line.mid(start, end - start).toString();
    r.pos = r.text.isEmpty() ? 0 : int(start) + 1;
    return r;
}

// The begin/end counting test: only the first candidate of the word is looked at.
bool wholeWord(QStringView lower, QStringView word)
{
    qsizetype at = -1;
    if (lower.startsWith(word)) {
        at = 0;
    } else {
        for (const QChar blank : {QChar(u' '), QChar(u'\t')}) {
            for (qsizetype from = 0;;) {
                const qsizetype hit = lower.indexOf(blank, from);
                if (hit < 0)
                    break;
                if (lower.mid(hit + 1).startsWith(word)) {
                    at = hit + 1;
                    break;
                }
                from = hit + 1;
            }
            if (at >= 0)
                break;
        }
    }
    if (at < 0)
        return false;
    const qsizetype after = at + word.size();
    if (after >= lower.size())
        return true;
    const QStringView rest = lower.mid(after);
    return isOneOf(rest[0], u"\r\n \t{") || rest.startsWith(u"//");
}

class PascalParser {
public:
    explicit PascalParser(OutlineContext& cx) : m_cx(cx), m_count(cx.lineCount()) {}

    void run();

private:
    // Position of the first "end;" that stands as a word (at the line's start or after a
    // blank or ";"), 0 when none: "procedure Send;" holds no "end;".
    int endSemicolonPos(int i);
    bool endsInSemicolon(int i);

    int nameSection(int parent, int start, LineKind kind);
    int typeSection(int parent, int start);
    int classScan(int parent, int start);
    int recordScan(int parent, int start);
    int routineScan(int group, int depth, int start);
    int skipHeading(int head);
    void implementationScan(int parent, int start);

    OutlineContext& m_cx;
    const int m_count;
    int m_classDepth = 0;
};

int PascalParser::endSemicolonPos(int i)
{
    const QString& lo = m_cx.lower(i);
    for (qsizetype at = lo.indexOf(u"end;"); at >= 0; at = lo.indexOf(u"end;", at + 1))
        if (at == 0 || isOneOf(lo[at - 1], u" \t;"))
            return int(at) + 1;
    return 0;
}

// Whether the last character outside comments and blanks is ";".
bool PascalParser::endsInSemicolon(int i)
{
    const QString& t = m_cx.line(i);
    for (int p = int(t.size()); p >= 1; --p) {
        if (isBlank(t[p - 1]) || m_cx.isComment(i, p))
            continue;
        return t[p - 1] == u';';
    }
    return false;
}

void PascalParser::run()
{
    LineKind lastKind = LineKind::Nothing;
    int currentRoot = -1;
    int group = -1;
    int i = 0;
    while (i < m_count) {
        const QString& lo = m_cx.lower(i);
        // Empty when the line begins with two blanks: only column 1 and one blank count.
        const QString word = firstWord(lo);
        const LineKind kind = keywordKind(word);
        if (word.isEmpty() || (lastKind == LineKind::Nothing && kind == LineKind::Nothing)) {
            ++i;
            continue;
        }
        if (kind != LineKind::Nothing)
            lastKind = kind;
        if (m_cx.inCommentOrString(i, posOf(lo, word))) {
            ++i;
            continue;
        }
        // A column-1 line that is no keyword repeats the action of the last keyword.
        switch (lastKind) {
        case LineKind::Constant:
        case LineKind::LabelSection:
        case LineKind::Variable:
            currentRoot = m_cx.addRoot(word, i, lastKind);
            i = nameSection(currentRoot, i, lastKind);
            continue;
        case LineKind::Constructor:
        case LineKind::Destructor:
        case LineKind::Function:
        case LineKind::Procedure: {
            const Positioned q = qualifier(lo);
            int parent = currentRoot;
            if (!q.text.isEmpty()) {
                if (group < 0 || !sameCaption(m_cx.caption(group), q.text)) {
                    const int node = m_cx.addChild(-1, q.text, i, q.pos, LineKind::Class);
                    if (node >= 0)
                        group = node;
                }
                parent = group;
            }
            i = routineScan(parent, 0, i) + 1;
            continue;
        }
        case LineKind::Implementation:
            currentRoot = m_cx.addRoot(word, i, lastKind);
            implementationScan(currentRoot, i + 1);
            return;
        case LineKind::TypeSection:
            currentRoot = m_cx.addRoot(word, i, lastKind);
            i = typeSection(currentRoot, i);
            continue;
        case LineKind::EndOfUnit:
            return;
        default:
            ++i;
            continue;
        }
    }
}

int PascalParser::nameSection(int parent, int start, LineKind kind)
{
    for (int i = start + 1; i < m_count; ++i) {
        const Positioned names = nameList(m_cx.line(i));
        if (names.text.isEmpty() || m_cx.inCommentOrString(i, names.pos))
            continue;
        if (endsNameSection(firstWord(withoutLeadingBlanks(m_cx.lower(i)))))
            return i;
        m_cx.addChild(parent, names.text, i, names.pos, kind);
    }
    return m_count;
}

int PascalParser::typeSection(int parent, int start)
{
    int i = start;
    while (i < m_count) {
        const Positioned name = typeName(m_cx.line(i));
        if (!name.text.isEmpty()) {
            const int eq = m_cx.keywordPos(u"=", i);
            const int cls = m_cx.keywordPos(u"class", i);
            const int rec = m_cx.keywordPos(u"record", i);
            // "TBar = class;", "E = class(Exception);" and "TRef = class of TFoo;" declare
            // no members: a class scan there would take the following types as members.
            if (eq > 0 && cls > eq && !endsInSemicolon(i)) {
                i = classScan(parent, i) + 1;
                continue;
            }
            if (eq > 0 && rec > eq) {
                i = recordScan(parent, i) + 1;
                continue;
            }
            m_cx.addChild(parent, name.text, i, name.pos, LineKind::TypeSection);
        }
        // The first line never ends the section, so the caller always gets further.
        if (i > start && endsTypeSection(firstWord(m_cx.lower(i))))
            return i;
        ++i;
    }
    return m_count;
}

int PascalParser::classScan(int parent, int start)
{
    int classNode = -1;
    int section = -1;
    for (int i = start; i < m_count; ++i) {
        const QString& t = m_cx.line(i);
        const QString word = firstWord(withoutLeadingBlanks(t));
        const QString lowerWord = asciiFolded(word);
        const int column = posOf(t, word);
        if (m_cx.inCommentOrString(i, column))
            continue;
        if (classNode < 0) {
            if (!word.isEmpty())
                classNode = m_cx.addChild(parent, word, i, column, LineKind::Class);
            continue;
        }
        const int owner = section >= 0 ? section : classNode;
        const LineKind visibility = visibilityKind(lowerWord);
        if (visibility != LineKind::Nothing) {
            const int node = m_cx.addChild(classNode, word, i, column, visibility);
            if (node >= 0)
                section = node;
        } else if (keywordKind(lowerWord) == LineKind::TypeSection && m_classDepth < kMaxDepth) {
            ++m_classDepth;
            i = classScan(owner, i);
            --m_classDepth;
            continue;
        } else {
            const Positioned name = routineName(t);
            if (asciiFolded(name.text) != u"end") {
                LineKind kind = keywordKind(lowerWord);
                if (lowerWord == u"property")
                    kind = LineKind::Property;
                else if (kind == LineKind::Nothing)
                    kind = LineKind::Variable;
                m_cx.addChild(owner, name.text, i, name.pos, kind);
            }
        }
        const int end = endSemicolonPos(i);
        if (lowerWord == u"end" || (end > 0 && !m_cx.inCommentOrString(i, end)))
            return i;
    }
    return m_count;
}

int PascalParser::recordScan(int parent, int start)
{
    int recordNode = -1;
    for (int i = start; i < m_count; ++i) {
        const QString& t = m_cx.line(i);
        const QString word = firstWord(withoutLeadingBlanks(t));
        const int column = posOf(t, word);
        if (m_cx.inCommentOrString(i, column))
            continue;
        if (recordNode < 0 && !word.isEmpty()) {
            recordNode = m_cx.addChild(parent, word, i, column, LineKind::Record);
        } else if (asciiFolded(word) == u"end") {
            return i;
        } else if (recordNode >= 0) {
            m_cx.addChild(recordNode, word, i, column, LineKind::Variable);
        }
        const int end = endSemicolonPos(i);
        if (end > 0 && !m_cx.inCommentOrString(i, end))
            return i;
    }
    return m_count;
}

// After the heading's parameter list, or after the heading line alone when it opens none
// (a ";" or nothing at all on it).
int PascalParser::skipHeading(int head)
{
    int opened = 0;
    int closed = 0;
    for (int i = head; i < m_count; ++i) {
        opened += m_cx.symbolPos(i, u'(') > 0;
        closed += m_cx.symbolPos(i, u')') > 0;
        if (opened == 0)
            return head + 1;
        if (opened == closed)
            return i + 1;
    }
    return m_count;
}

int PascalParser::routineScan(int group, int depth, int start)
{
    int routine = -1;
    int opened = 0;
    int closed = 0;
    int i = start;
    while (i < m_count) {
        const QString& t = m_cx.line(i);
        const QString word = firstWord(withoutLeadingBlanks(t));
        const QString lowerWord = asciiFolded(word);
        const int column = posOf(t, word);
        if (m_cx.inCommentOrString(i, column)) {
            ++i;
            continue;
        }
        const LineKind kind = keywordKind(lowerWord);
        if (isSectionKind(kind)) {
            if (opened != closed) {
                ++i;
                continue;
            }
            const int owner = routine >= 0 ? routine : group;
            const int node = m_cx.addChild(owner, word, i, column, kind);
            i = nameSection(node >= 0 ? node : owner, i, kind);
            continue;
        }
        if (isRoutineKind(kind)) {
            if (routine >= 0) {
                if (depth + 1 < kMaxDepth) {
                    i = routineScan(routine, depth + 1, i) + 1;
                    continue;
                }
                routine = -1; // too deep: this line heads a routine of its own instead
            }
            Positioned name = routineName(t);
            if (group >= 0) {
                const QString prefix = asciiFolded(m_cx.caption(group)) + u'.';
                const qsizetype at = asciiFolded(name.text).indexOf(prefix);
                if (at >= 0)
                    name.text.remove(at, prefix.size());
            }
            routine = m_cx.addChild(group, name.text, i, name.pos, kind);
            i = skipHeading(i);
            continue;
        }
        if (kind == LineKind::Implementation || kind == LineKind::EndOfUnit)
            return i > start ? i - 1 : start; // the caller reads this line
        if (kind == LineKind::TypeSection) {
            i = typeSection(group, i);
            continue;
        }
        const QString& lo = m_cx.lower(i);
        // "try" and "asm" blocks close with "end" as well: uncounted, their "end" would
        // complete the routine early.
        if (wholeWord(lo, u"begin") || wholeWord(lo, u"repeat") || wholeWord(lo, u"case") ||
            wholeWord(lo, u"try") || wholeWord(lo, u"asm"))
            ++opened;
        if (wholeWord(lo, u"until") || wholeWord(lo, u"end") || wholeWord(lo, u"end;"))
            ++closed;
        if (depth >= 1)
            routine = -1;
        if (opened > 0 && opened == closed) {
            if (routine >= 0) {
                m_cx.data(routine).EndLine = i + 1;
                m_cx.data(routine).EndText = t;
            }
            return i;
        }
        ++i;
    }
    return m_count;
}

void PascalParser::implementationScan(int parent, int start)
{
    int lastGroup = -1;
    int i = start;
    while (i < m_count) {
        const QString& t = m_cx.line(i);
        const QString& lo = m_cx.lower(i);
        const QString word = firstWord(withoutLeadingBlanks(lo));
        const int column = posOf(lo, word);
        if (m_cx.inCommentOrString(i, column)) {
            ++i;
            continue;
        }
        const LineKind kind = keywordKind(word);
        if (isSectionKind(kind)) {
            const int node = m_cx.addChild(parent, word, i, column, kind);
            i = nameSection(node >= 0 ? node : parent, i, kind);
        } else if (isRoutineKind(kind)) {
            const Positioned q = qualifier(t);
            int group = parent;
            if (!q.text.isEmpty()) {
                if (lastGroup < 0 || !sameCaption(m_cx.caption(lastGroup), q.text)) {
                    const int node = m_cx.addChild(parent, q.text, i, q.pos, LineKind::Class);
                    if (node >= 0)
                        lastGroup = node;
                }
                if (lastGroup >= 0)
                    group = lastGroup;
            }
            i = routineScan(group, 0, i) + 1;
        } else if (kind == LineKind::TypeSection) {
            i = typeSection(parent, i);
        } else {
            ++i;
        }
    }
}

} // namespace

void parsePascal(OutlineContext& cx)
{
    PascalParser(cx).run();
}

} // namespace Zun::Internal
