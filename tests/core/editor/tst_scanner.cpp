/*
 * Tests the byte-level line scanner with table rows, exhaustive and random inputs, and direct
 * setter calls. scannerFor builds a Scanner from a one-group highlight configuration chosen by
 * file extension. dumpLine turns one scanLine call into a compact text form and hands the line's
 * end state back through its reference, so in a multi-line row each line starts in the state the
 * previous one left. scanLines compares those dumps. tokensTileEveryLine checks structural
 * invariants for every extension and start state. The last two tests drive the word lists, the
 * setters and LineCursor directly.
 */
#include "editor/core/highlightgroup.h"
#include "editor/core/scanner.h"

#include "tokendump.h"
#include "zuntest.h"

#include <QRandomGenerator>

using namespace Zun;

namespace {

// Scanner settings of a file with this extension, plus fixed word lists: INT and BEGIN are
// keywords, FOO the word at the caret (also a user keyword), BAR a user keyword.
Scanner scannerFor(const QString& extension)
{
    // The mask is built from the same extension as the file name passed to chooseHighlight below,
    // so for "c" the mask "*.c" and the name "file.c" agree.
    const QList<HighlightGroup> groups{{"g", "int begin", "bar foo", "*." + extension, 0}};
    // The empty third argument is the previous ScannerConfig, the same parameter the golden test's
    // dumpFile fills with a constant; only the chosen config is kept.
    ScannerConfig config = chooseHighlight(groups, QString("file." + extension), {}).config;
    // Set after choosing, so every extension gets the same caret-word pair; int is also a keyword,
    // and the row expecting key[int] shows that the keyword check wins.
    config.constants = QStringList{"foo", "int"};
    Scanner scanner;
    scanner.setConfig(config);
    return scanner;
}

// A literal with its NUL bytes.
template <size_t N> QByteArray raw(const char (&s)[N])
{
    // N counts the literal's terminating NUL, so N - 1 keeps every byte including embedded NULs,
    // where a QByteArray built from a plain const char* would stop at the first NUL; raw("a\0b")
    // has N = 4 and yields three bytes.
    return QByteArray(s, N - 1);
}

// "kind[text] kind[text] ~state", the state only when a construct stays open.
QByteArray dumpLine(const Scanner& scanner, const QByteArray& line, RangeState& state)
{
    std::vector<Token> tokens;
    // The state passed in is the previous line's end state and is replaced by this line's, so the
    // caller's variable threads through consecutive lines.
    state = scanner.scanLine(line, state, tokens);
    QByteArrayList parts;
    // Each token's text is sliced from the line by start and length and escaped, so a tab prints
    // as \t and a NUL as \x00.
    for (const Token& t : tokens)
        parts << QByteArray(ZunTest::kindName(t.kind)) + '[' +
                     ZunTest::escaped(QByteArrayView(line).sliced(t.start, t.length)) + ']';
    // None is left out, so a row whose constructs all close ends at its last token; an open C
    // comment adds " ~c".
    if (state != RangeState::None)
        parts << QByteArray("~") + ZunTest::stateName(state);
    return parts.join(' ');
}

} // namespace

// Qt Test runs each private slot as a test function; scanLines takes its rows from scanLines_data.
class TestScanner : public QObject {
    Q_OBJECT
private slots:
    void scanLines_data();
    void scanLines();
    void tokensTileEveryLine();
    void wordLists();
    void configurationSetters();
};

