/*
 * Drives the outline parser through table-driven Qt tests, where each data slot fills rows and the
 * same-named slot fetches and checks them. Edge-case rows are compared as whole text dumps.
 * Fixtures, deep nesting and random token soup are run under every language, and there the test
 * checks that the parse ends and that the node list is well formed. Further rows cover the
 * extension table, extension extraction, the selection that follows the caret, per-column scanner
 * categories and empty input. The helpers in the anonymous namespace build inputs
 * deterministically, so a failing row reproduces on every run.
 */
#include "outlinedump.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Zun;

// Registering both enums lets addColumn and QFETCH carry them as row values.
Q_DECLARE_METATYPE(Zun::OutlineLanguage)
Q_DECLARE_METATYPE(Zun::ColumnCategory)

namespace {

// Reads a fixture from the explorer data folder as UTF-8. A file that cannot be opened yields an
// empty string, which then reaches the parser as an empty document instead of failing here.
QString fixtureText(const QString& name)
{
    QFile file(ZunTest::dataDir() + "/explorer/" + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every language that the parser-wide checks loop over, in endsOnEveryInput_data and
// noLinesGiveNoNodes alike.
const OutlineLanguage kLanguages[] = {OutlineLanguage::Generic, OutlineLanguage::Pascal,
                                      OutlineLanguage::CFamily, OutlineLanguage::Java,
                                      OutlineLanguage::VisualBasic};

// Used only to build row titles. The return after the switch covers a value outside the listed
// enumerators.
QString languageName(OutlineLanguage language)
{
    switch (language) {
    case OutlineLanguage::Generic:
        return "generic";
    case OutlineLanguage::Pascal:
        return "pascal";
    case OutlineLanguage::CFamily:
        return "c";
    case OutlineLanguage::Java:
        return "java";
    case OutlineLanguage::VisualBasic:
        return "vb";
    }
    return "?";
}

// Gives a file name whose extension selects the scanner for the language. Generic breaks out of
// the switch and gets a .txt name.
QString scannerFileOf(OutlineLanguage language)
{
    switch (language) {
    case OutlineLanguage::Pascal:
        return "x.pas";
    case OutlineLanguage::CFamily:
        return "x.cpp";
    case OutlineLanguage::Java:
        return "x.java";
    case OutlineLanguage::VisualBasic:
        return "x.vb";
    case OutlineLanguage::Generic:
        break;
    }
    return "x.txt";
}

// Returns head followed by count generated lines. A pattern containing %1 gets the index, so
// repeated({}, "class C%1", 3) gives class C0, class C1 and class C2; a pattern without %1 is
// copied count times unchanged.
QStringList repeated(const QStringList& head, const QString& pattern, int count)
{
    QStringList lines = head;
    for (int i = 0; i < count; ++i)
        lines << (pattern.contains(u"%1") ? pattern.arg(i) : pattern);
    return lines;
}

// Lines stitched from the tokens the parsers react to, from a fixed seed.
QStringList shuffledTokens(quint32 seed, int lineCount)
{
    // The fragments are joined without separators, so keywords, comment openers and closers,
    // quotes and braces land in any order and are usually unbalanced.
    static const char* const pieces[] = {
        "{",          "}",          "(",          ")",
        ";",          "end;",       "end",        "begin",
        "class ",     "struct ",    "union ",     "enum ",
        "namespace ", "Namespace ", "End ",       "Sub ",
        "sub ",       "function ",  "procedure ", "type",
        "var",        "record",     "=",          "::",
        "#define ",   "'",          "\"",         "//",
        "/*",         "*/",         "{ ",         " }",
        "(*",         "*)",         "\t",         " ",
        "  ",         "Foo",        "TBar.",      "public:",
        "try",        ".",          ",",          "implementation",
        "end.",       "Property ",  "Exit ",      "if ",
        "case ",
    };
    // Seeding the generator makes each seed produce the same lines on every run.
    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
        QString line;
        // bounded(8) gives 0 to 7 fragments per line, so some lines come out empty.
        const int n = random.bounded(8);
        for (int k = 0; k < n; ++k)
            line += QLatin1String(pieces[random.bounded(int(std::size(pieces)))]);
        lines << line;
    }
    return lines;
}

} // namespace

// Each *_data slot supplies the rows for the slot of the same name without the suffix.
class TestOutline : public QObject {
    Q_OBJECT
private slots:
    void edgeCases_data();
    void edgeCases();
    void endsOnEveryInput_data();
    void endsOnEveryInput();
    void languageByExtension_data();
    void languageByExtension();
    void extensionOf_data();
    void extensionOf();
    void selectionFollowsCaret_data();
    void selectionFollowsCaret();
    void scannerColumns_data();
    void scannerColumns();
    void noLinesGiveNoNodes();
};

// Each row holds a file name whose extension selects the parser, the document text and the
// expected dump. As the rows show, the dump has one node per line: the caption in quotes, the
// kind, L with the start line (and -end plus the closing text for ranged nodes), and two spaces of
// indent per nesting level.
void TestOutline::edgeCases_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("generic: every line is examined, the last two too")
        << "a.txt"
        << "one\ntwo\nthree"
        << "\"one\" nothing L1\n\"two\" nothing L2\n\"three\" nothing L3\n";
    QTest::newRow("generic: empty document") << "a.txt"
                                             << ""
                                             << "";
    QTest::newRow("generic: one line, no extension") << "README"
                                                     << "Title"
                                                     << "\"Title\" nothing L1\n";
    QTest::newRow("generic: a TAB becomes a blank") << "a.txt"
                                                    << "Name\tValue"
                                                    << "\"Name Value\" nothing L1\n";
    // Only the kana line is expected to survive, as the single node at L2; the two-character line
    // "ab" gives nothing.
    QTest::newRow("generic: two bytes are too short, two kana are not")
        << "a.txt"
        << "ab\nあい\n\xe3\x80\x80indented"
        << "\"あい\" nothing L2\n";
    // The extension is compared with its case kept, so .PAS falls to the generic outline, which
    // lists the var line as text.
    QTest::newRow("unit.PAS gets the generic outline") << "unit.PAS"
                                                       << "var\n  x: Integer;"
                                                       << "\"var\" nothing L1\n";

