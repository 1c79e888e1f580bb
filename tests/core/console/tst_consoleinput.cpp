// Where console output goes and what Enter sends, on the line the output stopped on.
#include "console/core/consoleinput.h"

#include "zuntest.h"

using Zun::ConsoleLineBreaks;
using Zun::ConsolePromptLine;

class TestConsoleInput : public QObject {
    Q_OBJECT

private slots:
    // Pieces of output as they come from the reads, joined by "|".
    void lineBreaks_data()
    {
        QTest::addColumn<QByteArray>("documentBreak");
        QTest::addColumn<QByteArray>("pieces");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("LF into CR LF")
            << QByteArray("\r\n") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR LF into LF")
            << QByteArray("\n") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
        QTest::newRow("lone CR is a break")
            << QByteArray("\n") << QByteArray("10%\r20%\r") << QByteArray("10%\n20%\n");
        QTest::newRow("CR LF cut between reads is one break")
            << QByteArray("\n") << QByteArray("a\r|\nb") << QByteArray("a\nb");
        QTest::newRow("CR at a read's end, text next")
            << QByteArray("\r\n") << QByteArray("a\r|b") << QByteArray("a\r\nb");
        // The held CR turns out to be a lone break; the CR LF that follows is one more break, so
        // two breaks come out.
        QTest::newRow("CR at a read's end, CR next")
            << QByteArray("\n") << QByteArray("a\r|\r\nb") << QByteArray("a\n\nb");
        // An empty read shows nothing about the next byte, so the held CR keeps waiting.
        QTest::newRow("empty read keeps the CR waiting")
            << QByteArray("\n") << QByteArray("a\r||\nb") << QByteArray("a\nb");
        QTest::newRow("CR at the very end comes with the flush")
            << QByteArray("\n") << QByteArray("a\r") << QByteArray("a\n");
        QTest::newRow("into CR document")
            << QByteArray("\r") << QByteArray("a\nb\r\nc") << QByteArray("a\rb\rc");
        // The byte arrays are built with an explicit length of 4 so the embedded NUL is kept.
        QTest::newRow("NUL bytes pass")
            << QByteArray("\n") << QByteArray("a\0b\n", 4) << QByteArray("a\0b\n", 4);
    }
    // Each piece split on "|" stands for one read. A CR at the end of a read is held until the
    // next byte shows whether an LF follows it. flush() then releases a CR still held at the end
    // as a break.
    void lineBreaks()
    {
        QFETCH(QByteArray, documentBreak);
        QFETCH(QByteArray, pieces);
        ConsoleLineBreaks breaks(documentBreak);
        QByteArray out;
        for (const QByteArray& piece : pieces.split('|'))
            out += breaks.convert(piece);
        out += breaks.flush();
        QTEST(out, "expected");
        // After a flush, no CR may remain held for a later read.
        QVERIFY(!breaks.holdsBreak());
    }

    // The line as it is now, and the snapshot the last output left.
    void promptLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<int>("outputEnd");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("prompt, command typed")
            << QByteArray("$ ls -l") << QByteArray("$ ") << true << 2 << QByteArray("ls -l");
        QTest::newRow("prompt, nothing typed")
            << QByteArray("$ ") << QByteArray("$ ") << true << 2 << QByteArray("");
        QTest::newRow("typed ahead on an empty output line")
            << QByteArray("echo TYPED") << QByteArray() << true << 0 << QByteArray("echo TYPED");
        QTest::newRow("question without a line break")
            << QByteArray("Name? bob") << QByteArray("Name? ") << true << 6 << QByteArray("bob");
        // When the line no longer starts with the snapshot, outputEnd is the whole line's length
        // (5 here, 1 in the next row) and no command is given.
        QTest::newRow("prompt edited")
            << QByteArray("x$ ls") << QByteArray("$ ") << false << 5 << QByteArray();
        QTest::newRow("prompt cut short")
            << QByteArray("$") << QByteArray("$ ") << false << 1 << QByteArray();
        QTest::newRow("multibyte prompt")
            << QByteArray("\xe2\x96\xb6 pwd") << QByteArray("\xe2\x96\xb6 ") << true << 4
            << QByteArray("pwd");
    }
    void promptLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, snapshot);
        QFETCH(bool, intact);
        QFETCH(QByteArray, command);
        // The prompt is intact when the line begins with the snapshot; outputEnd is then the
        // snapshot's length and the command is everything after it.
        const ConsolePromptLine prompt(line, snapshot);
        QCOMPARE(prompt.intact(), intact);
        QTEST(int(prompt.outputEnd()), "outputEnd");
        QCOMPARE(prompt.command().has_value(), intact);
        if (intact)
            QCOMPARE(*prompt.command(), command);
    }

    // Output of 6 bytes went in at the output end, offset 2 ("$ |ech").
    void positionAfterOutput_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("in the prompt stays") << 1 << 1;
        // Offsets before the output end stay where they are; those at or after it move by the 6
        // inserted bytes, so 2 becomes 8 and 5 becomes 11.
        QTest::newRow("at the output end goes before the typed text") << 2 << 8;
        QTest::newRow("inside the typed text keeps its place") << 4 << 10;
        QTest::newRow("after the typed text") << 5 << 11;
    }
    void positionAfterOutput()
    {
        QFETCH(int, offset);
        // The arguments are the offset, the output end at 2 and the output length of 6.
        QTEST(int(ConsolePromptLine::positionAfterOutput(offset, 2, 6)), "expected");
    }
};

ZUN_TEST(TestConsoleInput)
#include "tst_consoleinput.moc"