// Each row gives an extension that selects the language settings, the lines scanned in order, and
// one expected dump per line. The expectations are C++ literals of escaped text, so "\\t" in the
// source is the two characters the dump prints for a tab.
void TestScanner::scanLines_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("expected");
    using L = QByteArrayList;

    // Space and line breaks
    QTest::newRow("space run of blanks, tabs and control bytes")
        << "c" << L{"\t \x01\x1fx\x7f"} << L{"sp[\\t \\x01\\x1f] id[x] oth[\\x7f]"};
    // A CR directly followed by LF is one space token, not two.
    QTest::newRow("CR LF is one space token") << "c" << L{"a\r\n"} << L{"id[a] sp[\\r\\n]"};
    QTest::newRow("LF alone") << "c" << L{"a\n"} << L{"id[a] sp[\\n]"};
    QTest::newRow("CR alone") << "c" << L{"a\r"} << L{"id[a] sp[\\r]"};
    QTest::newRow("empty line") << "c" << L{""} << L{""};

    // A NUL byte ends the line
    QTest::newRow("NUL: the rest of the line is one null token")
        << "c" << L{raw("a \0b /* c\r\n")} << L{"id[a] sp[ ] nul[\\x00b /* c\\r\\n]"};
    // A line that starts with NUL is a single null token, and the next line scans normally.
    QTest::newRow("NUL at the line start")
        << "c" << L{raw("\0\0a\n"), "b"} << L{"nul[\\x00\\x00a\\n]", "id[b]"};
    QTest::newRow("NUL ends a line comment")
        << "c" << L{raw("x // a\0b\n")} << L{"id[x] sp[ ] cmt[// a] nul[\\x00b\\n]"};
    QTest::newRow("NUL ends a string") << "c" << L{raw("\"ab\0\"")} << L{"str[\"ab] nul[\\x00\"]"};
    QTest::newRow("comment open at the NUL stays open, a close behind it is not seen")
        << "c" << L{raw("/* a\0 */ b"), "c */d"}
        << L{"cmt[/* a] nul[\\x00 */ b] ~c", "cmt[c */] id[d]"};
    // A NUL as the first byte inside a brace comment keeps ~pas; only the third line's } closes
    // it.
    QTest::newRow("NUL first on a line inside a comment")
        << "pas" << L{"{ a", raw("\0}"), "}x"}
        << L{"cmt[{ a] ~pas", "nul[\\x00}] ~pas", "cmt[}] id[x]"};
    // The backslash is the last byte before the NUL, so it continues the line: the state stays
    // ~pre and the next line's int is preprocessor text, not a keyword.
    QTest::newRow("backslash before the NUL continues a preprocessor line")
        << "c" << L{raw("#x \\\0y"), "int"} << L{"pre[#x \\\\] nul[\\x00y] ~pre", "pre[int]"};
    // Here the backslash lies inside the null token, so the second line does not continue and the
    // third line's int is a keyword again.
    QTest::newRow("backslash behind the NUL does not")
        << "c" << L{"#x \\", raw("a\0\\"), "int"}
        << L{"pre[#x \\\\] ~pre", "pre[a] nul[\\x00\\\\]", "key[int]"};

    // Identifiers and the word lists
    QTest::newRow("hyphen, question and exclamation marks continue an identifier")
        << "c" << L{"abc-d?e! x_1"} << L{"id[abc-d?e!] sp[ ] id[x_1]"};
    QTest::newRow("leading hyphen is an other-character token")
        << "c" << L{"-abc"} << L{"oth[-] id[abc]"};
    QTest::newRow("keyword matched without regard to case")
        << "pas" << L{"Begin iNT"} << L{"key[Begin] sp[ ] key[iNT]"};
    QTest::newRow("keyword is an exact match of the whole identifier")
        << "c" << L{"int-x integer"} << L{"id[int-x] sp[ ] id[integer]"};
    // foo is both a constant and a user keyword and comes out con; int is both a constant and a
    // keyword and comes out key; bar is only a user keyword and comes out obj.
    QTest::newRow("caret word wins over user keyword, keyword over caret word")
        << "c" << L{"foo int bar"} << L{"con[foo] sp[ ] key[int] sp[ ] obj[bar]"};
    // The two UTF-8 bytes after abc are not identifier bytes and form one other-character token.
    QTest::newRow("identifier stops at non-ASCII text")
        << "c" << L{"abc\xc3\xa9"} << L{"id[abc] oth[\xc3\xa9]"};

    // Numbers
    QTest::newRow("two dots end the number before the first")
        << "pas" << L{"1..9"} << L{"num[1] sym[.] sym[.] num[9]"};
    // In this C row 2.0.1 is a single number, while in the row above 1..9 splits before the first
    // dot.
    QTest::newRow("decimals and exponent")
        << "c" << L{"1.5e10 2.0.1"} << L{"num[1.5e10] sp[ ] num[2.0.1]"};
    // The scanner takes e into the number but not the + after it, so 1e+5 gives three tokens.
    QTest::newRow("exponent sign is not part of the number")
        << "c" << L{"1e+5"} << L{"num[1e] oth[+] num[5]"};
    // The e of else is read as an exponent letter, leaving the identifier lse.
    QTest::newRow("exponent letter is taken from a following word")
        << "c" << L{"123else"} << L{"num[123e] id[lse]"};
    // In 0x1Fu the suffix u is not a hex digit and becomes an identifier; in 12x the x is taken
    // into the number.
    QTest::newRow("0x and hex digits end the number")
        << "c" << L{"0x1Fu 12x"} << L{"num[0x1F] id[u] sp[ ] num[12x]"};
    // A lone $ with no hex digits after it is still a number token.
    QTest::newRow("dollar and hex digits")
        << "pas" << L{"$FFz $"} << L{"num[$FF] id[z] sp[ ] num[$]"};

    // Strings
    QTest::newRow("double-quoted string") << "c" << L{"\"a b\"x"} << L{"str[\"a b\"] id[x]"};
    // The line break after the open string is its own space token and the end state is None, so cd
    // on the next line is an identifier.
    QTest::newRow("unterminated string ends at the line break, never continues")
        << "c" << L{"\"ab\n", "cd"} << L{"str[\"ab] sp[\\n]", "id[cd]"};
    QTest::newRow("apostrophe is an other character in C")
        << "c" << L{"'a'"} << L{"oth['] id[a] oth[']"};
    // The doubled apostrophe closes one string and opens the next, so no token holds an escaped
    // quote.
    QTest::newRow("doubled apostrophe splits a Pascal string")
        << "pas" << L{"'it''s'"} << L{"str['it'] str['s']"};
    QTest::newRow("double quote is an other character in Pascal")
        << "pas" << L{"\"a\""} << L{"oth[\"] id[a] oth[\"]"};
    // The string opened by three delimiters ends at the first single closing one, and the two
    // delimiters left over form an empty string.
    QTest::newRow("three delimiters open a string that skips them")
        << "py" << L{"'''doc''' x"} << L{"str['''doc'] str[''] sp[ ] id[x]"};
    QTest::newRow("empty string") << "c" << L{"\"\""} << L{"str[\"\"]"};
    // Three double quotes with nothing after them are one string token.
    QTest::newRow("three delimiters at the line end") << "c" << L{"\"\"\""} << L{"str[\"\"\"]"};
    // Each # starts its own string token, so #13#10x gives #13, #10 and the identifier x, and a
    // lone # is a string too.
    QTest::newRow("hash and digits are a string without preprocessor lines")
        << "pas" << L{"#13#10x #"} << L{"str[#13] str[#10] id[x] sp[ ] str[#]"};

    // Line comments
    QTest::newRow("// in C") << "c" << L{"a // b\n"} << L{"id[a] sp[ ] cmt[// b] sp[\\n]"};
    // // is a line comment in every extension tried here, including txt, which has no language
    // settings.
    QTest::newRow("// in Pascal") << "pas" << L{"a // b"} << L{"id[a] sp[ ] cmt[// b]"};
    QTest::newRow("// in VB") << "vb" << L{"a // b"} << L{"id[a] sp[ ] cmt[// b]"};
    QTest::newRow("// in HTML") << "html" << L{"a // b"} << L{"id[a] sp[ ] cmt[// b]"};
    QTest::newRow("// in SQL") << "sql" << L{"a // b"} << L{"id[a] sp[ ] cmt[// b]"};
    QTest::newRow("// in Python") << "py" << L{"a // b"} << L{"id[a] sp[ ] cmt[// b]"};
    QTest::newRow("// without language settings")
        << "txt" << L{"a // b"} << L{"id[a] sp[ ] cmt[// b]"};
    QTest::newRow("single slash") << "c" << L{"a/b"} << L{"id[a] sym[/] id[b]"};
    QTest::newRow("semicolon comment in VB") << "vb" << L{"a ; b"} << L{"id[a] sp[ ] cmt[; b]"};
    // The comment needs no blank before the semicolon.
    QTest::newRow("semicolon comment in assembler") << "asm" << L{"a;b"} << L{"id[a] cmt[;b]"};
    QTest::newRow("semicolon symbol in C") << "c" << L{"a;"} << L{"id[a] sym[;]"};
    // In VB an apostrophe inside a double-quoted string starts no comment; the one after the
    // string does and takes the rest of the line, quotes included.
    QTest::newRow("VB apostrophe comment, double-quoted strings")
        << "vb" << L{"x = \"it's\" 'say \"hi\""}
        << L{"id[x] sp[ ] oth[=] sp[ ] str[\"it's\"] sp[ ] cmt['say \"hi\"]"};
    QTest::newRow("Python hash comment, apostrophe strings")
        << "py" << L{"x = 'a' # c"} << L{"id[x] sp[ ] oth[=] sp[ ] str['a'] sp[ ] cmt[# c]"};
    QTest::newRow("SQL hash comment")
        << "sql" << L{"select 1 # c"} << L{"id[select] sp[ ] num[1] sp[ ] cmt[# c]"};

    // Block comments
    QTest::newRow("C comment inside a line") << "c" << L{"/* x */y"} << L{"cmt[/* x */] id[y]"};
    // Every line inside the comment ends in ~c, including a line holding only \n; the java
    // extension uses the same state as C.
    QTest::newRow("C comment across lines")
        << "java" << L{"a /* x\n", "\n", "y */ z"}
        << L{"id[a] sp[ ] cmt[/* x] sp[\\n] ~c", "sp[\\n] ~c", "cmt[y */] sp[ ] id[z]"};
    QTest::newRow("slash star slash does not close") << "c" << L{"/*/ x"} << L{"cmt[/*/ x] ~c"};
    QTest::newRow("C comment needs the C style")
        << "pas" << L{"/*x*/"} << L{"sym[/] oth[*] id[x] oth[*] sym[/]"};
    // These settings give Python both C comments and paren-star comments.
    QTest::newRow("Python has C and Pascal-paren comments")
        << "py" << L{"/*a*/(*b*)"} << L{"cmt[/*a*/] cmt[(*b*)]"};
    QTest::newRow("paren-star comment across lines")
        << "pas" << L{"(* a", "b *) c"} << L{"cmt[(* a] ~ansi", "cmt[b *)] sp[ ] id[c]"};
    QTest::newRow("paren-star-paren stays open") << "pas" << L{"(*) x"} << L{"cmt[(*) x] ~ansi"};
    // (. is a single symbol token and starts no comment; the . and ) after i are separate symbols.
    QTest::newRow("paren-dot is one symbol")
        << "pas" << L{"a(.i.)"} << L{"id[a] sym[(.] id[i] sym[.] sym[)]"};
    // Without paren-star comments, (*p) is a paren, an other-character *, an identifier and a
    // paren.
    QTest::newRow("paren without Pascal-paren comments")
        << "c" << L{"(*p)"} << L{"sym[(] oth[*] id[p] sym[)]"};
    QTest::newRow("brace comment across lines")
        << "pas" << L{"{ a", "b } c"} << L{"cmt[{ a] ~pas", "cmt[b }] sp[ ] id[c]"};
    QTest::newRow("braces without brace comments") << "c" << L{"{x}"} << L{"sym[{] id[x] sym[}]"};
    // The CR LF after the comment text is its own space token, and the open state still reaches
    // the next line.
    QTest::newRow("comment state survives CR LF")
        << "c" << L{"/* a\r\n", "b */\r\n"} << L{"cmt[/* a] sp[\\r\\n] ~c", "cmt[b */] sp[\\r\\n]"};

    // HTML comments
    QTest::newRow("HTML comment inside a line, closing > on its own")
        << "html" << L{"<!-- x -->z"} << L{"oth[<] cmt[!-- x --] oth[>] id[z]"};
    // The comment token covers !-- through --, leaving < and > as other-character tokens outside
    // it.
    QTest::newRow("HTML comment across lines")
        << "html" << L{"a<!-- x", "y --> b"}
        << L{"id[a] oth[<] cmt[!-- x] ~html", "cmt[y --] oth[>] sp[ ] id[b]"};
    // Only the first --> closes the comment; the text after it forms one other-character run.
    QTest::newRow("HTML comment ends at the first --> of a line")
        << "html" << L{"<!--", "-->-->"} << L{"oth[<] cmt[!--] ~html", "cmt[--] oth[>-->]"};
    // The dashes of the opening cannot also be the closing --, so <!--> leaves the comment open.
    QTest::newRow("<!--> stays open") << "html" << L{"<!-->"} << L{"oth[<] cmt[!-->] ~html"};
    // One more dash than <!--> is enough to close.
    QTest::newRow("<!---> closes") << "html" << L{"<!--->"} << L{"oth[<] cmt[!---] oth[>]"};
    // Without -- after it, ! is a symbol and the single - is an other character.
    QTest::newRow("bang without dashes") << "html" << L{" !-x"} << L{"sp[ ] sym[!] oth[-] id[x]"};
    // Under C settings the same text is <, the symbol !, the run -- and an identifier.
    QTest::newRow("no HTML comment without the HTML style")
        << "c" << L{"<!-- x"} << L{"oth[<] sym[!] oth[--] sp[ ] id[x]"};

    // Preprocessor lines
    QTest::newRow("preprocessor line")
        << "c" << L{"#include <a.h>\n"} << L{"pre[#include <a.h>] sp[\\n]"};
    // A # anywhere in a C line, not only at its start, begins a preprocessor token that runs to
    // the end of the line's text.
    QTest::newRow("hash inside a line starts a preprocessor token")
        << "c" << L{"a # b"} << L{"id[a] sp[ ] pre[# b]"};
    // Each backslash-ended line keeps ~pre, whether it ends in \n or \r\n; the third line has no
    // backslash, so the state returns to None and int is a keyword.
    QTest::newRow("backslash continues a preprocessor line")
        << "c" << L{"#define X \\\n", "  1 + \\\r\n", "  2\n", "int"}
        << L{"pre[#define X \\\\] sp[\\n] ~pre", "pre[  1 + \\\\] sp[\\r\\n] ~pre",
             "pre[  2] sp[\\n]", "key[int]"};
    // An empty line after a continued line returns the state to None.
    QTest::newRow("empty line ends a continued preprocessor line")
        << "c" << L{"#x \\", "", "int"} << L{"pre[#x \\\\] ~pre", "", "key[int]"};
    QTest::newRow("line break alone ends a continued preprocessor line")
        << "c" << L{"#x \\\n", "\n", "int"}
        << L{"pre[#x \\\\] sp[\\n] ~pre", "sp[\\n]", "key[int]"};
    QTest::newRow("comments are part of a preprocessor line")
        << "c" << L{"#if 0 /* a", "int"} << L{"pre[#if 0 /* a]", "key[int]"};

    // Other characters
    QTest::newRow("Japanese text is one other-character token")
        << "c"
        << L{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"
             "x"}
        << L{"oth[\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e] id[x]"};
    // Neighbouring punctuation and non-ASCII bytes join one other-character token.
    QTest::newRow("punctuation and UTF-8 join one run") << "c"
                                                        << L{"a<=\xe3\x80\x8c"
                                                             "b"}
                                                        << L{"id[a] oth[<=\xe3\x80\x8c] id[b]"};
    // txt still has single-quoted strings but no paren-star or brace comments.
    QTest::newRow("no comment styles without language settings")
        << "txt" << L{"'a' (*x*) {y}"}
        << L{"str['a'] sp[ ] sym[(] oth[*] id[x] oth[*] sym[)] sp[ ] sym[{] id[y] sym[}]"};
}