    QTest::newRow("c: one-line document") << "a.c"
                                          << "int x;"
                                          << "\"int x;\" variable L1\n";
    // With two blanks after class, the expected caption falls back to the keyword itself.
    QTest::newRow("c: two blanks after class leave the name empty") << "a.cpp"
                                                                    << "class  Foo\n{\n};"
                                                                    << "\"class\" class L1\n";
    QTest::newRow("c: sections")
        << "a.h"
        << "class Foo\n{\npublic slots:\n    void run();\npublic: int x;\n};"
        << "\"Foo\" class L1\n  \"public slots:\" public L3\n    \"void run();\" function L4\n";
    // Once Foo:: opens a class group, the expected dump also nests the unqualified baz under Foo.
    QTest::newRow("c: the qualifier group keeps later plain functions")
        << "a.cpp"
        << "void Foo::bar() {\n}\nvoid baz()\n{\n}"
        << "\"Foo\" class L1\n  \"bar() {\" function L1\n  \"void baz()\" function L3\n";
    // After a brace pair has been seen, the later int y; is expected to be left out of the
    // outline.
    QTest::newRow("c: no top-level declarations once both braces were counted")
        << "a.c"
        << "int x;\n{\n}\nint y;"
        << "\"int x;\" variable L1\n";
    // The inline body of f closes before the class's own brace, so the class still ends at }; and
    // B::g starts a new root group at L8.
    QTest::newRow("c: a class body ends at its brace after an inline method")
        << "a.cpp"
        << "class A\n{\npublic:\n    int f() {\n        return 1;\n    }\n};\nint B::g()\n{\n}"
        << "\"A\" class L1\n  \"public\" public L3\n    \"int f() {\" function L4\n"
           "\"B\" class L8\n  \"g()\" function L8\n";
    QTest::newRow("c: the last enum member keeps its value")
        << "a.c"
        << "enum E\n{\n  A = 1,\n  B = 2\n};"
        << "\"E\" enum L1\n  \"A \" constant L3\n  \"B = 2\" constant L4\n";

    QTest::newRow("java: empty document") << "A.java"
                                          << ""
                                          << "";
    QTest::newRow("java: package and import are root nodes")
        << "A.java"
        << "package a.b;\nimport java.util.List;"
        << "\"package a.b;\" variable L1\n\"import java.util.List;\" variable L2\n";
    QTest::newRow("java: a top-level function goes under the last declaration")
        << "A.java"
        << "int x;\nvoid f() {\n}"
        << "\"int x;\" variable L1\n  \"void f() {\" function L2\n";

