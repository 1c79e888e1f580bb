// The literals read from a pattern, and the search on UTF-8 bytes that looks only where they
// are: it must find exactly what the document search finds.
#include "search/core/bytesearch.h"
#include "search/core/requiredliterals.h"
#include "search/core/textsearch.h"
#include "zuntest.h"

#include <QRandomGenerator>

using namespace Zun;

namespace {

using Span = QPair<qsizetype, qsizetype>;

// The document search's matches, as UTF-8 byte offsets of the same text.
QList<Span> documentMatches(const QString& text, const TextSearch& search)
{
    QList<Span> out;
    // Turns a UTF-16 index of the text into a UTF-8 byte offset by encoding the prefix; for "日本x",
    // index 2 gives "日本", which is 6 bytes.
    const auto bytesBefore = [&text](qsizetype at) { return text.left(at).toUtf8().size(); };
    search.findAll(text, 0, [&](const SearchMatch& m) {
        out.append({bytesBefore(m.start), bytesBefore(m.end())});
        // byteMatches stops at the same 1000 entries, so both lists are cut alike when a pattern
        // matches almost everywhere.
        return out.size() < 1000;
    });
    return out;
}

QList<Span> byteMatches(const QString& text, const ByteSearch& search)
{
    QList<Span> out;
    // The byte search runs on the UTF-8 of the same text, and its start and end are already byte
    // offsets, so the result compares directly with documentMatches.
    search.forEachMatch(text.toUtf8(), [&](qsizetype s, qsizetype e) {
        out.append({s, e});
        return out.size() < 1000;
    });
    return out;
}

} // namespace