// Each row gets a fresh scanner, and its state starts at None. All dumps are compared at once, so
// a failure shows every line of the row.
void TestScanner::scanLines()
{
    QFETCH(QString, extension);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, expected);
    const Scanner scanner = scannerFor(extension);
    RangeState state = RangeState::None;
    QByteArrayList actual;
    for (const QByteArray& line : lines)
        actual << dumpLine(scanner, line, state);
    QCOMPARE(actual, expected);
}

// Whatever the bytes and the start state, tokens are non-empty, in order, without gaps, and
// a state stays open only behind a comment or preprocessor token. Every line of up to three
// bytes is tried (where the end-of-line faults hide), then random longer ones.
void TestScanner::tokensTileEveryLine()
{
    // A small alphabet of bytes that matter somewhere, so the exhaustive short lines stay few
    // enough to try for every extension and start state.
    static const char bytes[] = "/*(){};'\"#!-<>$.x09\\\r\n\xe3\x81\xff\x00 ";
    // sizeof counts the literal's own terminating NUL, so minus one keeps exactly the listed
    // bytes, including the NUL inside the list that a const char* constructor would cut at.
    const QByteArray alphabet(bytes, sizeof bytes - 1);
    const QStringList extensions{"c", "pas", "vb", "py", "html", "sql", "asm", "txt"};
    // Every line is scanned once from each of these states, as if it continued each kind of open
    // construct.
    const RangeState states[] = {RangeState::None,        RangeState::AnsiComment,
                                 RangeState::PasComment,  RangeState::CComment,
                                 RangeState::HtmlComment, RangeState::Preprocessor};
    // Starts with the empty line; each pass appends every line of the previous length extended by
    // each alphabet byte.
    QList<QByteArray> lines{QByteArray()};
    // from..to marks the lines the previous pass added; with an alphabet of n bytes the three
    // passes add n, n² and n³ lines.
    for (qsizetype from = 0, length = 1; length <= 3; ++length) {
        const qsizetype to = lines.size();
        for (qsizetype i = from; i < to; ++i)
            for (char c : alphabet)
                lines << lines[i] + c;
        from = to;
    }
    // A fixed seed produces the same random lines on every run, so a failure reproduces.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 5000; ++round) {
        QByteArray line;
        // bounded(12) yields 0 to 11, so random lines have 4 to 15 bytes and never repeat the
        // exhaustive lengths.
        for (int i = 4 + random.bounded(12); i > 0; --i)
            line += alphabet[random.bounded(alphabet.size())];
        lines << line;
    }

    // The vector is reused across calls; the checks below rely on each scanLine call leaving only
    // that line's tokens in it.
    std::vector<Token> tokens;
    for (const QString& extension : extensions) {
        const Scanner scanner = scannerFor(extension);
        for (const QByteArray& line : lines) {
            // An exact-size copy: a read past the line's end is caught by the address sanitizer
            // (a QByteArray has a terminating NUL and slack after it).
            const std::vector<char> exact(line.begin(), line.end());
            // content is the line without its trailing line-break bytes and cut at the first NUL:
            // the span inside which an open construct's token must end.
            QByteArray content = line;
            // A loop rather than one chop, so both bytes of CR LF go.
            while (content.endsWith('\n') || content.endsWith('\r'))
                content.chop(1);
            if (const qsizetype nul = content.indexOf('\0'); nul >= 0)
                content.truncate(nul);
            for (const RangeState start : states) {
                const RangeState end =
                    scanner.scanLine(QByteArrayView(exact.data(), exact.size()), start, tokens);
                const auto where = [&] {
                    return extension.toUtf8() + " " + ZunTest::stateName(start) + " \"" +
                           ZunTest::escaped(line) + '"';
                };
                // pos is where the next token must start; any gap, overlap or empty token fails
                // with the extension, start state and line.
                int pos = 0;
                for (const Token& t : tokens) {
                    if (t.start != pos || t.length <= 0)
                        QFAIL(where().constData());
                    pos += t.length;
                }
                // The tokens must cover the whole line, line breaks and any NUL tail included.
                if (pos != line.size())
                    QFAIL(where().constData());
                if (end == RangeState::None)
                    continue;
                // An open end state is accounted for by a comment or preprocessor token that ends
                // exactly where content ends.
                const bool open = std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) {
                    return t.start + t.length == content.size() &&
                           (t.kind == TokenKind::Comment || t.kind == TokenKind::Preprocessor);
                });
                // The one other allowed case is an empty content with the state passed through
                // unchanged, as when a line starting with NUL inside a brace comment keeps ~pas.
                if (!open && !(content.isEmpty() && end == start))
                    QFAIL(where().constData());
            }
        }
    }
}

