/*
 * Tests the config store, which reads and writes settings kept as a list of text lines: bracketed
 * section headers, key=value; entries, and plain positional lines ending in ';'. Keyed getters and
 * setters take a section name and a key string. Positional ones take an offset below the header,
 * and the LS pair searches one undivided text. Byte-level functions split raw file bytes into
 * lines, sort damaged input into problem kinds, write lines back, and add keys and sections
 * missing from a list of defaults. Most inputs are built inline, with '|' standing for a line
 * break. Two tests read the shipped files from the test data directory.
 */
#include "config/core/cfgstore.h"
#include "config/core/settings.h"
#include "zuntest.h"

#include <QFile>

using namespace Zun;

namespace {
// Splits on '|' so a one-line literal stands for a whole file: "[a]|size=9;" becomes {"[a]",
// "size=9;"}, and "||" yields an empty line between its neighbours.
QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

// Lines of the shipped main config, or an empty list if it cannot be opened;
// defaultFileSectionLookup checks for the empty list before any lookup.
QStringList defaultFile()
{
    QFile f(ZunTest::dataDir() + QStringLiteral("/config/zunforo.zcf"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return cfgLinesFromBytes(f.readAll());
}
} // namespace

// Bytes of a literal with its NULs, without the closing one.
template <size_t N> QByteArray raw(const char (&s)[N])
{
    // N counts the closing NUL the compiler adds, so N - 1 keeps every byte of the literal,
    // embedded NULs included, where a plain const char* constructor would stop at the first one.
    return QByteArray(s, qsizetype(N - 1));
}

class TestCfgStore : public QObject {
    Q_OBJECT
private slots:
    // Each row runs one key through getS, getI and getB together. The rows pin down the lookup
    // rules: the header is matched without regard to case but must start its line, the key is
    // found as a substring of a line, the search goes on past the next header, and the value runs
    // up to the first semicolon.
    void keyedReads_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("b");
        // A key that is not found reads as 10 with NotFound. A value that is empty, non-numeric,
        // has no closing semicolon or does not fit an int reads as 0 with Invalid.
        const int ok = int(CfgIntStatus::Ok), missing = int(CfgIntStatus::NotFound),
                  bad = int(CfgIntStatus::Invalid);
        QTest::newRow("plain") << lines("[a]|size=9;") << "a" << "size=" << "9" << 9 << ok << false;
        QTest::newRow("header in capitals") << lines("[EDIT FONT]|size=12;") << "edit font"
                                            << "size=" << "12" << 12 << ok << true;
        QTest::newRow("header with leading blank not found")
            << lines(" [a]|size=12;") << "a" << "size=" << "" << 10 << missing << false;
        QTest::newRow("search runs past the section end")
            << lines("[a]|x=1;|[b]|use=5;") << "a" << "use=" << "5" << 5 << ok << false;
        // "use=" is found inside "fuse=7;" because that line comes first, so the later exact line
        // is never reached.
        QTest::newRow("substring key matches longer key")
            << lines("[a]|fuse=7;|use=1;") << "a" << "use=" << "7" << 7 << ok << false;
        QTest::newRow("value up to the first semicolon")
            << lines("[a]|name=x;y;") << "a" << "name=" << "x" << 0 << bad << false;
        // getS needs the closing semicolon, yet getB still reads true here. getB looks only at the
        // character right after the key, as the "10" row also shows.
        QTest::newRow("no semicolon reads empty")
            << lines("[a]|num=12") << "a" << "num=" << "" << 0 << bad << true;
        QTest::newRow("empty integer is invalid")
            << lines("[a]|num=;") << "a" << "num=" << "" << 0 << bad << false;
        QTest::newRow("missing key") << lines("[a]|x=1;") << "a" << "num=" << "" << 10 << missing
                                     << false;
        QTest::newRow("negative") << lines("[a]|index=-3;") << "a" << "index=" << "-3" << -3 << ok
                                  << false;
        QTest::newRow("boolean one") << lines("[a]|use=1;") << "a" << "use=" << "1" << 1 << ok
                                     << true;
        QTest::newRow("boolean only first char")
            << lines("[a]|use=10;") << "a" << "use=" << "10" << 10 << ok << true;
        QTest::newRow("boolean other") << lines("[a]|use=2;") << "a" << "use=" << "2" << 2 << ok
                                       << false;
        QTest::newRow("equals inside value")
            << lines("[a]|k=a=b;") << "a" << "k=" << "a=b" << 0 << bad << false;
        // Eleven digits do not fit an int, so getI reports Invalid while getS still returns the
        // text.
        QTest::newRow("integer overflow is invalid")
            << lines("[a]|n=99999999999;") << "a" << "n=" << "99999999999" << 0 << bad << false;
    }
    void keyedReads()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QCOMPARE(CfgStore::getS(list, section, key), ZUN_DATA(QString, s));
        const CfgInt v = CfgStore::getI(list, section, key);
        QCOMPARE(v.value, ZUN_DATA(int, i));
        QCOMPARE(int(v.status), ZUN_DATA(int, status));
        QCOMPARE(CfgStore::getB(list, section, key), ZUN_DATA(bool, b));
    }

