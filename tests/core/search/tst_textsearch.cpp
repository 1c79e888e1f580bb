// The search engine: options, forward and backward finds, empty matches, replacements.
#include "search/core/textsearch.h"
#include "zuntest.h"

using namespace Zun;

namespace {
// Builds options in the order matchCase, wholeWord, regExp, multiLine; rows pass them by position,
// so opts(true, false, true) means a case-sensitive regex search without multi-line.
SearchOptions opts(bool matchCase, bool wholeWord, bool regExp, bool multiLine = false)
{
    return SearchOptions{matchCase, wholeWord, regExp, multiLine};
}
} // namespace

// Registers SearchOptions with the meta-type system, which QTest::addColumn needs for a column of
// that type.
Q_DECLARE_METATYPE(Zun::SearchOptions)

class TestTextSearch : public QObject {
    Q_OBJECT
private slots:
    // Columns: the pattern, options, text, where finding starts, the match found (-1: none).
    void findNext_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        // The two case rows differ only in matchCase: ignoring case, the upper-case ABC at 2 is
        // found; otherwise the search passes it and stops at 5.
        QTest::newRow("plain, case ignored") << "abc" << opts(false, false, false) << "xxABCabc" << 0 << 2 << 3;
        QTest::newRow("plain, case matters") << "abc" << opts(true, false, false) << "xxABCabc" << 0 << 5 << 3;
        // With regExp off the dot is literal, so "abc" at 0 is passed and the match is at 4.
        QTest::newRow("plain text is not a pattern") << "a.c" << opts(false, false, false) << "abc a.c" << 0 << 4 << 3;
        // The cat inside concat, at 3, has a letter before it and is skipped, leaving the one at
        // 7.
        QTest::newRow("whole word") << "cat" << opts(false, true, false) << "concat cat" << 0 << 7 << 3;
        // The first Japanese word runs straight into another Japanese character, so it is not
        // whole and the match is the one at 4.
        QTest::newRow("whole word, Japanese counts as word") << "検索" << opts(false, true, false)
                                                           << "検索語 検索" << 0 << 4 << 2;
        // From 1 the match at 0 lies behind the caret, so the next one, at 2, is found.
        QTest::newRow("from the caret on") << "a" << opts(false, false, false) << "a a a" << 1 << 2 << 1;
        QTest::newRow("Japanese positions are characters") << "検索" << opts(false, false, false)
                                                          << "\tあいう検索x" << 0 << 4 << 2;
        // The emoji takes two UTF-16 units, so x is at 2: positions count QChar units, not code
        // points.
        QTest::newRow("outside the BMP") << "x" << opts(false, false, false) << "😀x" << 0 << 2 << 1;
        // Capturing groups do not change the reported match: it is the whole 12-34, start 2,
        // length 5.
        QTest::newRow("regex groups") << "(\\d+)-(\\d+)" << opts(false, false, true) << "a 12-34" << 0 << 2 << 5;
        QTest::newRow("^ without multi-line: text start only") << "^b" << opts(false, false, true)
                                                              << "a\nb" << 0 << -1 << 0;
        QTest::newRow("^ with multi-line: every line") << "^b" << opts(false, false, true, true)
                                                      << "a\nb" << 0 << 2 << 1;
        // In ab CR LF b, b$ matches the b at 1 in front of the CR, so the CR counts as part of the
        // line end.
        QTest::newRow("$ stands before a CR LF")
            << "b$" << opts(false, false, true, true) << "ab\r\nb" << 0 << 1 << 1;
        // A regex \n takes CR and LF together: start 1, length 2.
        QTest::newRow("\\n finds a CR LF whole")
            << "\\n"
            << opts(false, false, true) << "a\r\nb" << 0 << 1 << 2;
        // Starting at 2, between the CR and the LF, the LF there is not taken on its own; the next
        // break, at 4, is.
        QTest::newRow("\\n from inside a CR LF finds the next")
            << "\\n"
            << opts(false, false, true) << "a\r\nb\n"
            << 2 << 4 << 1;
        QTest::newRow("not found") << "zz" << opts(false, false, false) << "abc" << 0 << -1 << 0;
        // An invalid pattern and an empty one both give start -1 instead of an error.
        QTest::newRow("invalid regex finds nothing") << "a(" << opts(false, false, true) << "a(" << 0 << -1 << 0;
        QTest::newRow("empty pattern finds nothing") << "" << opts(false, false, false) << "abc" << 0 << -1 << 0;
    }
    void findNext()
    {
        QFETCH(QString, pattern);
        QFETCH(SearchOptions, options);
        QFETCH(QString, text);
        const SearchMatch m = TextSearch(pattern, options).findNext(text, ZUN_DATA(int, from));
        // Length is compared only when something was found, so the length column of a -1 row is
        // never checked.
        QCOMPARE(int(m.start), ZUN_DATA(int, start));
        if (m.found())
            QCOMPARE(int(m.length), ZUN_DATA(int, length));
    }

    // A pattern that matches empty text never keeps finding the same place.
    void emptyMatchesMoveOn()
    {
        const TextSearch s("a*", opts(false, false, true));
        const QString text = "baac";
        SearchMatch m = s.findNext(text, 0);
        QCOMPARE(int(m.start), 0);
        QCOMPARE(int(m.length), 0);
        // Passing true with the previous end skips an empty match at that spot: from 0 the empty
        // match at 0 is passed and aa at 1, length 2, is found.
        m = s.findNext(text, m.end(), true);
        QCOMPARE(int(m.start), 1);
        QCOMPARE(int(m.length), 2);
        // Not the empty match right after "aa": that place was just found.
        m = s.findNext(text, m.end(), true);
        // From 3 the empty match right there is passed, leaving the empty match at the text end,
        // 4; beyond that nothing is found.
        QCOMPARE(int(m.start), 4);
        m = s.findNext(text, m.end(), true);
        QVERIFY(!m.found());
    }

    void findAll()
    {
        const TextSearch s("a*", opts(false, false, true));
        QList<int> starts;
        // The callback's return value decides whether finding goes on; the third call returns
        // false. The starts 0, 1 and 4 are the same as those of the findNext chain above.
        s.findAll(u"baac", 0, [&starts](const SearchMatch& m) {
            starts << int(m.start);
            return starts.size() < 3;
        });
        QCOMPARE(starts, (QList<int>{0, 1, 4}));
    }

    void findPrevious()
    {
        const TextSearch s("ab", opts(false, false, false));
        const QString text = "ab ab ab";
        // A match must end at or before the given position: from 6 the ab at 6 lies ahead, so 3;
        // from 4 the ab at 3 ends at 5, so 0; from 1 no match ends in time.
        QCOMPARE(int(s.findPrevious(text, 8).start), 6);
        QCOMPARE(int(s.findPrevious(text, 6).start), 3);
        QCOMPARE(int(s.findPrevious(text, 4).start), 0);
        QVERIFY(!s.findPrevious(text, 1).found());
        // Backward finds stop where forward ones do.
        const TextSearch lines("(.*)", opts(false, false, true, true));
        const QString crlf = "ab\r\ncd";
        // In ab CR LF cd, (.*) found backward from 6 is cd at 4, and from 4 it is ab at 0 with
        // length 2, the CR left out; \n found backward from 6 starts at the CR, 2.
        QCOMPARE(int(lines.findPrevious(crlf, 6).start), 4);
        QCOMPARE(int(lines.findPrevious(crlf, 4).start), 0);
        QCOMPARE(int(lines.findPrevious(crlf, 4).length), 2);
        const TextSearch breaks("\\n", opts(false, false, true));
        QCOMPARE(int(breaks.findPrevious(crlf, 6).start), 2);
    }

    // Columns: pattern, options, text, from, replacement, the text afterwards, the count.
    void replaceAll_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("whole text") << "a" << opts(false, false, false) << "aAa" << 0 << "b" << "bbb" << 3;
        // From 2 the first a stays; each three-character replacement lengthens the text, yet the
        // second one still lands in the right place.
        QTest::newRow("from the caret, longer replacements") << "a" << opts(false, false, false)
                                                             << "a-a-a" << 2 << "xyz" << "a-xyz-xyz" << 2;
        // The b at 1 lies before the caret and stays; only the b at 3, preceded by a, is replaced.
        QTest::newRow("a lookbehind sees but does not touch text before the caret")
            << "(?<=a)b" << opts(true, false, true) << "abab" << 2 << "X" << "abaX" << 1;
        // a* in baac matches empty at 0, aa at 1 and empty at 4; the empty match at 3, right after
        // aa, is not counted, so the count is 3.
        QTest::newRow("empty matches, none right after a match")
            << "a*" << opts(false, false, true) << "baac" << 0 << "-"
            << "-b-c-" << 3;
        // $2, ${1} and \1 all refer to groups; each of the two addresses is rewritten with its own
        // groups.
        QTest::newRow("groups") << "(\\w+)@(\\w+)" << opts(false, false, true) << "me@host x@y" << 0
                                << "$2 at ${1} \\1" << "host at me me y at x x" << 2;
        // In the replacement, $$ gives one dollar and a doubled backslash gives one backslash.
        QTest::newRow("dollar and backslash escapes") << "x" << opts(false, false, true) << "x" << 0
                                                      << "$$\\\\" << "$\\" << 1;
        // Without regExp the replacement is taken literally, $1 included.
        QTest::newRow("plain search keeps $1 literal") << "x" << opts(false, false, false) << "x" << 0
                                                       << "$1" << "$1" << 1;
        // A reference to a group the pattern lacks refuses the whole replace: the text is
        // unchanged and the count is 0.
        QTest::newRow("a missing group replaces nothing") << "(a)" << opts(false, false, true) << "aa" << 0
                                                          << "$2" << "aa" << 0;
        QTest::newRow("an invalid pattern replaces nothing") << "a(" << opts(false, false, true) << "a(" << 0
                                                             << "b" << "a(" << 0;
        // An unbalanced closing bracket keeps the pattern invalid, so nothing is replaced.
        QTest::newRow("a group closed too early stays an error")
            << "a)(b" << opts(false, false, true) << "a)(b" << 0 << "x"
            << "a)(b" << 0;
        QTest::newRow("Japanese") << "検索" << opts(false, false, false) << "検索と検索" << 0 << "探す"
                                  << "探すと探す" << 2;
    }
    void replaceAll()
    {
        QFETCH(QString, pattern);
        QFETCH(SearchOptions, options);
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        const TextSearch s(pattern, options);
        const TextSearch::Replaced r = s.replaceAll(text, ZUN_DATA(int, from), replacement);
        QCOMPARE(r.text, ZUN_DATA(QString, expected));
        QCOMPARE(int(r.count), ZUN_DATA(int, count));
    }

    // Line ends of every kind, for regular expressions (multi-line, as replace all runs
    // them). Columns: pattern, text, replacement, the text afterwards, the count.
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        const struct {
            const char* name;
            const char* lineBreak;
        } kinds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
        // Each row is added once per kind, n being that break. Worked cases: $ matches at both
        // line ends and at the text end after the last break, 3; ^ matches at the two line starts
        // but not after the final break, 2; a* in baac adds one empty match after the break and
        // none between CR and LF; \s takes a CR LF whole, while \s+$ leaves it; \n and \R match a
        // lone CR too.
        for (const auto& kind : kinds) {
            const QString n = QString::fromLatin1(kind.lineBreak);
            // Returns the row's address because a lambda with a deduced return type would drop the
            // reference that QTest::newRow gives.
            const auto row = [&](const char* what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind.name, what)));
            };
            *row("$ at each line end") << "$"
                                       << "a" + n + "b" + n << ";"
                                       << "a;" + n + "b;" + n + ";" << 3;
            *row("^ at each line start") << "^"
                                         << "a" + n + "b" + n << ">"
                                         << ">a" + n + ">b" + n << 2;
            *row("(.*) takes each line once") << "(.*)"
                                              << "ab" + n + "cd" + n << "<$1>"
                                              << "<ab>" + n + "<cd>" + n + "<>" << 3;
            *row("empty matches add no line") << "a*"
                                              << "baac" + n << "-"
                                              << "-b-c-" + n + "-" << 4;
            *row(". stops at the line end") << "."
                                            << "ab" + n + "c"
                                            << "x"
                                            << "xx" + n + "x" << 3;
            *row("\\s takes the line break whole") << "\\s"
                                                   << "a b" + n + "c"
                                                   << "_"
                                                   << "a_b_c" << 2;
            *row("\\s+$ keeps the line break") << "\\s+$"
                                               << "a \t" + n + "b"
                                               << ""
                                               << "a" + n + "b" << 1;
            *row("\\n is a line break") << "\\n"
                                        << "a" + n + "b" + n << "+"
                                        << "a+b+" << 2;
            *row("\\R is a line break") << "\\R"
                                        << "a" + n + "b"
                                        << "|"
                                        << "a|b" << 1;
            *row("a lookbehind of \\s") << "(?<=\\s)b"
                                        << "a" + n + "b b"
                                        << "B"
                                        << "a" + n + "B B" << 2;
            *row("\\Q left open") << "\\Qa("
                                  << "a(" + n << "x"
                                  << "x" + n << 1;
        }
        // In CR text, a class without LF takes the CR too.
        QTest::newRow("[^\\n]* is the rest of the line, CR LF") << "b[^\\n]*"
                                                                << "ab\r\ncb"
                                                                << "B"
                                                                << "aB\r\ncB" << 2;
        // In both rows b[^\n]* replaces only the b, so in the CR LF text the class does not take
        // the CR either.
        QTest::newRow("[^\\n]* is the rest of the line, LF") << "b[^\\n]*"
                                                             << "ab\ncb"
                                                             << "B"
                                                             << "aB\ncB" << 2;
        // A spelled-out \r\n matches only a real CR LF pair: once in the first row, never in LF or
        // CR text, and the lone CR at the end of the first text stays.
        QTest::newRow("\\r\\n spelled out, CR LF") << "\\r\\n"
                                                   << "a\r\nb\r"
                                                   << "+"
                                                   << "a+b\r" << 1;
        QTest::newRow("\\r\\n spelled out, LF") << "\\r\\n"
                                                << "a\nb"
                                                << "+"
                                                << "a\nb" << 0;
        QTest::newRow("\\r\\n spelled out, CR") << "\\r\\n"
                                                << "a\rb"
                                                << "+"
                                                << "a\rb" << 0;
        // \r removes only the lone CR before c; the CR of the CR LF is left whole.
        QTest::newRow("\\r never splits a CR LF") << "\\r"
                                                  << "a\r\nb\rc"
                                                  << ""
                                                  << "a\r\nbc" << 1;
        // [\s] replaces the blank but neither part of the CR LF, unlike a bare \s.
        QTest::newRow("a class never splits a CR LF") << "[\\s]"
                                                      << "a\r\nb c"
                                                      << "_"
                                                      << "a\r\nb_c" << 1;
        // The empty lookahead match lands before the CR of the CR LF, at 1, and before the lone
        // LF.
        QTest::newRow("a lookahead of \\n stands before the CR") << "(?=\\n)"
                                                                 << "a\r\nb\nc"
                                                                 << "|"
                                                                 << "a|\r\nb|\nc" << 2;
        // In this row and the next two, \s follows a lookbehind, a class and a quote, or a comment
        // holding brackets, and still takes the CR LF whole; "(?#(?<=)" is a comment ending at its
        // first ")", not the start of a lookbehind.
        QTest::newRow("\\s after a lookbehind") << "(?<=a)\\s"
                                                << "a\r\nb"
                                                << "_"
                                                << "a_b" << 1;
        QTest::newRow("\\s after a class and a quote") << "[\\s]\\Q(\\E\\s"
                                                       << " (\r\nb"
                                                       << "_"
                                                       << "_b" << 1;
        QTest::newRow("\\s after a comment") << "(?#(?<=)\\s"
                                             << "a\r\nb"
                                             << "_"
                                             << "a_b" << 1;
        // In a text with LF breaks, the lone CR after b still ends a line, so b$ matches there.
        QTest::newRow("a lone CR in an LF text ends a line") << "b$"
                                                             << "ab\rc\n"
                                                             << "B"
                                                             << "aB\rc\n"
                                                             << 1;
        // A leading (*LF) makes LF the only break, so the dot takes the CR and x with the CR
        // becomes -.
        QTest::newRow("a user's newline convention wins") << "(*LF)x."
                                                          << "x\ry"
                                                          << "-"
                                                          << "-y" << 1;
        // (*NOTEMPTY) works only at the very start of a pattern; it keeps that place, so only aa
        // is replaced and the count is 1.
        QTest::newRow("a user's option stays first") << "(*NOTEMPTY)a*"
                                                     << "baac"
                                                     << "-"
                                                     << "b-c" << 1;
        // The named group is group 1 and the unnamed one group 2, so $2 $1 swaps the words; \s
        // takes the CR LF between them.
        QTest::newRow("groups stay numbered") << "(?<w>\\w+)\\s(\\w+)"
                                              << "ab\r\ncd"
                                              << "$2 $1"
                                              << "cd ab" << 1;
        // In extended mode the blanks and the # comment are ignored, so ab is matched and the CR
        // LF after it stays.
        QTest::newRow("extended mode with a comment") << "(?x) a b # letters"
                                                      << "ab\r\n"
                                                      << "x"
                                                      << "x\r\n"
                                                      << 1;
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        // matchCase, regExp and multiLine are on; the validity check fails a row plainly before
        // any text is compared.
        const TextSearch s(ZUN_DATA(QString, pattern), opts(true, false, true, true));
        QVERIFY(s.isValid());
        const TextSearch::Replaced r = s.replaceAll(text, 0, ZUN_DATA(QString, replacement));
        QCOMPARE(r.text, ZUN_DATA(QString, expected));
        QCOMPARE(int(r.count), ZUN_DATA(int, count));
    }

    // Where no CR stands, a pattern means what it says: the engine's handling of line
    // breaks reads classes, quotes, comments and lookbehinds of the pattern right, and
    // leaves an invalid pattern invalid. Columns: the pattern, a text without CR.
    void patternsKeepTheirMeaning_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // The text has LF breaks and no CR, so the engine's results must equal those of a plain
        // QRegularExpression.
        const QString text = "a] \\sb\n\nb  b\tab [x]\n";
        const char* patterns[][2] = {
            {"class with ] first", "[]\\s]+"},
            {"negated class with ] first", "[^]\\s]+"},
            {"POSIX class", "[[:space:]]+b"},
            {"quoted", "\\Q\\s\\E"},
            {"quoted, left open", "\\Q]"},
            {"escaped backslash", "\\\\s"},
            {"comment", "a(?#\\s)b"},
            {"named group", "(?<w>\\s)b"},
            {"lookbehind", "(?<=\\s)b"},
            {"negative lookbehind", "(?<!\\n)b"},
            {"lookbehind by name", "(*plb:\\s)b"},
            {"group in a lookbehind", "(?<=(\\s))b"},
            {"after a lookbehind", "(?<=a)\\]\\s+"},
            {"quantified", "\\s{2}"},
            {"line breaks", "\\n+"},
            {"possessive", "\\s++b"},
            {"extended mode", "(?x) \\s b # c"},
            {"alternatives", "a|\\sb"},
            {"extended mode, a comment with a CR", "(?x)a#\r(*UCP)"},
            {"invalid: closed too early", "a)(\\s"},
            {"invalid: open class", "[\\s"},
            {"invalid: lookbehind of any length", "(?<=\\s+)b"},
            {"invalid: trailing backslash", "\\s\\"},
        };
        for (const auto& p : patterns)
            QTest::newRow(p[0]) << QString::fromLatin1(p[1]) << text;
    }
    void patternsKeepTheirMeaning()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        // The reference uses Unicode properties; the engine's findAll must agree with it match for
        // match.
        const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
        const TextSearch s(pattern, opts(true, false, true));
        // An invalid row must be invalid to both and ends here.
        QCOMPARE(s.isValid(), re.isValid());
        if (!re.isValid())
            return;
        QList<int> expected;
        // Starts at -1 so an empty match at 0 is kept; an empty match starting where the previous
        // match ended is dropped, the rule emptyMatchesMoveOn shows for the engine.
        qsizetype lastEnd = -1;
        for (QRegularExpressionMatchIterator it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0 || m.capturedStart() != lastEnd)
                expected << int(m.capturedStart()) << int(m.capturedLength());
            lastEnd = m.capturedEnd();
        }
        QList<int> found;
        s.findAll(text, 0, [&found](const SearchMatch& m) {
            found << int(m.start) << int(m.length);
            return true;
        });
        QCOMPARE(found, expected);
        // Each valid row must find something, so two empty lists cannot pass the comparison.
        QVERIFY(!found.isEmpty());
    }

    // The stretches a replace all changes, each changed alone, give the same text; a word
    // in its exact case takes the way without the regex engine.
    void replacementStretches_data()
    {
        // Reuses every replaceAll row and adds one with matchCase on and regExp off.
        replaceAll_data();
        QTest::newRow("exact case") << "a" << opts(true, false, false) << "aAa" << 0 << "bc"
                                    << "bcAbc" << 2;
    }
    void replacementStretches()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(QString, replacement);
        const TextSearch s(ZUN_DATA(QString, pattern), ZUN_DATA(SearchOptions, options));
        const QList<TextEdit> edits = s.replacements(text, from, replacement);
        // One edit per replaced match, so the number of edits equals the replace-all count.
        QCOMPARE(int(edits.size()), ZUN_DATA(int, count));
        QString changed = text;
        // Applied from the last edit back, so each earlier edit's start still refers to text no
        // edit has moved yet.
        for (auto e = edits.crbegin(); e != edits.crend(); ++e) {
            // No edit may begin before from.
            QVERIFY(e->start >= from);
            changed.replace(e->start, e->length, e->text);
        }
        QCOMPARE(changed, ZUN_DATA(QString, expected));
    }

    void replacementChecks()
    {
        const TextSearch two("(a)(b)", opts(false, false, true));
        // With two groups, $1, $2, \2 and ${1} are valid; $3 and \9 name absent groups; $$3 is an
        // escaped dollar followed by a 3; an invalid pattern makes any replacement invalid.
        QVERIFY(two.replacementValid("$1$2 \\2 ${1}"));
        QVERIFY(!two.replacementValid("$3"));
        QVERIFY(!two.replacementValid("\\9"));
        QVERIFY(two.replacementValid("$$3"));
        QVERIFY(!TextSearch("a(", opts(false, false, true)).replacementValid("x"));
        const QString text = "xab";
        // replacementFor expands the template for one match: ab at 1 in xab gives [ba].
        QCOMPARE(two.replacementFor(text, two.findNext(text, 0), "[$2$1]"), QStringLiteral("[ba]"));
    }
};

ZUN_TEST(TestTextSearch)
#include "tst_textsearch.moc"