// Drives the keyword, constant and object lists through their setters and checks the token kind
// each list gives a word.
void TestScanner::wordLists()
{
    Scanner scanner;
    // The input has a case duplicate, an empty entry and a non-ASCII letter; the result below has
    // three entries, with the empty one gone.
    scanner.setKeyWords({"while", "If", "if", "", "stra\u00dfe"});
    // Upper case by ASCII letters only, one entry per word without regard to case.
    QCOMPARE(scanner.keyWords(), QStringList({"IF", "STRA\u00dfE", "WHILE"}));

    std::vector<Token> tokens;
    // Reports the kind of a line that scans to exactly one token, and Space otherwise; none of the
    // words checked here is blank, so Space marks an unexpected split.
    const auto kindOf = [&](const char* word) {
        scanner.scanLine(word, RangeState::None, tokens);
        return tokens.size() == 1 ? tokens[0].kind : TokenKind::Space;
    };
    QCOMPARE(kindOf("wHiLe"), TokenKind::Key);
    // The uppercase COUNT still matches count: constants are matched without regard to case as
    // well.
    scanner.setConstants({"count"});
    QCOMPARE(kindOf("COUNT"), TokenKind::Constant);
    // Turning the caret highlight off empties the list.
    scanner.setConstants({});
    QCOMPARE(kindOf("count"), TokenKind::Identifier);
    scanner.setObjects({"count"});
    QCOMPARE(kindOf("count"), TokenKind::Object);
    // Clearing the keywords leaves the object list alone, so count stays Object.
    scanner.setKeyWords({});
    QCOMPARE(kindOf("while"), TokenKind::Identifier);
    QCOMPARE(kindOf("count"), TokenKind::Object);

    // Many words: the table grows and every word is still found.
    QStringList many;
    // 5000 distinct words, w0 through w4999.
    for (int i = 0; i < 5000; ++i)
        many << QString("w%1").arg(i);
    scanner.setKeyWords(many);
    QCOMPARE(kindOf("W0"), TokenKind::Key);
    QCOMPARE(kindOf("w4999"), TokenKind::Key);
    // w5000 is one past the last word added and must stay an identifier.
    QCOMPARE(kindOf("w5000"), TokenKind::Identifier);
}