    QTest::newRow("pascal: one-line document") << "u.pas"
                                               << "unit A;"
                                               << "";
    QTest::newRow("pascal: one blank before var opens a section, two do not")
        << "u.pas"
        << " var\n  a: Integer;\n  var\n  b: Integer;"
        << "\"var\" variable L1\n  \"a\" variable L2\n";
    // After implementation, the groups keep the class name as written (TFoo, TForm1). The next row
    // expects a top-level group in lower case (tfoo) instead.
    QTest::newRow("pascal: implementation groups in written case")
        << "u.pas"
        << "implementation\nconstructor TFoo.Create;\nbegin\nend;\n"
           "procedure TForm1.Button1Click(Sender: TObject);\nbegin\nend;"
        << "\"implementation\" implementation L1\n  \"TFoo\" class L2\n"
           "    \"constructor Create\" constructor L2-4 \"end;\"\n  \"TForm1\" class L5\n"
           "    \"Button1Click\" procedure L5-7 \"end;\"\n";
    QTest::newRow("pascal: top-level groups are lower case")
        << "u.pas"
        << "procedure TFoo.Bar;\nbegin\nend;"
        << "\"tfoo\" class L1\n  \"Bar\" procedure L1-3 \"end;\"\n";
    // The end; of try...finally sits inside the routine, so the expected range still runs to the
    // last end; at L8.
    QTest::newRow("pascal: the end of a try block does not end the routine")
        << "u.pas"
        << "procedure P;\nbegin\n  try\n    X;\n  finally\n    Y;\n  end;\nend;"
        << "\"P\" procedure L1-8 \"end;\"\n";
    QTest::newRow("pascal: end. stops the parse") << "u.pas"
                                                  << "end.\nvar\n  x: Integer;"
                                                  << "";
    QTest::newRow("pascal: a heading in a comment is no routine")
        << "u.pas"
        << "{procedure Hidden;}\n(* function Gone: Integer; *)"
        << "";

    QTest::newRow("vb: empty document") << "m.vb"
                                        << ""
                                        << "";
    // Together with the next row, this shows that only an indented Sub is expected to become a
    // routine node.
    QTest::newRow("vb: Sub in column 1 is no routine") << "m.vb"
                                                       << "Sub Main()\nEnd Sub"
                                                       << "";
    QTest::newRow("vb: an indented Sub is") << "m.vb"
                                            << "    Sub Main()\n    End Sub"
                                            << "\"Sub Main()\" procedure L1\n";
    QTest::newRow("vb: a commented declaration is skipped") << "m.bas"
                                                            << "' Dim x As Integer"
                                                            << "";
}

// The outline is compared as one string, so any extra, missing or misplaced node fails the row and
// QCOMPARE prints both dumps.
void TestOutline::edgeCases()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ZunTest::dumpOutline(ZunTest::outlineOf(fileName, ZunTest::editorLines(text))),
             expected);
}

// Builds a cross product in which every input below is run once under each language in kLanguages,
// whatever language it was written in.
void TestOutline::endsOnEveryInput_data()
{
    QTest::addColumn<OutlineLanguage>("language");
    QTest::addColumn<QStringList>("lines");

    const QDir dir(ZunTest::dataDir() + "/explorer");
    // The pattern keeps names made of one stem and one lower-case extension. This leaves out the
    // two-dot .outline and .outline.new files that sit in the same folder.
    const QStringList fixtures =
        dir.entryList(QDir::Files).filter(QRegularExpression("^[^.]+\\.[a-z]+$"));
    // Fails early when the data folder is missing or nearly empty, instead of passing with too few
    // rows.
    QVERIFY(fixtures.size() >= 10);
    QList<QPair<QString, QStringList>> inputs;
    for (const QString& f : fixtures)
        inputs.append({f, ZunTest::editorLines(fixtureText(f))});
    // Deep nesting must neither loop nor exhaust the stack.
    inputs.append(
        {"5000 routine declarations in a row", repeated({"interface"}, "procedure P%1;", 5000)});
    inputs.append({"5000 nested struct lines", repeated({}, "struct S%1", 5000)});
    inputs.append({"5000 nested class lines", repeated({}, "class C%1", 5000)});
    inputs.append({"5000 nested namespaces", repeated({}, "Namespace N%1", 5000)});
    // Opens a type section and a class first, so the 5000 following type lines are read inside
    // that class.
    inputs.append(
        {"5000 type lines inside a class", repeated({"type", "  TA = class"}, "  type", 5000)});
    // One struct opened with its brace, then 200 structs that each open and close on a single
    // line.
    inputs.append({"one-line nested structs", repeated({"struct A", "{"}, "struct B%1 { }", 200)});
    // 2000 function headers that open a body and never close it.
    inputs.append({"unclosed bodies", repeated({}, "void f%1() {", 2000)});
    // Eight fixed seeds, each giving 400 random lines.
    for (quint32 seed = 1; seed <= 8; ++seed)
        inputs.append({QString("shuffled tokens, seed %1").arg(seed), shuffledTokens(seed, 400)});

    for (const auto& [name, lines] : inputs)
        for (OutlineLanguage language : kLanguages)
            QTest::addRow("%s, %s", qPrintable(name), qPrintable(languageName(language)))
                << language << lines;
}

