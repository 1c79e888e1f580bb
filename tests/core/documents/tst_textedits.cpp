// Changes of the file's text as byte ranges of the editor's text: characters of every
// width, and display breaks at, inside and around the changed stretches.
#include "documents/core/textedits.h"
#include "zuntest.h"

using namespace Zun;

namespace {

// "start+length=text", one edit each.
QList<TextEdit> textEdits(const QStringList& items)
{
    QList<TextEdit> out;
    for (const QString& item : items) {
        const qsizetype plus = item.indexOf(u'+'), equals = item.indexOf(u'=');
        out.append({item.left(plus).toInt(), item.mid(plus + 1, equals - plus - 1).toInt(),
                    item.mid(equals + 1)});
    }
    return out;
}

QStringList written(const QList<ByteEdit>& edits)
{
    QStringList out;
    for (const ByteEdit& e : edits)
        out << QStringLiteral("%1+%2=%3").arg(e.start).arg(e.length).arg(QString::fromUtf8(e.text));
    return out;
}

} // namespace

class TestTextEdits : public QObject {
    Q_OBJECT
private slots:
    // Columns: the editor's text (a lone CR is a display break when `rows`), the edits of
    // the file's text, the edits of the editor's text.
    void viewEdits_data()
    {
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ASCII") << QByteArray("ab cd ab\n") << false
                               << QStringList{"0+2=x", "6+2=yz"} << QStringList{"0+2=x", "6+2=yz"};
        QTest::newRow("characters of two, three and four bytes")
            << QByteArray("é検索😀x😀\n") << false << QStringList{"1+2=探す", "5+1=", "6+2=y"}
            << QStringList{"2+6=探す", "12+1=", "13+4=y"};
        QTest::newRow("a break inside the stretch goes with it")
            << QByteArray("abcd\refgh\n") << true << QStringList{"2+4=X"} << QStringList{"2+5=X"};
        QTest::newRow("a stretch starts after the break at its start, ends before one at its end")
            << QByteArray("abcd\refgh\rij\n") << true << QStringList{"0+4=A", "4+4=B"}
            << QStringList{"0+4=A", "5+4=B"};
        QTest::newRow("an empty stretch at a break: after it")
            << QByteArray("abcd\refgh\n") << true << QStringList{"4+0=-"} << QStringList{"5+0=-"};
        QTest::newRow("CR LF is no display break")
            << QByteArray("ab\r\ncd\ref\r\n") << true << QStringList{"1+1=B", "6+1=E"}
            << QStringList{"1+1=B", "7+1=E"};
        QTest::newRow("many stretches between two breaks")
            << QByteArray("a a a a\rb b\n") << true
            << QStringList{"0+1=x", "2+1=x", "4+1=x", "6+1=x", "8+1=y"}
            << QStringList{"0+1=x", "2+1=x", "4+1=x", "6+1=x", "9+1=y"};
        QTest::newRow("without rows a lone CR is text")
            << QByteArray("ab\rcd\n") << false << QStringList{"3+1=x"} << QStringList{"3+1=x"};
    }
    void viewEdits()
    {
        QFETCH(QByteArray, view);
        const bool rows = ZUN_DATA(bool, rows);
        const QString text = QString::fromUtf8(rows ? withoutSoftBreaks(view) : view);
        QCOMPARE(written(viewEditsOf(view, rows, text, textEdits(ZUN_DATA(QStringList, edits)))),
                 ZUN_DATA(QStringList, expected));
    }

    // A new text with a line too long for the editor comes in rows when the editor shows
    // rows, whole otherwise.
    void longNewTextsInRows()
    {
        const SoftBreakLimits limits{16, 8};
        const QString longText(40, u'x');
        const QList<TextEdit> edits{{1, 1, longText}, {3, 1, longText}};
        const QString text = QStringLiteral("abcd\n");
        const QList<ByteEdit> rows = viewEditsOf("abcd\n", true, text, edits, limits);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].text, insertSoftBreaks(longText.toUtf8(), limits));
        QVERIFY(rows[0].text.count('\r') > 0);
        QCOMPARE(rows[1].text, rows[0].text);
        const QList<ByteEdit> whole = viewEditsOf("abcd\n", false, text, edits, limits);
        QCOMPARE(whole[0].text, longText.toUtf8());
    }

    // Columns: the kept positions, the edits after joining ("start+length=text"). The text
    // is "0123456789" with edits at 1, 4 and 7.
    void joining_data()
    {
        QTest::addColumn<QList<qsizetype>>("kept");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing kept: one edit") << QList<qsizetype>{} << QStringList{"1+7=a23b56c"};
        QTest::newRow("kept before the first and after the last")
            << QList<qsizetype>{0, 1, 8, 9} << QStringList{"1+7=a23b56c"};
        QTest::newRow("kept at the end of an edit: joined")
            << QList<qsizetype>{2} << QStringList{"1+7=a23b56c"};
        QTest::newRow("kept between two edits")
            << QList<qsizetype>{3} << QStringList{"1+1=a", "4+4=b56c"};
        QTest::newRow("kept at the start of an edit")
            << QList<qsizetype>{7} << QStringList{"1+4=a23b", "7+1=c"};
        QTest::newRow("kept everywhere")
            << QList<qsizetype>{3, 6} << QStringList{"1+1=a", "4+1=b", "7+1=c"};
    }
    void joining()
    {
        const QList<ByteEdit> edits{{1, 1, "a"}, {4, 1, "b"}, {7, 1, "c"}};
        QCOMPARE(written(joinedEdits("0123456789", edits, ZUN_DATA(QList<qsizetype>, kept))),
                 ZUN_DATA(QStringList, expected));
        // The edits themselves are left as they were.
        QCOMPARE(edits[0].text, QByteArray("a"));
    }
};

ZUN_TEST(TestTextEdits)
#include "tst_textedits.moc"
