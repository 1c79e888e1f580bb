/*
 * Scans sample source files of several languages and compares a line-by-line token dump with a
 * stored golden file. dumpFile picks the scanner settings from the file name through
 * chooseHighlight over groups shaped like the defaults. It splits the text at LF, keeps the break
 * in each line and carries the range state across lines. golden_data lists the fixtures, and
 * golden reads each one from the test data directory and compares its dump with <fixture>.tokens.
 */
#include "editor/core/highlightgroup.h"
#include "editor/core/scanner.h"

#include "tokendump.h"
#include "zungolden.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>

using namespace Zun;

namespace {

// Shaped like the default language groups, with short keyword lists.
QList<HighlightGroup> defaultGroups()
{
    return {
        {"C/C++", "char const else for if include int return static struct void while", "size_t",
         "*.c *.cpp *.h *.cs", 0},
        {"Pascal", "begin end function if procedure program then var", "writeln",
         "*.pas *.pp *.inc", 0},
        {"Java", "class int new public return static void", "String", "*.java", 0},
        {"Visual Basic", "dim as end if sub then", "msgbox", "*.vb *.bas *.cls", 0},
        {"HTML", "a body html p", "", "*.htm *.html *.xml", 0},
        {"SQL", "from select where", "count", "*.sql", 0},
        {"Python", "def if import return", "print", "*.py", 0},
    };
}

// One header per line, one line per token: a changed rule shows as a small diff.
QByteArray dumpFile(const QString& fileName, const QByteArray& text)
{
    ScannerConfig previous;
    // The previous configuration passed to chooseHighlight carries the caret word value, so
    // whatever chooseHighlight keeps from it shows in the dumps.
    previous.constants = QStringList{"value"};
    Scanner scanner;
    scanner.setConfig(chooseHighlight(defaultGroups(), fileName, previous).config);

    QByteArray out;
    std::vector<Token> tokens;
    RangeState state = RangeState::None;
    int lineNumber = 0;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype lf = text.indexOf('\n', start);
        // end is one past the LF, so each line includes its line break, and a last line without LF
        // runs to the end of the text.
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        const QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        const RangeState from = state;
        state = scanner.scanLine(line, state, tokens);
        // Each header shows the state entering and leaving the line, so a line that opens a C
        // comment shows c after the arrow.
        out += "L" + QByteArray::number(++lineNumber) + ' ' + ZunTest::stateName(from) + " -> " +
               ZunTest::stateName(state) + '\n';
        for (const Token& t : tokens)
            out += QByteArray("  ") + ZunTest::kindName(t.kind) + ' ' +
                   QByteArray::number(t.start) + '+' + QByteArray::number(t.length) + ' ' +
                   ZunTest::escaped(line.sliced(t.start, t.length)) + '\n';
        start = end;
    }
    return out;
}

} // namespace

class TestScannerGolden : public QObject {
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
};

void TestScannerGolden::golden_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char* name : {"sample.c", "sample.pas", "sample.java", "sample.html", "sample.vb",
                             "sample.sql", "sample.py"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestScannerGolden::golden()
{
    QFETCH(QString, fixture);
    const QDir dir(ZunTest::dataDir() + "/editor");
    QFile source(dir.filePath(fixture));
    // The file's path is the failure message, so a missing fixture is named.
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    const QByteArray actual = dumpFile(fixture, source.readAll());

    ZunTest::compareWithGolden(actual, dir.filePath(fixture + ".tokens"), "token dump");
}

ZUN_TEST(TestScannerGolden)
#include "tst_scannergolden.moc"