// Runs the parse through ZunTest::parseWithWatchdog with the scanner that scannerFileOf selects.
// It then checks only the structural rules of every node, not the content.
void TestOutline::endsOnEveryInput()
{
    QFETCH(OutlineLanguage, language);
    QFETCH(QStringList, lines);
    const Outline outline = ZunTest::parseWithWatchdog(language, lines, scannerFileOf(language));
    for (int i = 0; i < int(outline.nodes.size()); ++i) {
        const OutlineNode& n = outline.nodes[i];
        // Nodes form a flat list that points to parents by index. Requiring the parent to come
        // earlier means that a walk in list order never meets a parent it has not seen yet.
        QVERIFY2(n.parent < i, "a parent must come before its children");
        // Start lines are 1-based and lie within the input. EndLine 0 marks a node without a
        // range; any other end must not come before its start.
        QVERIFY(n.data.StartLine >= 1 && n.data.StartLine <= lines.size());
        QVERIFY(n.data.EndLine == 0 || n.data.EndLine >= n.data.StartLine);
        QVERIFY2(!n.caption.isEmpty(), "an empty caption makes no node");
    }
}

void TestOutline::languageByExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<OutlineLanguage>("language");
    const struct {
        const char* extension;
        OutlineLanguage language;
    } rows[] = {
        {".pas", OutlineLanguage::Pascal},
        {".pp", OutlineLanguage::Pascal},
        {".inc", OutlineLanguage::Pascal},
        {".c", OutlineLanguage::CFamily},
        {".cpp", OutlineLanguage::CFamily},
        {".cs", OutlineLanguage::CFamily},
        {".h", OutlineLanguage::CFamily},
        {".hpp", OutlineLanguage::CFamily},
        {".java", OutlineLanguage::Java},
        {".vb", OutlineLanguage::VisualBasic},
        {".bas", OutlineLanguage::VisualBasic},
        {".cls", OutlineLanguage::VisualBasic},
        // The comparison keeps case, and the dot belongs to the extension.
        {".PAS", OutlineLanguage::Generic},
        {".Java", OutlineLanguage::Generic},
        {"pas", OutlineLanguage::Generic},
        {".cxx", OutlineLanguage::Generic},
        {".txt", OutlineLanguage::Generic},
        {"", OutlineLanguage::Generic},
    };
    // The empty extension gets a readable row title in place of an empty one.
    for (const auto& r : rows)
        QTest::addRow("%s", *r.extension ? r.extension : "(none)")
            << QString::fromLatin1(r.extension) << r.language;
}

void TestOutline::languageByExtension()
{
    QFETCH(QString, extension);
    QFETCH(OutlineLanguage, language);
    QCOMPARE(outlineLanguageFor(extension), language);
}

// The rows expect the extension to keep its dot and case and to come after the last dot. Only the
// part after the last slash or backslash counts, and a trailing dot gives ".".
void TestOutline::extensionOf_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "main.cpp"
                           << ".cpp";
    QTest::newRow("case kept") << "unit.PAS"
                               << ".PAS";
    QTest::newRow("last dot wins") << "archive.tar.gz"
                                   << ".gz";
    QTest::newRow("no dot") << "Makefile"
                            << "";
    QTest::newRow("dot in a folder name only") << "src.d/Makefile"
                                               << "";
    QTest::newRow("dot in a Windows folder name only") << "C:\\src.d\\Makefile"
                                                       << "";
    QTest::newRow("trailing dot") << "name."
                                  << ".";
}

void TestOutline::extensionOf()
{
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QCOMPARE(outlineExtensionOf(fileName), extension);
}

// The caret lines refer to the document in selectionFollowsCaret. 0 selects nothing, 5 is the
// blank line between the members and selects the one above it, and a line past the end selects the
// last node.
void TestOutline::selectionFollowsCaret_data()
{
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("selected");
    QTest::newRow("no caret") << 0 << "";
    QTest::newRow("on the class line") << 1 << "Foo";
    QTest::newRow("between two members") << 5 << "void a();";
    QTest::newRow("on the last member") << 6 << "void b();";
    QTest::newRow("below the text") << 100 << "void b();";
}

