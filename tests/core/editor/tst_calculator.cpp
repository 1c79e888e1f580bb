// The calculator: expressions and the exact texts they give, the failures reported instead
// of a result, and which "=" of a caret line ends the expression.
#include "editor/core/calculator.h"

#include "zuntest.h"

class TestCalculator : public QObject {
    Q_OBJECT

private slots:
    // Each row here evaluates with ok set; the word Error is an ordinary result text for invalid
    // input or a value that is no number, not a failure with a message.
    void evaluate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");

        // Precedence and association.
        QTest::newRow("product before sum") << "1+2*3"
                                            << "7";
        QTest::newRow("differences associate left") << "10-4-3"
                                                    << "3";
        QTest::newRow("quotients associate left") << "100/10/5"
                                                  << "2";
        // % binds like * and / and all go left to right: 7%4*2 is 3*2 = 6, and 2*7%4 is 14%4 = 6.
        QTest::newRow("remainder before product") << "7%4*2"
                                                  << "6";
        QTest::newRow("product of a remainder") << "2*7%4"
                                                << "6";
        // The remainder keeps the dividend's sign, so -7%2 is -1, not 1.
        QTest::newRow("remainder has the dividend's sign") << "-7%2"
                                                           << "-1";
        // Both operands are truncated to integers first: 7.9%2.5 becomes 7%2 = 1.
        QTest::newRow("remainder truncates its operands") << "7.9%2.5"
                                                          << "1";
        // The smallest 64-bit integer by -1, whose quotient does not fit in 64 bits, still has the
        // remainder 0.
        QTest::newRow("smallest integer remainder by -1") << "(-9223372036854775808)%(-1)"
                                                          << "0";
        // Signs.
        QTest::newRow("leading sign") << "-5+2"
                                      << "-3";
        QTest::newRow("leading plus") << "+5-2"
                                      << "3";
        QTest::newRow("sign after bracket") << "2*(-3)"
                                            << "-6";
        QTest::newRow("plus after bracket") << "(+4)-1"
                                            << "3";
        // A negative zero is written without its sign.
        QTest::newRow("negative zero reads as zero") << "-0"
                                                     << "0";
        // Brackets.
        QTest::newRow("bracket first") << "(1+2)*3"
                                       << "9";
        QTest::newRow("bracket first, more after") << "(1+2)*3+4"
                                                   << "13";
        QTest::newRow("bracket last") << "3*(1+2)"
                                      << "9";
        QTest::newRow("two groups") << "(1+2)*(3+4)"
                                    << "21";
        QTest::newRow("two double brackets") << "((1+2))*((3+4))"
                                             << "21";
        QTest::newRow("whole expression in brackets") << "(1+2)"
                                                      << "3";
        QTest::newRow("operand in many brackets") << "((((5))))"
                                                  << "5";
        QTest::newRow("nested inside") << "2*((1+2)*(3-1))"
                                       << "12";
        // Numbers and their text.
        QTest::newRow("decimals") << "1.5*2"
                                  << "3";
        // Results keep at most fifteen significant digits, so the binary error of 0.1+0.2 rounds
        // to 0.3 and 1/3 shows fifteen threes.
        QTest::newRow("binary fraction") << "0.1+0.2"
                                         << "0.3";
        QTest::newRow("fifteen digits") << "1/3"
                                        << "0.333333333333333";
        QTest::newRow("exponent operand") << "1e3+1"
                                          << "1001";
        // 123456789000000000 has eighteen digits, more than fifteen, so it is written with an
        // exponent.
        QTest::newRow("large result") << "123456789*1000000000"
                                      << "1.23456789e+17";
        // Hexadecimal.
        QTest::newRow("dollar hex") << "$FF+1"
                                    << "0x00000100(256)";
        // With any hexadecimal operand the result is 0x, eight upper-case digits, then the decimal
        // value in brackets: 0x10*2 is 0x00000020(32).
        QTest::newRow("0x hex") << "0x10*2"
                                << "0x00000020(32)";
        QTest::newRow("lower-case hex digits") << "$ff"
                                               << "0x000000FF(255)";
        // The 32 bits are read as signed, so $FFFFFFFF shows -1.
        QTest::newRow("32-bit hex wraps to negative") << "$FFFFFFFF"
                                                      << "0xFFFFFFFF(-1)";
        // One hexadecimal operand is enough: $10+10 is 16+10 = 26, shown as 0x0000001A(26).
        QTest::newRow("hex and decimal mixed") << "$10+10"
                                               << "0x0000001A(26)";
        // What is removed before evaluation.
        QTest::newRow("thousands separator") << "1,000+1"
                                             << "1001";
        // Commas are dropped as thousands separators (1,000+1 is 1001), and blanks and tabs
        // anywhere are dropped too.
        QTest::newRow("blanks and tabs") << " 1 +\t2 "
                                         << "3";
        // The ideographic space U+3000 and the full-width stop U+3002 are dropped like blanks.
        QTest::newRow("ideographic space") << "\u30001+2"
                                           << "3";
        QTest::newRow("full-width punctuation") << "1+2\u3002"
                                                << "3";
        // Only the text before the first line break is evaluated; the *9 below it is ignored.
        QTest::newRow("text ends at a line break") << "1+2\n*9"
                                                   << "3";

