// Case, width and kana conversions of the Edit menu.
#include "editor/core/textconvert.h"
#include "zuntest.h"

using namespace Zun;

namespace {
enum Conversion { Lower, Upper, Full, Half, Katakana, Hiragana };
// Dispatches on the Conversion value carried as an int in the test data; any value other than the
// first five falls to toHiragana.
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
// Every full-width katakana with a half-width form: one character or a letter and its mark.
const QString kKatakanaWithHalfWidth = QStringLiteral(
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴヷヺァィゥェォッャュョ");
} // namespace

class TestTextConvert : public QObject {
    Q_OBJECT
private slots:
    // Conversion is passed as int, a type a QTest column accepts without registering the enum.
    void conversions_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only ASCII letters are lowered: Ä and Ж stay upper case.
        QTest::newRow("lower: ASCII only") << int(Lower) << "ABC Äxyz Ж" << "abc Äxyz Ж";
        QTest::newRow("upper: ASCII and Cyrillic, order and spaces kept")
            << int(Upper) << "abc абв ёђя" << "ABC АБВ ЁЂЯ";
        // ÷ lies among the Latin-1 lower-case letters but has no case; the upper case of ÿ, Ÿ,
        // lies outside Latin-1.
        QTest::newRow("upper: Latin-1, ÷ stays, ÿ becomes Ÿ") << int(Upper) << "àöø÷þÿ" << "ÀÖØ÷ÞŸ";
        QTest::newRow("half: full-width letters") << int(Half) << "ＡＢC" << "ABC";
        QTest::newRow("full: ASCII letters and digits") << int(Full) << "ab09" << "ａｂ０９";
        // A voiced katakana has no single half-width character, so it becomes the letter followed
        // by the half-width voiced mark.
        QTest::newRow("half: voiced katakana is two characters") << int(Half) << "ガ" << "ｶﾞ";
        QTest::newRow("full: a letter and its mark are one letter") << int(Full) << "ｶﾞﾊﾟｿｺﾝ"
                                                                    << "ガパソコン";
        // A mark with no letter before it is left as it stands.
        QTest::newRow("full: a lone mark stays") << int(Full) << "ﾞｱﾟ" << "ﾞアﾟ";
        QTest::newRow("full: ｳﾞ, ﾜﾞ and ｦﾞ are letters") << int(Full) << "ｳﾞﾜﾞｦﾞ" << "ヴヷヺ";
        // イ and ン have no voiced or semi-voiced form, so each letter converts alone and its mark
        // stays half width.
        QTest::newRow("full: a pair with no letter") << int(Full) << "ｲﾞﾝﾟ" << "イﾞンﾟ";
        QTest::newRow("full: small ya yu yo") << int(Full) << "ｷｬｯｼｭｼｮ" << "キャッシュショ";
        QTest::newRow("full: half-width punctuation") << int(Full) << "｢ｱ｣､･｡" << "「ア」、・。";
        QTest::newRow("half: small ya yu yo and voiced u") << int(Half) << "キャッシュショヴヷヺ"
                                                           << "ｷｬｯｼｭｼｮｳﾞﾜﾞｦﾞ";
        QTest::newRow("half: katakana without a half-width form") << int(Half) << "ヵヶヮヰヱヸ"
                                                                  << "ヵヶヮヰヱヸ";
        QTest::newRow("half: both commas") << int(Half) << "、，" << ",,";
        // Several full-width characters share a half-width one; 、 and ， both give a comma in the
        // row above. Going back to full width takes the first pair, so the comma becomes 、, not ，.
        QTest::newRow("full: the first pair wins") << int(Full) << ",./\"`-\\ " << "、。・゛´ー＼　";
        QTest::newRow("half: prolonged sound mark") << int(Half) << "ー" << "-";
        QTest::newRow("half: mixed text") << int(Half) << "漢字　ＡＢ１２「カナ」、ヴ\t\n"
                                          << "漢字 AB12「ｶﾅ」,ｳﾞ\t\n";
        // Line breaks and characters with no width pair, such as 漢, pass through unchanged.
        QTest::newRow("full: mixed text") << int(Full) << "x=1 (ｶﾅ)\r\n漢" << "ｘ＝１　（カナ）\r\n漢";
        QTest::newRow("katakana") << int(Katakana) << "あいう" << "アイウ";
        QTest::newRow("katakana after an ASCII letter") << int(Katakana) << "aあé漢が" << "aアé漢ガ";
        QTest::newRow("katakana: small, voiced and iteration kana") << int(Katakana)
            << "きゃきゅきょゎゐゑゔゕゖゝゞー" << "キャキュキョヮヰヱヴヵヶヽヾー";
        QTest::newRow("hiragana: small, voiced and iteration kana") << int(Hiragana)
            << "キャキュキョヮヰヱヴヵヶヽヾー" << "きゃきゅきょゎゐゑゔゕゖゝゞー";
        // ヷヸヹヺ and the small ㇰ have no hiragana counterpart and stay as they are.
        QTest::newRow("hiragana: katakana without a hiragana") << int(Hiragana) << "ヷヸヹヺㇰ・"
                                                               << "ヷヸヹヺㇰ・";
        QTest::newRow("hiragana") << int(Hiragana) << "xカタカナッ" << "xかたかなっ";
        QTest::newRow("empty") << int(Full) << "" << "";
    }
    void conversions()
    {
        QFETCH(int, how);
        QFETCH(QString, text);
        QCOMPARE(convert(how, text), ZUN_DATA(QString, expected));
    }

