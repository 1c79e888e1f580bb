/*
 * Table-driven checks of three helpers: one reads a typed jump number, one decides whether a
 * number is a valid position in data of a given size, and one turns hex digit text into bytes.
 * Each test slot takes its rows from the matching _data slot. A row whose ok is false only checks
 * that nothing came back.
 */
#include "hex/core/hexentry.h"

#include "zuntest.h"

class TestHexEntry : public QObject {
    Q_OBJECT

private slots:
    void jumpNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        // Digits alone read as decimal, so "10" gives 10. One hex letter, an "h" suffix or a "0x"
        // prefix makes the whole number hex: "1F" and "0x1F" give 31, and "10h" gives 16.
        QTest::newRow("decimal") << "31" << true << 31LL;
        QTest::newRow("digits only stay decimal") << "10" << true << 10LL;
        QTest::newRow("hex letter") << "1F" << true << 31LL;
        QTest::newRow("lower-case letter") << "1f" << true << 31LL;
        QTest::newRow("h suffix") << "10h" << true << 16LL;
        QTest::newRow("H suffix with letter") << "1FH" << true << 31LL;
        QTest::newRow("0x prefix") << "0x1F" << true << 31LL;
        QTest::newRow("0x prefix digits only") << "0x10" << true << 16LL;
        QTest::newRow("0x prefix and suffix") << "0x1Fh" << true << 31LL;
        QTest::newRow("surrounding blanks") << " 42 " << true << 42LL;
        QTest::newRow("zero") << "0" << true << 0LL;
        // A minus sign is accepted on a decimal number only; "-1F" at the end of the table is
        // refused.
        QTest::newRow("negative decimal is a number") << "-5" << true << -5LL;
        QTest::newRow("largest") << "7FFFFFFFFFFFFFFF" << true << 9223372036854775807LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("letters not hex") << "xyz" << false << 0LL;
        QTest::newRow("suffix alone") << "h" << false << 0LL;
        QTest::newRow("prefix alone") << "0x" << false << 0LL;
        QTest::newRow("suffix not at the end") << "1h2" << false << 0LL;
        QTest::newRow("two suffixes") << "10hh" << false << 0LL;
        // Both overflow rows hold 2^63, one above the largest qint64, written first in decimal and
        // then in hex with the suffix.
        QTest::newRow("decimal overflow") << "9223372036854775808" << false << 0LL;
        QTest::newRow("hex overflow") << "8000000000000000h" << false << 0LL;
        QTest::newRow("inner blank") << "1 2" << false << 0LL;
        QTest::newRow("sign on hex") << "-1F" << false << 0LL;
    }

    void jumpNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const std::optional<qint64> n = Zun::parseJumpNumber(text);
        QCOMPARE(n.has_value(), ok);
        // value is compared only when a number was expected, because dereferencing an empty
        // optional is undefined.
        if (ok)
            QCOMPARE(*n, value);
    }

    void addressJump_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("first byte") << 0LL << 10LL << true;
        QTest::newRow("last byte") << 9LL << 10LL << true;
        // The valid range is 0 to size inclusive, so the position just past the last byte is
        // accepted; with empty data only 0 is.
        QTest::newRow("end of data") << 10LL << 10LL << true;
        QTest::newRow("one past the end") << 11LL << 10LL << false;
        QTest::newRow("two past the end") << 12LL << 10LL << false;
        QTest::newRow("negative") << -1LL << 10LL << false;
        QTest::newRow("empty data at 0") << 0LL << 0LL << true;
        QTest::newRow("empty data at 1") << 1LL << 0LL << false;
    }

    void addressJump()
    {
        QFETCH(qint64, n);
        QFETCH(qint64, size);
        QFETCH(bool, ok);
        QCOMPARE(Zun::addressJumpTarget(n, size).has_value(), ok);
    }

    void hexDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pairs") << "4142" << true << QByteArray("AB");
        QTest::newRow("lower case") << "ff00" << true << QByteArray("\xff\x00", 2);
        // Spaces and tabs anywhere are dropped before the digits are paired, so the split pair "4
        // 2" still makes 0x42.
        QTest::newRow("blanks dropped") << " 41 4 2\t" << true << QByteArray("AB");
        QTest::newRow("empty") << "" << true << QByteArray();
        // An odd digit count, a non-hex character, a "0x" prefix or full-width digits each fail
        // the whole parse rather than yielding part of the array.
        QTest::newRow("odd count") << "414" << false << QByteArray();
        QTest::newRow("not a digit") << "4G" << false << QByteArray();
        QTest::newRow("0x prefix is not digits") << "0x41" << false << QByteArray();
        QTest::newRow("full-width digits") << "４１" << false << QByteArray();
    }

    void hexDigits()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> b = Zun::parseHexDigits(text);
        QCOMPARE(b.has_value(), ok);
        if (ok) {
            QCOMPARE(*b, bytes);
            // Whatever toHexDigits writes must parse back to the same bytes, the empty array
            // included.
            QCOMPARE(Zun::parseHexDigits(Zun::toHexDigits(*b)), b);
        }
    }
};

ZUN_TEST(TestHexEntry)
#include "tst_hexentry.moc"