    // Several sections of the shipped file share the key "size=". Each lookup must take its value
    // from its own section, and a non-ASCII font name must come back intact from UTF-8.
    void defaultFileSectionLookup()
    {
        const QStringList cfg = defaultFile();
        QVERIFY(!cfg.isEmpty());
        QCOMPARE(CfgStore::getI(cfg, "search font", "size=").value, 11);
        QCOMPARE(CfgStore::getI(cfg, "edit font", "size=").value, 9);
        QCOMPARE(CfgStore::getS(cfg, "edit font", "name="), QStringLiteral("ＭＳ ゴシック"));
    }

    // Unlike getI, getC reads an empty value as 0 with Ok. A missing key also gives 0, a
    // non-numeric value is Invalid, and a negative value is returned as stored.
    void colours()
    {
        const QStringList l = lines("[c]|a=;|b=-2147483645;|d=x;");
        QCOMPARE(CfgStore::getC(l, "c", "a=").value, 0);
        QCOMPARE(int(CfgStore::getC(l, "c", "a=").status), int(CfgIntStatus::Ok));
        QCOMPARE(CfgStore::getC(l, "c", "b=").value, -2147483645);
        QCOMPARE(CfgStore::getC(l, "c", "zz=").value, 0);
        QCOMPARE(int(CfgStore::getC(l, "c", "d=").status), int(CfgIntStatus::Invalid));
    }

    // getSC takes the key without its '=' and turns the text into a Qt key combination; "Unknown"
    // gives 0. Keys match as substrings, so the first line containing the key wins, and here
    // "4=F8;" comes before "14=".
    void shortcutLookups()
    {
        const QStringList l = lines("[file]|4=F8;|6=Unknown;|14=Ctrl+D;|7=Shift+Ctrl+A;");
        QCOMPARE(CfgStore::getSC(l, "file", "4"), int(Qt::Key_F8));
        QCOMPARE(CfgStore::getSC(l, "file", "6"), 0);
        QCOMPARE(CfgStore::getSC(l, "file", "7"), int(Qt::SHIFT | Qt::CTRL | Qt::Key_A));
        // Without its own line, key "4" is found in "14=".
        const QStringList gap = lines("[edit]|14=Ctrl+D;");
        QCOMPARE(CfgStore::getSC(gap, "edit", "4"), int(Qt::CTRL | Qt::Key_D));
    }

