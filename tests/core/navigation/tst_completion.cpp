// Completion words: splitting, the candidate list for a prefix, and where a word starts.
#include "navigation/core/completion.h"
#include "zuntest.h"

using namespace Zun;

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void splitting_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("words");
        // "=", "+" and ";" split words and are never words themselves.
        QTest::newRow("blanks and operators")
            << "int a = b+c;" << QStringList{"int", "a", "b", "c"};
        QTest::newRow("dots, at and underscore belong to words")
            << "obj.field user@host my_name" << QStringList{"obj.field", "user@host", "my_name"};
        // The seen set drops repeats while the list keeps the order of first appearance.
        QTest::newRow("each word once, in first order")
            << "b a b c a" << QStringList{"b", "a", "c"};
        QTest::newRow("last word of a line and first of the next stay apart")
            << "alpha\nbeta\r\ngamma" << QStringList{"alpha", "beta", "gamma"};
        // Words starting with a dot are dropped whole, not trimmed: ".hidden" does not become
        // "hidden", nor "..y" "y".
        QTest::newRow("a word starting with a dot is left out")
            << ".hidden x ..y" << QStringList{"x"};
        QTest::newRow("brackets, quotes, slash and backquote split")
            << "f(x)[y]{z}'s'\"t\"/u`v" << QStringList{"f", "x", "y", "z", "s", "t", "u", "v"};
        // The ideographic comma, full stop, corner brackets and ideographic space all split words
        // like ASCII punctuation.
        QTest::newRow("Japanese words between ideographic punctuation")
            << "日本語、テキスト。「引用」　全角"
            << QStringList{"日本語", "テキスト", "引用", "全角"};
        QTest::newRow("a word starting with a symbol is left out")
            << "§1 ※注 ok" << QStringList{"ok"};
        // The dot keeps "3.5" as one word, as it does for "obj.field".
        QTest::newRow("digits are words") << "12 3.5" << QStringList{"12", "3.5"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitting()
    {
        QFETCH(QString, source);
        QStringList words;
        QSet<QString> seen;
        // words and seen belong to the caller and are only added to, so several calls can build
        // one list.
        collectWords(source, words, seen);
        QCOMPARE(words, ZUN_DATA(QStringList, words));
    }

    void incrementalCollectionKeepsOrder()
    {
        QStringList words;
        QSet<QString> seen;
        // The second call keeps the seen set of the first, so "two" is not added again and "three"
        // follows it.
        collectWords(u"one two", words, seen);
        collectWords(u"two three", words, seen);
        QCOMPARE(words, (QStringList{"one", "two", "three"}));
    }

    // Pieces for a collection that reports its progress: they make up the source, each but
    // the last ends with a delimiter, and collected one after the other they give the
    // words of the whole.
    void pieces_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QStringList>("pieces");
        // With size 3 the first piece runs past "alp" to the next delimiter, the space at index 5,
        // and is cut after it: "alpha ".
        QTest::newRow("cut after the delimiter that follows the size")
            << "alpha beta gamma" << 3 << QStringList{"alpha ", "beta ", "gamma"};
        QTest::newRow("a word longer than a piece stays whole")
            << "abcdefgh ij" << 2 << QStringList{"abcdefgh ", "ij"};
        QTest::newRow("a delimiter at the size ends the piece there")
            << "ab cd" << 3 << QStringList{"ab ", "cd"};
        // "\r" and "\n" fall into different pieces; both are delimiters, so no word is split by
        // the cut.
        QTest::newRow("line breaks and ideographic punctuation cut too")
            << "日本語、テキスト\r\nx" << 2 << QStringList{"日本語、", "テキスト\r", "\nx"};
        QTest::newRow("one piece when the size holds it all")
            << "one two" << 100 << QStringList{"one two"};
        // Size 0 is treated as 1, so each piece ends at the first delimiter: "a b" gives "a " and
        // "b".
        QTest::newRow("a size below one is one") << "a b" << 0 << QStringList{"a ", "b"};
        QTest::newRow("empty") << "" << 4 << QStringList{};
    }
    void pieces()
    {
        QFETCH(QString, source);
        QFETCH(int, pieceSize);
        // The pieces are views into source, which must stay alive while they are used; here it
        // lives until the end of the test.
        const QList<QStringView> pieces = collectionPieces(source, pieceSize);
        QStringList texts;
        QStringList words;
        QSet<QString> seen;
        for (const QStringView piece : pieces) {
            texts << piece.toString();
            collectWords(piece, words, seen);
        }
        QCOMPARE(texts, ZUN_DATA(QStringList, pieces));
        QStringList whole;
        QSet<QString> wholeSeen;
        collectWords(source, whole, wholeSeen);
        // Collecting the pieces in order must give the same list as collecting the whole source,
        // which shows that no word straddles a cut.
        QCOMPARE(words, whole);
    }

    void collectionStatus()
    {
        const QString busy = QStringLiteral("単語取得中");
        // The number of dots is the count modulo 4: 0 and 4 give none, 1 gives one, 3 gives three
        // and 6 gives two.
        QCOMPARE(wordCollectionStatus(0), busy);
        QCOMPARE(wordCollectionStatus(1), busy + ".");
        QCOMPARE(wordCollectionStatus(3), busy + "...");
        QCOMPARE(wordCollectionStatus(4), busy);
        QCOMPARE(wordCollectionStatus(6), busy + "..");
    }

    void candidates_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QStringList>("collected");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");
        // "Print" is kept apart from "print" to show that matching is case-sensitive.
        const QStringList collected{"print", "printf", "private", "Print", "value"};
        QTest::newRow("collected order")
            << QStringList{} << collected << "pri" << QStringList{"print", "printf", "private"};
        QTest::newRow("case-sensitive")
            << QStringList{} << collected << "Pr" << QStringList{"Print"};
        // The last word in used is the newest and comes first; collected words already offered are
        // not offered again, so only "print" follows.
        QTest::newRow("used words first, newest first")
            << QStringList{"private", "printf"} << collected << "pri"
            << QStringList{"printf", "private", "print"};
        // The later "printf" puts it first, "print" comes next, and the earlier "printf" is
        // dropped as a repeat.
        QTest::newRow("a word used twice comes once")
            << QStringList{"printf", "print", "printf"} << collected << "pr"
            << QStringList{"printf", "print", "private"};
        // Used words are offered even when they never appeared in the collected text.
        QTest::newRow("a used word not collected still comes")
            << QStringList{"prelude"} << collected << "pr"
            << QStringList{"prelude", "print", "printf", "private"};
        QTest::newRow("empty prefix offers all") << QStringList{} << collected << "" << collected;
        QTest::newRow("nothing begins with it")
            << QStringList{} << collected << "zz" << QStringList{};
    }
    void candidates()
    {
        QFETCH(QStringList, used);
        QFETCH(QStringList, collected);
        QFETCH(QString, prefix);
        QCOMPARE(completionCandidates(used, collected, prefix), ZUN_DATA(QStringList, expected));
    }

    void wordStart_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start");
        // Caret and result are character indexes: the word "pri" starts after the space at index
        // 4.
        QTest::newRow("after a space") << "call pri" << 8 << 5;
        QTest::newRow("after a tab") << "\tpri" << 4 << 1;
        QTest::newRow("line start") << "pri" << 3 << 0;
        // Each Japanese character counts as one position, so the space is at index 3 and the word
        // starts at 4.
        QTest::newRow("Japanese text before, in characters") << "日本語 pri" << 7 << 4;
        QTest::newRow("after an ideographic space") << "日本　語句" << 5 << 3;
        // Only blanks end the backward scan; "=" and "." do not, so the word runs back to the
        // start of the line.
        QTest::newRow("operators do not stop it") << "x=a.pri" << 7 << 0;
        // With the caret right after a blank, the start equals the caret: the word is empty.
        QTest::newRow("caret after a blank") << "abc " << 4 << 4;
    }
    void wordStart()
    {
        QFETCH(QString, line);
        QFETCH(int, caret);
        QCOMPARE(completionWordStart(line, caret), ZUN_DATA(int, start));
    }
};

ZUN_TEST(TestCompletion)
#include "tst_completion.moc"
