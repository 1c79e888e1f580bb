// The search engine: options, forward and backward finds, empty matches, replacements.
#include "search/core/textsearch.h"
#include "zuntest.h"

using namespace Zun;

namespace {
SearchOptions opts(bool matchCase, bool wholeWord, bool regExp, bool multiLine = false)
{
    return SearchOptions{matchCase, wholeWord, regExp, multiLine};
}
} // namespace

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
        QTest::newRow("plain, case ignored") << "abc" << opts(false, false, false) << "xxABCabc" << 0 << 2 << 3;
        QTest::newRow("plain, case matters") << "abc" << opts(true, false, false) << "xxABCabc" << 0 << 5 << 3;
        QTest::newRow("plain text is not a pattern") << "a.c" << opts(false, false, false) << "abc a.c" << 0 << 4 << 3;
        QTest::newRow("whole word") << "cat" << opts(false, true, false) << "concat cat" << 0 << 7 << 3;
        QTest::newRow("whole word, Japanese counts as word") << "検索" << opts(false, true, false)
                                                           << "検索語 検索" << 0 << 4 << 2;
        QTest::newRow("from the caret on") << "a" << opts(false, false, false) << "a a a" << 1 << 2 << 1;
        QTest::newRow("Japanese positions are characters") << "検索" << opts(false, false, false)
                                                          << "\tあいう検索x" << 0 << 4 << 2;
        QTest::newRow("outside the BMP") << "x" << opts(false, false, false) << "😀x" << 0 << 2 << 1;
        QTest::newRow("regex groups") << "(\\d+)-(\\d+)" << opts(false, false, true) << "a 12-34" << 0 << 2 << 5;
        QTest::newRow("^ without multi-line: text start only") << "^b" << opts(false, false, true)
                                                              << "a\nb" << 0 << -1 << 0;
        QTest::newRow("^ with multi-line: every line") << "^b" << opts(false, false, true, true)
                                                      << "a\nb" << 0 << 2 << 1;
        QTest::newRow("not found") << "zz" << opts(false, false, false) << "abc" << 0 << -1 << 0;
        QTest::newRow("invalid regex finds nothing") << "a(" << opts(false, false, true) << "a(" << 0 << -1 << 0;
        QTest::newRow("empty pattern finds nothing") << "" << opts(false, false, false) << "abc" << 0 << -1 << 0;
    }
    void findNext()
    {
        QFETCH(QString, pattern);
        QFETCH(SearchOptions, options);
        QFETCH(QString, text);
        const SearchMatch m = TextSearch(pattern, options).findNext(text, ZUN_DATA(int, from));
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
        m = s.findNext(text, m.end(), m.length == 0);
        QCOMPARE(int(m.start), 1);
        QCOMPARE(int(m.length), 2);
        m = s.findNext(text, m.end(), m.length == 0);
        QCOMPARE(int(m.start), 3);
        m = s.findNext(text, m.end(), m.length == 0);
        QCOMPARE(int(m.start), 4);
        m = s.findNext(text, m.end(), m.length == 0);
        QVERIFY(!m.found());
    }

    void findAll()
    {
        const TextSearch s("a*", opts(false, false, true));
        QList<int> starts;
        s.findAll(u"baac", 0, [&starts](const SearchMatch& m) {
            starts << int(m.start);
            return starts.size() < 3;
        });
        QCOMPARE(starts, (QList<int>{0, 1, 3}));
    }

    void findPrevious()
    {
        const TextSearch s("ab", opts(false, false, false));
        const QString text = "ab ab ab";
        QCOMPARE(int(s.findPrevious(text, 8).start), 6);
        QCOMPARE(int(s.findPrevious(text, 6).start), 3);
        QCOMPARE(int(s.findPrevious(text, 4).start), 0);
        QVERIFY(!s.findPrevious(text, 1).found());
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
        QTest::newRow("from the caret, longer replacements") << "a" << opts(false, false, false)
                                                             << "a-a-a" << 2 << "xyz" << "a-xyz-xyz" << 2;
        QTest::newRow("a lookbehind sees but does not touch text before the caret")
            << "(?<=a)b" << opts(true, false, true) << "abab" << 2 << "X" << "abaX" << 1;
        QTest::newRow("empty matches, as Perl") << "a*" << opts(false, false, true) << "baac" << 0 << "-"
                                                << "-b--c-" << 4;
        QTest::newRow("groups") << "(\\w+)@(\\w+)" << opts(false, false, true) << "me@host x@y" << 0
                                << "$2 at ${1} \\1" << "host at me me y at x x" << 2;
        QTest::newRow("dollar and backslash escapes") << "x" << opts(false, false, true) << "x" << 0
                                                      << "$$\\\\" << "$\\" << 1;
        QTest::newRow("plain search keeps $1 literal") << "x" << opts(false, false, false) << "x" << 0
                                                       << "$1" << "$1" << 1;
        QTest::newRow("a missing group replaces nothing") << "(a)" << opts(false, false, true) << "aa" << 0
                                                          << "$2" << "aa" << 0;
        QTest::newRow("an invalid pattern replaces nothing") << "a(" << opts(false, false, true) << "a(" << 0
                                                             << "b" << "a(" << 0;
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

    // The stretches a replace all changes, each changed alone, give the same text; a word
    // in its exact case takes the way without the regex engine.
    void replacementStretches_data()
    {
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
        QCOMPARE(int(edits.size()), ZUN_DATA(int, count));
        QString changed = text;
        for (auto e = edits.crbegin(); e != edits.crend(); ++e) {
            QVERIFY(e->start >= from);
            changed.replace(e->start, e->length, e->text);
        }
        QCOMPARE(changed, ZUN_DATA(QString, expected));
    }

    void replacementChecks()
    {
        const TextSearch two("(a)(b)", opts(false, false, true));
        QVERIFY(two.replacementValid("$1$2 \\2 ${1}"));
        QVERIFY(!two.replacementValid("$3"));
        QVERIFY(!two.replacementValid("\\9"));
        QVERIFY(two.replacementValid("$$3"));
        QVERIFY(!TextSearch("a(", opts(false, false, true)).replacementValid("x"));
        const QString text = "xab";
        QCOMPARE(two.replacementFor(text, two.findNext(text, 0), "[$2$1]"), QStringLiteral("[ba]"));
    }
};

ZUN_TEST(TestTextSearch)
#include "tst_textsearch.moc"
