#pragma once
// The calculator of text pages: an arithmetic expression typed on a line and ended by "="
// is evaluated on Enter. The expression is split into a binary tree at the operator of
// lowest precedence and evaluated in double precision.
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace Zun {

// The text a calculator inserts when the expression cannot be evaluated.
inline constexpr const char* CalculatorErrorText = "Error";

struct CalcResult {
    // False when the evaluation stopped at something the user must be told about (an
    // operand that is no number, a remainder by zero, a value outside the integer range of
    // "%" or of a hexadecimal result): `message` says what, and nothing is inserted.
    bool ok = false;
    QString text; // the result as inserted, "Error" included
    QString message;
};

// The expression of a caret line for the calculator: the text before an "=" that stands
// at the caret's column or up to three characters before it. `line` is without its line
// break, `caretColumn` 1-based; both count characters. None when the line has fewer than
// three characters or no such "=".
std::optional<QString> calculatorExpression(QStringView line, int caretColumn);

} // namespace Zun

// One evaluation: make an object, call procEvaluate once.
class TZunCalculator {
public:
    static constexpr int MaxNodes = 256;

    Zun::CalcResult procEvaluate(const QString& expression);

private:
    struct Node {
        QString text;   // operand, or the operator character once split
        QString source; // the text before splitting, for messages
        int left = -1;
        int right = -1;
    };
    enum class Outcome { Value, Error, Failure };
    struct Value {
        Outcome outcome = Outcome::Value;
        double value = 0;
        QString message;
    };
    int newNode(const QString& text);
    bool split(int node);
    Value evaluate(int node);
    Value operand(const QString& text);

    std::array<Node, MaxNodes> Nodes;
    int NodeCount = 0;
    bool HexFlag = false;
};
