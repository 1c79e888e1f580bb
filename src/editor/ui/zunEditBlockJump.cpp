// The jump between block partners (command 2209): the rules live in the navigation core;
// this reads the lines and the highlighter's styles and selects the result.
#include "editor/core/edittransforms.h"
#include "editor/core/scanner.h"
#include "editor/ui/zunEditPage.h"
#include "navigation/core/blockjump.h"

using Sci = QsciScintillaBase;

namespace {

// Scintilla counts UTF-8 bytes; the core counts QString indexes. Every conversion of
// this command goes through here.
long bytePosition(QsciScintilla* edit, const QStringList& lines, int line, int column)
{
    const long start = edit->SendScintilla(Sci::SCI_POSITIONFROMLINE, long(line));
    return start + long(QStringView(lines.at(line)).left(column).toUtf8().size());
}

void selectRange(QsciScintilla* edit, const QStringList& lines, const Zun::BlockSelection& s)
{
    const long start = bytePosition(edit, lines, s.line, s.column);
    const long end = bytePosition(edit, lines, s.line, s.column + s.length);
    edit->SendScintilla(Sci::SCI_SETSEL, start, end);
    edit->SendScintilla(Sci::SCI_SCROLLCARET);
}

} // namespace

bool TZunEdit::jumpBracket()
{
    const int code = Zun::editLanguageCode(FileName());
    switch (code) {
    case 1:
    case 3:
    case 4:
        moveToMatchingBrace();
        return true;
    case 0:
    case 2:
    case 6:
    case 7:
        break;
    default:
        return false;
    }

    const QStringList lines = Zun::splitLines(text());
    // Styles exist only where the highlighter has run: style up to the asked line first.
    const Zun::CommentOrStringAt commentOrString = [this, &lines](int line, int column) {
        const long at = bytePosition(this, lines, line, column);
        const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, long(line));
        if (SendScintilla(SCI_GETENDSTYLED) <= lineEnd)
            SendScintilla(SCI_COLOURISE, 0L, lineEnd);
        const long style = SendScintilla(SCI_GETSTYLEAT, at);
        return style == long(Zun::Attribute::Comment) || style == long(Zun::Attribute::String);
    };

    int caretRow = 0, caretIndex = 0;
    getCursorPosition(&caretRow, &caretIndex);
    // QScintilla's index counts characters; the core counts UTF-16 units.
    const int caretColumn = int(text(caretRow).left(caretIndex).size());
    if (caretRow >= lines.size())
        return false;

    if (code == 6 || code == 7) {
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        if (!selectWordAtCaret(false) || !selectWordAtCaret(true))
            return false;
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        const QString name = selectedText();
        const int wordStart = int(text(lineFrom).left(indexFrom).size());
        const auto result = Zun::tagBlockJump(lines, lineFrom, wordStart, name);
        if (!result)
            return true;
        if (result->found) {
            selectRange(this, lines, result->selection);
        } else {
            // No partner: the caret stays, the name's length selected from it.
            const QString rest = text(caretRow).mid(caretColumn, name.size());
            SendScintilla(SCI_SETSEL, caret, caret + long(rest.toUtf8().size()));
        }
        return true;
    }

    QString word;
    int wordColumn = caretColumn;
    if (code == 0) {
        if (!hasSelectedText())
            selectWordAtCaret(false);
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        if (lineFrom >= 0) {
            word = selectedText();
            caretRow = lineFrom;
            wordColumn = int(text(lineFrom).left(indexFrom).size());
        }
    }
    const auto result = Zun::keywordBlockJump(Zun::BlockLines{lines, commentOrString}, code,
                                              caretRow, wordColumn, word);
    if (result)
        selectRange(this, lines, result->selection);
    return true;
}