        // "Error": invalid text.
        QTest::newRow("two operators") << "2*-3"
                                       << "Error";
        // A sign may only open the expression or follow an opening bracket, so it is invalid after
        // % as after *.
        QTest::newRow("remainder by a sign") << "7%-2"
                                             << "Error";
        QTest::newRow("leading product") << "*5"
                                         << "Error";
        QTest::newRow("leading quotient") << "/5"
                                          << "Error";
        QTest::newRow("leading remainder") << "%5"
                                           << "Error";
        // A leading sign must be followed by a digit: -(1) is invalid while 2*(-3) above is fine.
        QTest::newRow("leading sign without digit") << "-(1)"
                                                    << "Error";
        // A number must start with a digit and hold at most one point.
        QTest::newRow("point first") << ".5"
                                     << "Error";
        QTest::newRow("two points") << "1..2"
                                    << "Error";
        // A $ must be followed directly by hexadecimal digits.
        QTest::newRow("two dollars") << "$$1"
                                     << "Error";
        QTest::newRow("operator after dollar") << "$+1"
                                               << "Error";
        QTest::newRow("letter outside hex") << "1+g"
                                            << "Error";
        // Only a lower-case x starts a hexadecimal number after 0.
        QTest::newRow("upper-case X") << "0X10"
                                      << "Error";
        // Full-width digits such as U+FF11 are not digits, unlike the full-width space and stop,
        // which are dropped.
        QTest::newRow("full-width digit") << "\uFF11+1"
                                          << "Error";
        // "Error": brackets that do not match.
        QTest::newRow("bracket not closed") << "(1+2"
                                            << "Error";
        QTest::newRow("bracket not opened") << "1+2)"
                                            << "Error";
        QTest::newRow("brackets crossed") << ")1+2("
                                          << "Error";
        // Brackets must nest: here three open and three close, yet one closes before its opening
        // one.
        QTest::newRow("outer brackets of two groups") << "(1+2))*((3+4)"
                                                      << "Error";
        // "Error": operands that are neither hexadecimal nor decimal.
        QTest::newRow("dollar inside an operand") << "1$2"
                                                  << "Error";
        // $ and 0x may only start an operand.
        QTest::newRow("0x inside an operand") << "10x5"
                                              << "Error";
        // "Error": no value.
        QTest::newRow("division by zero") << "5/0"
                                          << "Error";
        // Division by zero, 0/0 included, gives Error, not a failure message.
        QTest::newRow("zero by zero") << "0/0"
                                      << "Error";
        QTest::newRow("division by a zero expression") << "5/(2-2)"
                                                       << "Error";
        // 1e308*10 passes the largest double; an infinity inside the expression stays Error even
        // though 1/inf would be finite.
        QTest::newRow("overflow to infinity") << "1e308*10"
                                              << "Error";
        QTest::newRow("overflow inside") << "1/(1e308*10)"
                                         << "Error";
    }
    void evaluate()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        // A fresh calculator per row keeps the rows from affecting each other.
        const Zun::CalcResult r = TZunCalculator().procEvaluate(expression);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.text, expected);
    }

    // Evaluations that stop with a message: nothing is inserted.
    void failure_data()
    {
        // Messages are matched as prefixes: the tail after " : " shows the operand, expression or
        // result at fault, and where the row leaves it empty the tail is not compared.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty operand") << "1+"
                                       << "数値に変換できません : ";
        QTest::newRow("empty expression") << ""
                                          << "数値に変換できません : ";
        QTest::newRow("empty brackets") << "()+1"
                                        << "数値に変換できません : ";
        QTest::newRow("letters") << "abc"
                                 << "数値に変換できません : abc";
        QTest::newRow("lone x") << "x"
                                << "数値に変換できません : x";
        QTest::newRow("dollar alone") << "1+$"
                                      << "数値に変換できません : $";
        QTest::newRow("hex with x inside") << "$1x"
                                           << "数値に変換できません : $1x";
        // 1e400 is past the double range as written and fails to convert, while 1e308*10 reaches
        // infinity by arithmetic and gives Error.
        QTest::newRow("decimal out of range") << "1e400"
                                              << "数値に変換できません : 1e400";
        // A remainder by zero is a failure, unlike division by zero; 0.5 truncates to 0, so 7%0.5
        // fails the same way.
        QTest::newRow("remainder by zero") << "7%0"
                                           << "0 で割った余りは求められません : 7%0";
        QTest::newRow("remainder by a fraction below one") << "7%0.5"
                                                           << "0 で割った余りは求められません : ";
        // Remainder operands must fit in 64-bit integers, and 1e19 is above 9223372036854775807.
        QTest::newRow("remainder of a huge value") << "1e19%2"
                                                   << "64ビット整数の範囲を超えています : 1e19%2";
        QTest::newRow("remainder by a huge value") << "2%(-1e19)"
                                                   << "64ビット整数の範囲を超えています : ";
        // A hexadecimal operand over 32 bits fails at once, while $FFFFFFFF above is accepted and
        // read as -1.
        QTest::newRow("hex over 32 bits") << "$100000000"
                                          << "32ビット整数の範囲を超えています : $100000000";
        // A hexadecimal result must be an integer in signed 32 bits: 255/2 = 127.5 and
        // 2147483647+1 = 2147483648 both fail, and the message shows the decimal value.
        QTest::newRow("hex result not an integer") << "$FF/2"
                                                   << "16進数の整数で表せない結果です : 127.5";
        QTest::newRow("hex result over 32 bits") << "$7FFFFFFF+1"
                                                 << "16進数の整数で表せない結果です : 2147483648";
    }
    void failure()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        const Zun::CalcResult r = TZunCalculator().procEvaluate(expression);
        QVERIFY(!r.ok);
        // A failure gives no text, so nothing is inserted.
        QVERIFY(r.text.isEmpty());
        QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
    }

    // 256 nodes: the root and two per operator, so 127 operators fit and 128 do not.
    void nodeLimit_data()
    {
        QTest::addColumn<int>("operands");
        QTest::addColumn<QString>("expected");
        // 128 ones joined by + make 127 operators, so 1+2*127 = 255 nodes; 129 operands make 257,
        // past the 256.
        QTest::newRow("127 operators") << 128 << "128";
        QTest::newRow("128 operators") << 129 << "Error";
    }
    void nodeLimit()
    {
        QFETCH(int, operands);
        QFETCH(QString, expected);
        const QString expression = QStringList(operands, QStringLiteral("1")).join(u'+');
        QCOMPARE(TZunCalculator().procEvaluate(expression).text, expected);
        // Brackets take no nodes.
        const QString wrapped = QString(300, u'(') + expression + QString(300, u')');
        QCOMPARE(TZunCalculator().procEvaluate(wrapped).text, expected);
    }

    // Columns: the caret line, the caret's column counted from 1, whether an = ends an expression,
    // and the text before that =.
    void expression_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("caretColumn");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expression");
        QTest::newRow("caret after =") << "1+2=" << 5 << true << "1+2";
        QTest::newRow("caret after a blank") << "1+2= " << 6 << true << "1+2";
        // The caret may stand up to three characters past the =: column 8 of "1+2=   " finds it,
        // column 9 of "1+2=    " does not.
        QTest::newRow("three characters after") << "1+2=   " << 8 << true << "1+2";
        QTest::newRow("four characters after") << "1+2=    " << 9 << false << "";
        QTest::newRow("caret before =") << "1+2=" << 4 << true << "1+2";
        // A caret beyond the end of the line still finds the = at the end.
        QTest::newRow("caret past the line end") << "1+2=" << 40 << true << "1+2";
        // The = nearest the caret ends the expression, and an earlier = stays in its text.
        QTest::newRow("the nearest = wins") << "1=2=" << 5 << true << "1=2";
        QTest::newRow("caret at column 1") << "12+3=" << 1 << false << "";
        // An = at column 1 still counts as found, with an empty expression.
        QTest::newRow("caret at column 3, = at column 1") << "=12" << 3 << true << "";
        // A line of two characters gives nothing even with the caret just after its =.
        QTest::newRow("two characters") << "1=" << 3 << false << "";
        QTest::newRow("leading full-width space") << "\u30001+2=" << 6 << true << "\u30001+2";
        // Columns count characters, not UTF-16 units: the emoji takes one column, so column 5 is
        // just before the =.
        QTest::newRow("character above U+FFFF counts once") << "\U0001F600"
                                                               "1+2="
                                                            << 5 << true
                                                            << "\U0001F600"
                                                               "1+2";
    }
    void expression()
    {
        QFETCH(QString, line);
        QFETCH(int, caretColumn);
        const std::optional<QString> e = Zun::calculatorExpression(line, caretColumn);
        QCOMPARE(e.has_value(), ZUN_DATA(bool, found));
        if (e)
            QCOMPARE(*e, ZUN_DATA(QString, expression));
    }

    // The line of a full-width space as the issue gives it, from line to result.
    void fullWidthSpaceLine()
    {
        // The U+3000 takes one column, so 6 is just after the =; the space kept in the expression
        // is dropped by the evaluation.
        const auto e = Zun::calculatorExpression(QStringLiteral("\u30001+2="), 6);
        QVERIFY(e);
        QCOMPARE(TZunCalculator().procEvaluate(*e).text, QStringLiteral("3"));
    }
};

ZUN_TEST(TestCalculator)
#include "tst_calculator.moc"