    // Every hiragana of the Unicode block has its katakana partner and back: no kana is
    // left behind by a conversion.
    void everyHiraganaHasItsKatakana()
    {
        QString hiragana;
        // 0x3041 to 0x3096 is the run of hiragana letters; the iteration marks ゝゞ lie outside it
        // and are added separately.
        for (char16_t c = 0x3041; c <= 0x3096; ++c)
            hiragana += QChar(c);
        hiragana += QStringLiteral("ゝゞ");
        QString katakana;
        for (const QChar c : hiragana)
            katakana += QChar(c.unicode() + 0x60);
        QCOMPARE(toKatakana(hiragana), katakana);
        QCOMPARE(toHiragana(katakana), hiragana);
    }

    // Every letter of the half-width block becomes full width, and every katakana with a
    // half-width form comes back where it started.
    void halfWidthKatakanaRoundTrip()
    {
        // 0xFF66 to 0xFF9D runs from ｦ to ﾝ. Each must become one character below 0xFF00, so
        // nothing stays in the half- and full-width forms block.
        for (char16_t c = 0xFF66; c <= 0xFF9D; ++c) {
            const QString full = toFullWidth(QString(QChar(c)));
            QVERIFY2(full.size() == 1 && full[0].unicode() < 0xFF00, qPrintable(QString(QChar(c))));
        }
        for (const QChar k : kKatakanaWithHalfWidth) {
            const QString s(k);
            // Each listed katakana must change when made half width and come back unchanged.
            QCOMPARE(toFullWidth(toHalfWidth(s)), s);
            QVERIFY2(toHalfWidth(s) != s, qPrintable(s));
        }
        // The half-width prolonged mark ｰ does not come back: full width turns it into ー, and as
        // the prolonged sound mark row shows, ー goes to a hyphen-minus.
        QCOMPARE(toHalfWidth(toFullWidth(QStringLiteral("ｱｲｳｴｵｶﾞｷﾞﾊﾟﾎﾟｦﾝｧｯｬｰ"))),
                 QStringLiteral("ｱｲｳｴｵｶﾞｷﾞﾊﾟﾎﾟｦﾝｧｯｬ-"));
    }
};

ZUN_TEST(TestTextConvert)
#include "tst_textconvert.moc"