// Changes one setting at a time on a default Scanner and checks how scanning changes, then checks
// LineCursor and the attribute mapping.
void TestScanner::configurationSetters()
{
    Scanner scanner;
    QCOMPARE(scanner.stringDelim(), StringDelim::SingleQuote);
    QVERIFY(!scanner.detectPreprocessor());
    std::vector<Token> tokens;
    scanner.scanLine("#1 /*", RangeState::None, tokens);
    QCOMPARE(tokens.front().kind, TokenKind::String);

    // Each setter rebuilds the dispatch: no stale rule survives a change.
    scanner.setComments(CommentStyle::C);
    // Choosing C comments also turns preprocessor detection on.
    QVERIFY(scanner.detectPreprocessor());
    QCOMPARE(scanner.scanLine("#1 /*", RangeState::None, tokens), RangeState::None);
    QCOMPARE(tokens.front().kind, TokenKind::Preprocessor);
    QCOMPARE(scanner.scanLine("x /*", RangeState::None, tokens), RangeState::CComment);

    // After the switch to double quotes a single quote is only an other character.
    scanner.setStringDelim(StringDelim::DoubleQuote);
    scanner.scanLine("\"a\"", RangeState::None, tokens);
    QCOMPARE(tokens.size(), size_t(1));
    QCOMPARE(tokens.front().kind, TokenKind::String);
    scanner.scanLine("'a'", RangeState::None, tokens);
    QCOMPARE(tokens.front().kind, TokenKind::Other);

    // SQL comments turn preprocessor detection off again, and # now starts a line comment.
    scanner.setComments(CommentStyle::Sql);
    QVERIFY(!scanner.detectPreprocessor());
    scanner.scanLine("#1", RangeState::None, tokens);
    QCOMPARE(tokens.front().kind, TokenKind::Comment);

    // The cursor stops where the caller wants and agrees with the whole-line scan.
    LineCursor cursor(scanner, "ab \"cd\"", RangeState::None);
    Token t;
    QVERIFY(cursor.next(t));
    QCOMPARE(t.kind, TokenKind::Identifier);
    QVERIFY(cursor.next(t));
    QVERIFY(cursor.next(t));
    QCOMPARE(t.start, 3);
    QCOMPARE(t.length, 4);
    QVERIFY(!cursor.next(t));

    // Other-character tokens share the Symbol attribute.
    QCOMPARE(attributeOf(TokenKind::Other), Attribute::Symbol);
    QCOMPARE(attributeName(attributeOf(TokenKind::Key)), QLatin1String("Reserved word"));
    QCOMPARE(attributeName(Attribute::Constant), QLatin1String("jan_constant"));
}

ZUN_TEST(TestScanner)
#include "tst_scanner.moc"
