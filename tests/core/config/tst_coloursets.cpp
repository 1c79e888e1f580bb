/*
 * Tests how a colour set number selects an array of colours indexed by ColourKey, and how a stored
 * colour value is turned into 0xRRGGBB. -1 is Default and small numbers name built-in sets, while
 * 7 and up pick the own sets of the groups passed in, in order. A number with no set falls back to
 * Default.
 */
#include "config/core/coloursets.h"

#include "zuntest.h"

using namespace Zun;

namespace {

// Two groups whose own sets are told apart by their first colour.
QList<ExtGroup> twoGroups()
{
    // Filling every colour with one value lets any key tell which group's set was chosen.
    ExtGroup a;
    a.colours.fill(111);
    ExtGroup b;
    b.colours.fill(222);
    return {a, b};
}

} // namespace

class TestColourSets : public QObject {
    Q_OBJECT
private slots:
    void select_data();
    void select();
    void rgb_data();
    void rgb();
};

void TestColourSets::select_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    const int text = int(ColourKey::EditTextGen);
    const int back = int(ColourKey::EditBackgrnd);
    QTest::newRow("Default set") << -1 << back << 16777215;
    QTest::newRow("Light background") << 0 << back << 14548991;
    QTest::newRow("Black keeps the system colour of its strings")
        << 1 << int(ColourKey::EditValStr) << -2147483645;
    QTest::newRow("Gray: white text") << 3 << text << 16777215;
    QTest::newRow("Gray: dark background") << 3 << back << 4473924;
    QTest::newRow("Leaf output text differs from its editor text")
        << 6 << int(ColourKey::OutTextGen) << 16777215;
    QTest::newRow("Leaf marker, the last key") << 6 << int(ColourKey::Marker) << 8454143;
    // Set 7 is the first group's own set and 8 the second's; 9 and 10 have no group in a list of
    // two.
    QTest::newRow("first own set") << 7 << text << 111;
    QTest::newRow("last own set") << 8 << text << 222;
    QTest::newRow("own set of a group not loaded falls back to Default") << 9 << back << 16777215;
    QTest::newRow("missing default= (10) without enough groups falls back")
        << 10 << back << 16777215;
    QTest::newRow("below -1 falls back to Default") << -2 << back << 16777215;
}

void TestColourSets::select()
{
    QFETCH(int, number);
    QFETCH(int, key);
    QFETCH(int, expected);
    QCOMPARE(selectColourSet(number, twoGroups())[key], expected);
}

void TestColourSets::rgb_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<uint>("rgb");
    // Stored values keep red in the low byte, so 255 becomes 0xFF0000. Negative values with the
    // top bit set name system colours, and other negative values give black.
    QTest::newRow("red is the low byte") << 255 << 0xFF0000u;
    QTest::newRow("blue is the high byte") << 16711680 << 0x0000FFu;
    QTest::newRow("65535 is yellow") << 65535 << 0xFFFF00u;
    QTest::newRow("inactive caption system colour") << -2147483645 << 0xBFCDDBu;
    QTest::newRow("window system colour") << int(0x80000005u) << 0xFFFFFFu;
    QTest::newRow("unknown negative value is black") << -1 << 0u;
}

void TestColourSets::rgb()
{
    QFETCH(int, value);
    QFETCH(uint, rgb);
    QCOMPARE(colourRgb(value), rgb);
}

ZUN_TEST(TestColourSets)
#include "tst_coloursets.moc"
