#pragma once
// Text forms of tokens and range states shared by the scanner tests.
#include "editor/core/scanner.h"

#include <QByteArray>
#include <QString>

namespace ZunTest {

inline const char* kindName(Zun::TokenKind kind)
{
    using K = Zun::TokenKind;
    switch (kind) {
    case K::Comment:
        return "cmt";
    case K::Identifier:
        return "id";
    case K::Key:
        return "key";
    case K::Number:
        return "num";
    case K::Preprocessor:
        return "pre";
    case K::Space:
        return "sp";
    case K::String:
        return "str";
    case K::Symbol:
        return "sym";
    case K::Other:
        return "oth";
    case K::Constant:
        return "con";
    case K::Object:
        return "obj";
    case K::Null:
        return "nul";
    }
    return "?";
}

inline const char* stateName(Zun::RangeState state)
{
    using R = Zun::RangeState;
    switch (state) {
    case R::None:
        return "none";
    case R::AnsiComment:
        return "ansi";
    case R::PasComment:
        return "pas";
    case R::CComment:
        return "c";
    case R::HtmlComment:
        return "html";
    case R::Preprocessor:
        return "pre";
    }
    return "?";
}

// Control bytes written as \t, \r, \n or \xNN, and the backslash doubled, so the dumps stay
// one line per token and a written "\n" is told from a line break.
inline QByteArray escaped(QByteArrayView bytes)
{
    QByteArray out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 32 || c == 127)
            out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0');
        else
            out += ch;
    }
    return out;
}

} // namespace ZunTest