// literals checks what requiredLiterals reads from single patterns; the other slots check that
// ByteSearch, which looks only where those literals are, finds the same spans as TextSearch.
class TestRequiredLiterals : public QObject {
    Q_OBJECT
private slots:
    void literals_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseless");
        // An empty list is still compared, so a row with none demands that no literal at all is
        // read.
        QTest::addColumn<QStringList>("expected"); // empty: none known
        QTest::addColumn<bool>("fold");
        // lineLocal is false where a match may run over a line break: a negated class, \s, \n, a
        // dot under (?s), a back reference or a call of a group.
        QTest::addColumn<bool>("lineLocal");
        const QStringList none;
        QTest::newRow("a plain word")
            << "return" << false << QStringList{"return"} << false << true;
        QTest::newRow("a literal inside")
            << "\\w+_t\\b" << false << QStringList{"_t"} << false << true;
        // The required runs are "a" and "struct_"; the seven-byte one is kept.
        QTest::newRow("the longest run wins")
            << "a\\d+struct_\\w" << false << QStringList{"struct_"} << false << true;
        QTest::newRow("alternatives")
            << "foo|barbaz" << false << QStringList{"foo", "barbaz"} << false << true;
        QTest::newRow("a group of alternatives")
            << "x(?:ab|cd)+y" << false << QStringList{"ab", "cd"} << false << true;
        // The group can match nothing, so only "foo" must be present; in "bar|" the empty branch
        // needs no literal, so nothing is known.
        QTest::newRow("an empty branch")
            << "foo(bar|)" << false << QStringList{"foo"} << false << true;
        QTest::newRow("an empty branch alone") << "bar|" << false << none << false << true;
        // The optional "u" splits the word into "colo" and "r", and the longer run is taken.
        QTest::newRow("an optional last letter")
            << "colou?r" << false << QStringList{"colo"} << false << true;
        QTest::newRow("star after the literal")
            << "abc*" << false << QStringList{"ab"} << false << true;
        QTest::newRow("zero or more as a count")
            << "abc{0,}" << false << QStringList{"ab"} << false << true;
        QTest::newRow("an optional group")
            << "(foo)?bar" << false << QStringList{"bar"} << false << true;
        QTest::newRow("only optional parts") << "(foo)?(bar)*" << false << none << false << true;
        QTest::newRow("a class holds no literal")
            << "[ab]c[de]" << false << QStringList{"c"} << false << true;
        QTest::newRow("a negated class can take a line break")
            << "ab[^x]" << false << QStringList{"ab"} << false << false;
        QTest::newRow("a back reference")
            << "(ab)\\1" << false << QStringList{"ab"} << false << false;
        QTest::newRow("quoted text")
            << "\\Q.*+\\E!" << false << QStringList{".*+!"} << false << true;
        // The quantifier binds to the last quoted character only, leaving "a" required.
        QTest::newRow("a quantifier after quoted text")
            << "\\Qab\\E?" << false << QStringList{"a"} << false << true;
        QTest::newRow("lookarounds consume nothing")
            << "(?<=foo)bar(?!baz)" << false << QStringList{"bar"} << false << true;
        QTest::newRow("a lookahead only") << "(?=foo)\\w" << false << none << false << true;
        QTest::newRow("case-blind folds ASCII")
            << "(?i)Return" << false << QStringList{"return"} << true << true;
        QTest::newRow("the option case-blind")
            << "Return" << true << QStringList{"return"} << true << true;
        // The case partner of "s" beyond ASCII means a folded "s" could miss text, so the literal
        // starts after it; "k" is treated the same way.
        QTest::newRow("case-blind k and s have partners beyond ASCII")
            << "(?i)sizeof" << false << QStringList{"izeof"} << true << true;
        // Once (?-i) restores case, the capital S needs no partner, so "x" and "Size" join into
        // one literal compared folded.
        QTest::newRow("case decided again")
            << "(?i)x(?-i)Size" << false << QStringList{"xsize"} << true << true;
        QTest::newRow("quoted text keeps its stars")
            << "\\Qa*\\E" << false << QStringList{"a*"} << false << true;
        // Caselessness ends with the group, so "CD" is the literal and is compared as written.
        QTest::newRow("an option group ends with it")
            << "(?i:ab)CD" << false << QStringList{"CD"} << false << true;
        QTest::newRow("Japanese") << "日本語?" << false << QStringList{"日本"} << false << true;
        QTest::newRow("Japanese case-blind")
            << "漢字" << true << QStringList{"漢字"} << false << true;
        // Japanese letters have no case, so the literal stays unfolded; σ has case partners, and
        // no literal is read.
        QTest::newRow("Greek case-blind has no literal") << "σ" << true << none << false << true;
        QTest::newRow("a dot") << "a.b" << false << QStringList{"a"} << false << true;
        QTest::newRow("a dot across lines")
            << "(?s)ab.c" << false << QStringList{"ab"} << false << false;
        QTest::newRow("a blank across lines")
            << "ab\\s+c" << false << QStringList{"ab"} << false << false;
        QTest::newRow("a line break") << "ab\\ncd" << false << QStringList{"ab"} << false << false;
        // Escapes are resolved to their characters: "\." to ".", "\x41" to "A" and "\t" to a tab.
        QTest::newRow("escapes of characters")
            << "a\\.b\\x41\\t" << false << QStringList{"a.bA\t"} << false << true;
        // From here to the unclosed group the reader gives up and reports no literal.
        QTest::newRow("extended mode") << "(?x) a b" << false << none << false << true;
        QTest::newRow("a verb") << "(*ACCEPT)abc" << false << none << false << true;
        QTest::newRow("a start of match reset") << "ab\\Kcd" << false << none << false << true;
        QTest::newRow("a match start anchor") << "\\Gabc" << false << none << false << true;
        QTest::newRow("a code unit") << "a\\Cb" << false << none << false << true;
        QTest::newRow("a count read two ways") << "ab{,3}" << false << none << false << true;
        // With no count after it the brace is an ordinary character and stays in the literal.
        QTest::newRow("a brace of its own")
            << "a{b" << false << QStringList{"a{b"} << false << true;
        QTest::newRow("a conditional") << "(?(1)ab|cd)" << false << none << false << true;
        QTest::newRow("an unclosed group") << "(ab" << false << none << false << true;
        QTest::newRow("a call of a group")
            << "(ab)(?1)" << false << QStringList{"ab"} << false << false;
        QTest::newRow("a comment")
            << "ab(?#note)cd" << false << QStringList{"abcd"} << false << true;
        QTest::newRow("a class with a range over line ends")
            << "ab[\\x00-\\x7f]" << false << QStringList{"ab"} << false << false;
        QTest::newRow("an escaped line feed in a class")
            << "ab[x\\\n]" << false << QStringList{"ab"} << false << false;
        // A closing bracket first in a class is a member of it, so the class ends at the second
        // one and "bc" follows.
        QTest::newRow("a class with a closing bracket first")
            << "[]a]bc" << false << QStringList{"bc"} << false << true;
    }
    void literals()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseless);
        QFETCH(QStringList, expected);
        QFETCH(bool, fold);
        QFETCH(bool, lineLocal);
        const RequiredLiterals r = requiredLiterals(pattern, caseless);
        QStringList got;
        for (const QByteArray& a : r.alternatives)
            got << QString::fromUtf8(a);
        QCOMPARE(got, expected);
        // foldCase and lineLocal are only compared when some literal is known.
        if (r.known()) {
            QCOMPARE(r.foldCase, fold);
            QCOMPARE(r.lineLocal, lineLocal);
        }
    }

    // The reader counts on it: case-blind, no character beyond ASCII matches an ASCII
    // letter but for the partners of "k" and "s".
    void caselessAsciiPartners()
    {
        // Folding ASCII literals depends on this: no character above U+007F may match a lowercase
        // ASCII letter case-blind, except partners of "k" and "s".
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const QRegularExpression re(QStringLiteral("^%1$").arg(QLatin1Char(letter)),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::UseUnicodePropertiesOption);
            // Surrogate code units are skipped, since on their own they are not characters; only
            // the first plane is checked.
            for (char32_t c = 0x80; c < 0x10000; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF)
                    continue;
                if (re.match(QString(QChar(c))).hasMatch())
                    QVERIFY2(
                        letter == 'k' || letter == 's',
                        qPrintable(QStringLiteral("%1 ~ U+%2").arg(letter).arg(uint(c), 4, 16)));
            }
        }
    }

    void sameMatches_data()
    {
        QTest::addColumn<QString>("pattern");
        // No row here sets 4, so every row is a regular expression.
        QTest::addColumn<int>("flags"); // 1 case, 2 whole word, 4 plain, 8 multi-line
        QTest::addColumn<QString>("text");
        QTest::newRow("an inner literal")
            << "\\w+_t\\b" << 1 << "size_t a;\r\nmy_type_t b; uint8_t\n_t";
        QTest::newRow("several literals in a line, some in no match")
            << "\\w+_t\\b" << 1 << "size_t a; x_to ssize_t b_t c_tx\n_tail d_t";
        QTest::newRow("a match over several literals") << "a.*_t" << 1 << "a_t x_t y_tz\nb_t a";
        // Without multi-line, $ must not match at each line end; the byte search may not treat
        // line breaks as ends.
        QTest::newRow("end of text is not end of line") << "_t$" << 1 << "a_t\nb_t\r\nc_t";
        // Flags 9 add multi-line, so the byte search must agree on which of LF, CR LF and lone CR
        // end a line.
        QTest::newRow("end of line") << "_t$" << 9 << "a_t\nb_t\r\nc_t\rd_t";
        QTest::newRow("start of text") << "^ab" << 1 << "ab\nab";
        QTest::newRow("a lookbehind over the line before") << "(?<=\\n)ab" << 1 << "ab\nab\r\nab";
        QTest::newRow("a lookahead over the next line")
            << "ab(?=\\r?\\nx)" << 1 << "ab\nxab\r\nxab\ny";
        QTest::newRow("a match across lines") << "a\\s+b" << 1 << "a \r\n b\na\nb";
        // Empty matches test that offsets agree at every position, including between CR and LF.
        QTest::newRow("empty matches") << "x*" << 1 << "axxb\r\n\r\nx";
        QTest::newRow("empty matches of lines") << "^" << 9 << "a\r\nb\rc\n";
        QTest::newRow("whole words") << "end" << 3 << "end ends end_ end\n";
        QTest::newRow("case-blind") << "(?i)ReTurn" << 0 << "return RETURN\nReturns";
        QTest::newRow("Japanese") << "日本(語)?" << 1 << "日本語と日本\r\n日本";
        // Each emoji is two UTF-16 units but four UTF-8 bytes, which tests the offset conversion.
        QTest::newRow("beyond the first plane") << "😀+a" << 1 << "x😀😀a 😀a\n";
        // Flags 8 leave case off, so "size" must find "ſize", whose first letter takes two bytes.
        QTest::newRow("the long s case-blind") << "size" << 8 << "ſize SIZE\n";
        QTest::newRow("alternatives") << "foo|ba[rz]" << 1 << "foo bar baz\nfoobar";
        // With no literal the byte search must still report every match.
        QTest::newRow("no literal") << "\\d{2}" << 1 << "1 22 333\n4444";
    }
    void sameMatches()
    {
        QFETCH(QString, pattern);
        QFETCH(int, flags);
        QFETCH(QString, text);
        SearchOptions o;
        o.matchCase = flags & 1;
        o.wholeWord = flags & 2;
        // Bit 4 turns the pattern into plain text; without it the pattern is a regular expression.
        o.regExp = !(flags & 4);
        o.multiLine = flags & 8;
        const TextSearch search(pattern, o);
        const ByteSearch bytes(search, pattern, o);
        QVERIFY(bytes.isValid());
        QCOMPARE(byteMatches(text, bytes), documentMatches(text, search));
    }

    // The vector scans near the ends of a text and across the edges of their vectors,
    // against a byte-by-byte look.
    void vectorScans()
    {
        // A fixed seed makes a failing round repeat exactly.
        QRandomGenerator rng(7);
        for (int round = 0; round < 4000; ++round) {
            const int n = rng.bounded(100);
            QByteArray text(n, 'a');
            for (char& c : text)
                c = "ab\n_"[rng.bounded(4)];
            QByteArray needle(1 + rng.bounded(4), 'a');
            for (char& c : needle)
                c = "ab_"[rng.bounded(3)];
            // The start lies in [0, n), or is 0 for an empty text, so n - from is never negative.
            const qsizetype from = n ? rng.bounded(n) : 0;
            const char* found = findBytes(text.constData() + from, size_t(n - from),
                                          needle.constData(), size_t(needle.size()));
            // QByteArray::indexOf is the reference, and -1 stands for a null result from
            // findBytes.
            const qsizetype expected = text.indexOf(needle, from);
            QCOMPARE(found ? found - text.constData() : -1, expected);
            QCOMPARE(countByte(text.constData() + from, n - from, '\n'),
                     qsizetype(text.mid(from).count('\n')));
        }
    }

    // Patterns put together at random from pieces the reader handles in different ways.
    void sameMatchesAtRandom()
    {
        // Unbalanced brackets and stray quantifiers make many patterns invalid; those rounds are
        // skipped.
        static const char* const pieces[] = {
            "ab",  "_t", "x",    "\\w+", "\\d", ".",       "\\s", "[a-c]", "[^a]", "(",   ")",
            "|",   "?",  "*",    "+",    "{2}", "^",       "$",   "\\b",   "(?i)", "(?=", "(?<=b)",
            "\\n", "é",  "日本", "K",    "s",   "\\Q.\\E", "(?:", "\\1",   "\\R",  "(?s)"};
        // The Kelvin sign and the long s are the beyond-ASCII partners of "k" and "s", and CR, LF
        // and CR LF test line ends.
        static const char* const letters[] = {"a",  "b",      "_", "t",      "x",  " ",  "K",
                                              "k",  "\u212A", "s", "\u017F", "\r", "\n", "\r\n",
                                              "日", "本",     "é", "É",      ".",  "1",  "2"};
        QRandomGenerator rng(20261213);
        int compared = 0;
        for (int round = 0; round < 3000; ++round) {
            QString pattern;
            for (int n = 1 + rng.bounded(6); n > 0; --n)
                pattern += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
            QString text;
            for (int n = rng.bounded(40); n > 0; --n)
                text += QString::fromUtf8(letters[rng.bounded(int(std::size(letters)))]);
            SearchOptions o;
            o.regExp = true;
            o.matchCase = rng.bounded(2);
            o.multiLine = rng.bounded(2);
            o.wholeWord = rng.bounded(4) == 0;
            const TextSearch search(pattern, o);
            if (!search.isValid())
                continue;
            const ByteSearch bytes(search, pattern, o);
            // ByteSearch may decline a pattern TextSearch accepts; such rounds are skipped too.
            if (!bytes.isValid())
                continue;
            ++compared;
            const QList<Span> expected = documentMatches(text, search);
            QVERIFY2(byteMatches(text, bytes) == expected,
                     qPrintable(pattern + QStringLiteral(" on ") + text));
            const RequiredLiterals lit = bytes.literals();
            const QByteArray utf8 = text.toUtf8();
            // Beyond equal spans, each match is checked against the reader's claims: it holds a
            // known literal, and a line-local pattern never spans CR or LF.
            for (const Span& m : expected) {
                const QByteArrayView match =
                    QByteArrayView(utf8).sliced(m.first, m.second - m.first);
                if (lit.known())
                    QVERIFY2(findLiteral(match, 0, lit) >= 0, qPrintable(pattern + " on " + text));
                if (lit.lineLocal)
                    QVERIFY2(!match.contains('\n') && !match.contains('\r'), qPrintable(pattern));
            }
        }
        // Without this floor the test could pass with nearly every round skipped.
        QVERIFY(compared > 1000);
    }
};

ZUN_TEST(TestRequiredLiterals)
#include "tst_requiredliterals.moc"