    void setters_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("bool false") << lines("[a]|use=1;") << "B" << "use=" << "0"
                                    << lines("[a]|use=0;");
        // Setters only change a line that already exists; a missing key leaves the list as it was.
        QTest::newRow("bool missing key unchanged") << lines("[a]|x=1;") << "B" << "use=" << "1"
                                                    << lines("[a]|x=1;");
        QTest::newRow("string file spec")
            << lines("[lastfile]|file3=;") << "S" << "file3=" << "/home/u/a.c[1,25,3]"
            << lines("[lastfile]|file3=/home/u/a.c[1,25,3];");
        // Without a closing semicolon, setS puts the new text right after the key and leaves the
        // old text behind it, giving "name=newold".
        QTest::newRow("string no semicolon inserts after key")
            << lines("[a]|name=old") << "S" << "name=" << "new" << lines("[a]|name=newold");
        QTest::newRow("integer") << lines("[a]|width=800;") << "I" << "width=" << "-4"
                                 << lines("[a]|width=-4;");
        QTest::newRow("missing section never adds") << lines("[b]|x=1;") << "I" << "x=" << "2"
                                                    << lines("[b]|x=1;");
        QTest::newRow("shortcut") << lines("[file]|4=Ctrl+S;") << "SC" << "4=" << "F5"
                                  << lines("[file]|4=F5;");
        // Empty text gives 0 from shortcutFromText, which setSC writes as "Unknown".
        QTest::newRow("shortcut none") << lines("[file]|4=Ctrl+S;") << "SC" << "4=" << ""
                                       << lines("[file]|4=Unknown;");
    }
    void setters()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, op);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Strips the brackets from the first line: "[lastfile]" gives "lastfile".
        const QString section = before.first().mid(1, before.first().size() - 2);
        // op picks the setter. The integer setter is always given section "a", so in the row whose
        // only section is [b] it looks for a section that is absent, and the list must stay
        // unchanged.
        if (op == "B")
            CfgStore::setB(before, section, key, value == "1");
        else if (op == "S")
            CfgStore::setS(before, section, key, value);
        else if (op == "I")
            CfgStore::setI(before, "a", key, value.toInt());
        else
            CfgStore::setSC(before, section, key, shortcutFromTextOrZero(value));
        QCOMPARE(before, ZUN_DATA(QStringList, after));
    }

    // getP and deleteValue count from 1 for the first line below the header; setP and setD count
    // from 0. A line without a semicolon reads as empty. An offset past the section reads as
    // empty, and setP returns false for it.
    void positional()
    {
        QStringList l = lines("[x]|[extensionfile]|..\\ext\\c.zkw;|..\\ext\\vb.zkw;|noend||[y]");
        QCOMPARE(CfgStore::getP(l, "extensionfile", 1), QStringLiteral("..\\ext\\c.zkw"));
        QCOMPARE(CfgStore::getP(l, "extensionfile", 3), QString());
        QCOMPARE(CfgStore::getP(l, "missing", 1), QString());
        QCOMPARE(CfgStore::getP(l, "extensionfile", 99), QString()); // beyond the end: no crash
        // Reader offset 1 and writer offset 0 address the same line.
        CfgStore::setP(l, "extensionfile", 0, "new;");
        QCOMPARE(CfgStore::getP(l, "extensionfile", 1), QStringLiteral("new"));
        CfgStore::setD(l, "extensionfile", 0);
        QCOMPARE(CfgStore::getP(l, "extensionfile", 1), QStringLiteral("..\\ext\\vb.zkw"));
        CfgStore::deleteValue(l, "extensionfile", 1);
        QCOMPARE(l, lines("[x]|[extensionfile]|noend||[y]"));
        QVERIFY(!CfgStore::setP(l, "extensionfile", 50, "x;"));
    }

    // setR builds the key from a name and a number ("name" and 3 give "name3=") and inserts the
    // line directly under the header. A later insert therefore lands above an earlier one, and an
    // absent section makes setR return false.
    void insertAfterHeader()
    {
        QStringList l = lines("[extensionname]|x=1;");
        CfgStore::setR(l, "extensionname", "name", "C", 3);
        CfgStore::setR(l, "extensionname", "other", "v", 3);
        QCOMPARE(l, lines("[extensionname]|other=v;|name3=C;|x=1;"));
        QVERIFY(!CfgStore::setR(l, "nosuch", "name", "C", 3));
    }

    // getLS searches one whole text rather than a line list. A value may span CR LF breaks up to
    // its semicolon, and a last value without a semicolon runs to the end. getLS takes the key
    // without '=', setLS takes it with '=', and setLS returns false for a key that is absent.
    void singleText()
    {
        const QString text = QStringLiteral("[sentence]\r\n0=line one\r\nline two;\r\n1=;\r\n2=x");
        QCOMPARE(CfgStore::getLS(text, "0"), QStringLiteral("line one\r\nline two"));
        QCOMPARE(CfgStore::getLS(text, "1"), QString());
        QCOMPARE(CfgStore::getLS(text, "2"), QStringLiteral("x"));
        QCOMPARE(CfgStore::getLS(text, "7"), QString());
        QString t = text;
        QVERIFY(CfgStore::setLS(t, "1=", "new"));
        QCOMPARE(CfgStore::getLS(t, "1"), QStringLiteral("new"));
        QVERIFY(!CfgStore::setLS(t, "9=", "new"));
    }

    // CR LF, lone LF and lone CR each end a line. A final break adds no empty line, an empty line
    // inside the text is kept, and a leading UTF-8 byte order mark is dropped.
    void lineSplitting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf and cr") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
        QTest::newRow("mark dropped") << QByteArray("\xEF\xBB\xBF[a]\r\n") << QStringList{"[a]"};
        QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb\r\n")
                                          << QStringList{"a", "", "b"};
    }
    void lineSplitting()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(cfgLinesFromBytes(bytes), ZUN_DATA(QStringList, expected));
    }

    // What counts as a clean read. Everything the program writes is UTF-8 with CR LF
    // after each line; files edited by hand may lack the mark-less form or the last
    // break and still read. Damaged files give only the lines that read cleanly.
    void damageClassification_data()
    {
        // line is the 1-based number of the first bad line, or 0 when nothing is wrong or the
        // problem covers the whole file.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("lines");
        const auto none = int(CfgReadProblem::None);
        QTest::newRow("as written")
            << QByteArray("[a]\r\nx=1;\r\n") << none << 0 << QStringList{"[a]", "x=1;"};
        QTest::newRow("utf-8 mark, lf, no last break")
            << QByteArray("\xEF\xBB\xBF[a]\nx=名前;") << none << 0 << QStringList{"[a]", "x=名前;"};
        QTest::newRow("last line a header without break")
            << QByteArray("x=1;\r\n[b]") << none << 0 << QStringList{"x=1;", "[b]"};
        QTest::newRow("replacement character is text")
            << QByteArray("x=\xEF\xBF\xBD;\r\n") << none << 0 << QStringList{"x=\uFFFD;"};
        QTest::newRow("empty") << QByteArray() << int(CfgReadProblem::Empty) << 0 << QStringList{};
        QTest::newRow("a mark alone")
            << QByteArray("\xEF\xBB\xBF") << int(CfgReadProblem::Empty) << 0 << QStringList{};
        // Only the bad line is left out; the lines after it still read, as "size=9;" shows.
        QTest::newRow("cp932 bytes on line 2")
            << QByteArray("[f]\r\nname=\x82\x6c\x82\x72;\r\nsize=9;\r\n")
            << int(CfgReadProblem::InvalidUtf8) << 2 << QStringList{"[f]", "size=9;"};
        QTest::newRow("encoded surrogate")
            << QByteArray("a=\xED\xA0\x80;\r\nb=1;\r\n") << int(CfgReadProblem::InvalidUtf8) << 1
            << QStringList{"b=1;"};
        QTest::newRow("sequence cut at the end")
            << QByteArray("a=1;\r\nb=\xE5\x90") << int(CfgReadProblem::InvalidUtf8) << 2
            << QStringList{"a=1;"};
        QTest::newRow("nul byte") << raw("a=1;\r\nb=\0x;\r\nc=2;\r\n")
                                  << int(CfgReadProblem::NulBytes) << 2
                                  << QStringList{"a=1;", "c=2;"};
        QTest::newRow("utf-16 without mark")
            << raw("[\0a\0]\0\r\0\n\0") << int(CfgReadProblem::NulBytes) << 1 << QStringList{};
        QTest::newRow("utf-16le with mark decodes")
            << raw("\xFF\xFE[\0a\0]\0\r\0\n\0x\0=\0"
                   "1\0;\0\r\0\n\0")
            << int(CfgReadProblem::Utf16) << 0 << QStringList{"[a]", "x=1;"};
        QTest::newRow("utf-16be with mark, odd length")
            << raw("\xFE\xFF\0[\0a\0]\0") << int(CfgReadProblem::Utf16) << 0 << QStringList{};
        QTest::newRow("cut in the middle of a line")
            << QByteArray("[d]\r\nheight=600;\r\nwid") << int(CfgReadProblem::Truncated) << 3
            << QStringList{"[d]", "height=600;"};
        QTest::newRow("control characters of a binary line not taken over")
            << QByteArray("a=1;\r\n\x01\x02=\x7F;\r\nb=\xFF;\r\n")
            << int(CfgReadProblem::InvalidUtf8) << 3 << QStringList{"a=1;"};
    }
    // A clean read must give the same lines as the plain splitter, and every problem must come
    // with a non-empty description.
    void damageClassification()
    {
        QFETCH(QByteArray, bytes);
        const CfgRead r = readCfgBytes(bytes);
        QCOMPARE(int(r.problem), ZUN_DATA(int, problem));
        QCOMPARE(r.line, ZUN_DATA(int, line));
        QCOMPARE(r.lines, ZUN_DATA(QStringList, lines));
        if (r.problem == CfgReadProblem::None)
            QCOMPARE(r.lines, cfgLinesFromBytes(bytes));
        else
            QVERIFY(!cfgReadProblemText(r).isEmpty());
    }

    // A good file read and written again is the same bytes, as long as it is in the form
    // the program writes.
    void cleanRoundTripIsByteIdentical()
    {
        // Each shipped file must read with no problem and be written back to exactly its bytes, so
        // the writer must reproduce the files' line breaks.
        for (const char* name : {"zunforo.zcf", "zunforo.zsc", "zunforo.zus"}) {
            QFile f(ZunTest::dataDir() + QStringLiteral("/config/") + QLatin1String(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const CfgRead r = readCfgBytes(bytes);
            QCOMPARE(int(r.problem), int(CfgReadProblem::None));
            QCOMPARE(cfgBytesFromLines(r.lines), bytes);
        }
        // Mixes a replacement character, a tab, a four-byte UTF-8 sequence, an empty line and a
        // value spanning two lines; all must survive a read and a write unchanged.
        const QByteArray odd("[s]\r\n0=\xEF\xBF\xBD\t\xF0\x9F\x98\x80;\r\n\r\n1=x\r\ny;\r\n");
        QCOMPARE(cfgBytesFromLines(readCfgBytes(odd).lines), odd);
    }

    // A missing key is added at the end of its section, before that section's blank line. A
    // missing section is added at the end of the list in default order, after a blank line. Keys
    // match by their full name with '=', and a positional section that is present is kept as read,
    // its header matched without regard to case.
    void completionFromDefaults_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        // Two keyed sections surround [list], whose lines have no '=' and so are handled as
        // positional.
        const QStringList defaults{"[a]", "x=1;", "y=2;", "",    "[list]",
                                   "p;",  "q;",   "",     "[b]", "z=3;"};
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("nothing read")
            << QStringList{}
            << QStringList{"[a]", "x=1;", "y=2;", "", "[list]", "p;", "q;", "", "[b]", "z=3;"}
            << defaults;
        QTest::newRow("values read are kept, missing key added in its section")
            << QStringList{"[a]", "y=9;", "", "[b]", "z=7;"}
            << QStringList{"[a]", "y=9;", "x=1;", "", "[b]", "z=7;", "", "[list]", "p;", "q;"}
            << defaults;
        QTest::newRow("a positional list read stays as read")
            << QStringList{"[LIST]", "r;"}
            << QStringList{"[LIST]", "r;", "", "[a]", "x=1;", "y=2;", "", "[b]", "z=3;"}
            << defaults;
        QTest::newRow("key found only by its own name, not by a longer one")
            << QStringList{"[a]", "xx=5;", "x=4;", "[b]", "az=3;"}
            << QStringList{"[a]",  "xx=5;", "x=4;",   "y=2;", "[b]", "az=3;",
                           "z=3;", "",      "[list]", "p;",   "q;"}
            << defaults;
    }
    void completionFromDefaults()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, defaults);
        QCOMPARE(completeCfgLines(lines, defaults), ZUN_DATA(QStringList, expected));
    }

    void completedDefaultFileLoadsItsDefaults()
    {
        // A main file cut after its first sections: the rest comes back with the defaults,
        // and a second completion changes nothing.
        QStringList cut = defaultMainConfigLines().mid(0, 8);
        // Keeping eight lines leaves the first sections. Completion must restore the rest in
        // default order, so the result equals the whole default list.
        const QStringList done = completeCfgLines(cut, defaultMainConfigLines());
        QCOMPARE(done, defaultMainConfigLines());
        // Completing again must change nothing, so completion adds only what is absent and never
        // duplicates a line.
        QCOMPARE(completeCfgLines(done, defaultMainConfigLines()), done);
    }

private:
    static int shortcutFromTextOrZero(const QString& t);
};

#include "config/core/shortcut.h"
int TestCfgStore::shortcutFromTextOrZero(const QString& t) { return shortcutFromText(t); }

ZUN_TEST(TestCfgStore)
#include "tst_cfgstore.moc"
