// Case, width and kana conversions of the Edit menu.
#include "editor/core/textconvert.h"
#include "zuntest.h"

using namespace Zun;

namespace {
enum Conversion { Lower, Upper, Full, Half, Katakana, Hiragana };
QString convert(int how, const QString& text)
{
    switch (how) {
    case Lower: return toLowerAscii(text);
    case Upper: return toUpperLatinCyrillic(text);
    case Full: return toFullWidth(text);
    case Half: return toHalfWidth(text);
    case Katakana: return toKatakana(text);
    default: return toHiragana(text);
    }
}
const QString kKatakanaOfTheTable = QStringLiteral(
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポァィゥェォッ");
} // namespace

class TestTextConvert : public QObject {
    Q_OBJECT
private slots:
    void conversions_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower: ASCII only") << int(Lower) << "ABC Äxyz Ж" << "abc Äxyz Ж";
        QTest::newRow("upper: ASCII and Cyrillic, order and spaces kept")
            << int(Upper) << "abc абв ёђя" << "ABC АБВ ЁЂЯ";
        QTest::newRow("upper: Latin-1, ÷ stays, ÿ becomes Ÿ") << int(Upper) << "àöø÷þÿ" << "ÀÖØ÷ÞŸ";
        QTest::newRow("half: full-width letters") << int(Half) << "ＡＢC" << "ABC";
        QTest::newRow("full: ASCII letters and digits") << int(Full) << "ab09" << "ａｂ０９";
        QTest::newRow("half: voiced katakana is two characters") << int(Half) << "ガ" << "ｶﾞ";
        QTest::newRow("full: a letter and its mark are one letter") << int(Full) << "ｶﾞﾊﾟｿｺﾝ"
                                                                    << "ガパソコン";
        QTest::newRow("full: a lone mark stays") << int(Full) << "ﾞｱﾟ" << "ﾞアﾟ";
        QTest::newRow("full: a pair outside the table") << int(Full) << "ｳﾞ" << "ウﾞ";
        QTest::newRow("half: both commas") << int(Half) << "、，" << ",,";
        QTest::newRow("full: the first pair wins") << int(Full) << ",./\"`-\\ " << "、。・゛´ー＼　";
        QTest::newRow("half: prolonged sound mark") << int(Half) << "ー" << "-";
        QTest::newRow("half: mixed text") << int(Half) << "漢字　ＡＢ１２「カナ」、ヴ\t\n"
                                          << "漢字 AB12「ｶﾅ」,ヴ\t\n";
        QTest::newRow("full: mixed text") << int(Full) << "x=1 (ｶﾅ)\r\n漢" << "ｘ＝１　（カナ）\r\n漢";
        QTest::newRow("katakana") << int(Katakana) << "あいう" << "アイウ";
        QTest::newRow("katakana after an ASCII letter") << int(Katakana) << "aあé漢が" << "aアé漢ガ";
        QTest::newRow("katakana: kana outside the table") << int(Katakana) << "ゃゐゔー" << "ゃゐゔー";
        QTest::newRow("hiragana") << int(Hiragana) << "xカタカナッ" << "xかたかなっ";
        QTest::newRow("empty") << int(Full) << "" << "";
    }
    void conversions()
    {
        QFETCH(int, how);
        QFETCH(QString, text);
        QCOMPARE(convert(how, text), ZUN_DATA(QString, expected));
    }

    // Every letter of the two kana tables comes back where it started.
    void tablesRoundTrip()
    {
        QCOMPARE(kKatakanaOfTheTable.size(), 77);
        for (const QChar k : kKatakanaOfTheTable) {
            const QString s(k);
            QCOMPARE(toFullWidth(toHalfWidth(s)), s);
            QVERIFY2(toHalfWidth(s) != s, qPrintable(s));
            QCOMPARE(toKatakana(toHiragana(s)), s);
            QVERIFY2(toHiragana(s) != s, qPrintable(s));
        }
        QCOMPARE(toHalfWidth(toFullWidth(QStringLiteral("ｱｲｳｴｵｶﾞｷﾞﾊﾟﾎﾟｦﾝｧｯｰ"))),
                 QStringLiteral("ｱｲｳｴｵｶﾞｷﾞﾊﾟﾎﾟｦﾝｧｯ-"));
    }
};

ZUN_TEST(TestTextConvert)
#include "tst_textconvert.moc"