void TestOutline::selectionFollowsCaret()
{
    QFETCH(int, caretLine);
    QFETCH(QString, selected);
    const Outline outline = ZunTest::outlineOf(
        "a.cpp", ZunTest::editorLines("class Foo\n{\npublic:\n    void a();\n\n    void b();\n};"),
        caretLine);
    // A negative selected means no node is selected, which is compared as an empty caption;
    // otherwise selected indexes outline.nodes.
    QCOMPARE(outline.selected < 0 ? QString() : outline.nodes[outline.selected].caption, selected);
}

// Rows give a 0-based line and a 1-based column, since column 0 reports None, together with the
// category expected there.
void TestOutline::scannerColumns_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<ColumnCategory>("category");
    using C = ColumnCategory;
    // In int x; // note, column 1 is i, 4 is the blank, 5 is x, 6 is the semicolon and 14 is the
    // final e, the last character.
    const QString code = "int x; // note";
    QTest::newRow("reserved word") << "a.c" << code << 0 << 1 << C::ReservedWord;
    QTest::newRow("identifier") << "a.c" << code << 0 << 5 << C::Identifier;
    QTest::newRow("symbol") << "a.c" << code << 0 << 6 << C::Symbol;
    QTest::newRow("blank") << "a.c" << code << 0 << 4 << C::None;
    QTest::newRow("comment, last column") << "a.c" << code << 0 << 14 << C::Comment;
    QTest::newRow("column 0") << "a.c" << code << 0 << 0 << C::None;
    QTest::newRow("past the end") << "a.c" << code << 0 << 15 << C::None;
    QTest::newRow("line past the end") << "a.c" << code << 1 << 1 << C::None;
    // Columns count characters; the scanner counts UTF-8 bytes.
    const QString japanese = "s = \"日本\"; // 注";
    // Column 9, the semicolon, is character 9 but byte 13, because each kanji takes three UTF-8
    // bytes.
    QTest::newRow("string of kanji") << "a.c" << japanese << 0 << 6 << C::String;
    QTest::newRow("symbol after kanji") << "a.c" << japanese << 0 << 9 << C::Symbol;
    QTest::newRow("comment after kanji") << "a.c" << japanese << 0 << 11 << C::Comment;
    // The emoji is one surrogate pair and takes two QString units, so the semicolon is column 9
    // and y is column 11. In UTF-8 the pair takes four bytes, which puts the semicolon at byte 11.
    const QString astral = "x = \"\U0001F600\"; y";
    QTest::newRow("symbol after a surrogate pair") << "a.c" << astral << 0 << 9 << C::Symbol;
    QTest::newRow("identifier after a surrogate pair")
        << "a.c" << astral << 0 << 11 << C::Identifier;
    QTest::newRow("block comment carried to the next line")
        << "a.c"
        << "/* open\nstill */ int y;" << 1 << 3 << C::Comment;
    QTest::newRow("code after a carried comment closes")
        << "a.c"
        << "/* open\nstill */ int y;" << 1 << 10 << C::ReservedWord;
    QTest::newRow("preprocessor") << "a.c"
                                  << "#define X 1" << 0 << 3 << C::Preprocessor;
    QTest::newRow("pascal brace comment") << "u.pas"
                                          << "x := 1; { note }" << 0 << 10 << C::Comment;
    QTest::newRow("pascal comment carried") << "u.pas"
                                            << "{ open\nend; }\nend;" << 1 << 1 << C::Comment;
    QTest::newRow("vb apostrophe comment") << "m.vb"
                                           << "Dim a ' note" << 0 << 7 << C::Comment;
    // The columns are i n t, then NUL at 4 and x at 5; the x after the NUL is expected to read as
    // None.
    QTest::newRow("text after a NUL")
        << "a.c" << QString("int") + QChar(0) + "x" << 0 << 5 << C::None;
}

void TestOutline::scannerColumns()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(ColumnCategory, category);
    const QStringList lines = ZunTest::editorLines(text);
    // The classifier is built over the editor lines with the scanner that the file name selects.
    ScannerColumnClassifier columns(ZunTest::scannerFor(fileName), lines);
    // The last line first: the answer must not depend on the order of the questions.
    columns.categoryAt(int(lines.size()) - 1, 1);
    QCOMPARE(columns.categoryAt(line, column), category);
}

// Calls parseOutline directly, with an empty line list and a classifier over the same empty list.
// Every language must then return an empty outline with selected at -1.
void TestOutline::noLinesGiveNoNodes()
{
    for (OutlineLanguage language : kLanguages) {
        ScannerColumnClassifier columns(ZunTest::scannerFor(scannerFileOf(language)), {});
        const Outline outline = parseOutline(language, {}, columns, 1);
        QVERIFY(outline.isEmpty());
        QCOMPARE(outline.selected, -1);
    }
}

ZUN_TEST(TestOutline)
#include "tst_outline.moc"
