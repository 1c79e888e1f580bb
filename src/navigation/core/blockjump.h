#pragma once
// Jumps between the partners of a block: begin/end counting for Pascal, end-keyword
// counting for Visual Basic, tag counting for HTML and XML. Pure functions over the lines
// of a document; the editor answers whether a position is drawn as comment or string.
//
// Every column here is a QString index into the line (UTF-16 units), never a byte offset:
// the editor converts once, where it reads the lines and where it selects the result.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace Zun {

// Whether character `column` (0-based) of line `line` (0-based) is drawn as a comment or
// a string. An empty function means nothing is.
using CommentOrStringAt = std::function<bool(int line, int column)>;

// A line as the searches see it: its line break dropped. Lines are passed in any case;
// the tests lower them themselves.
struct BlockLines {
    const QStringList& lines;
    CommentOrStringAt commentOrString;
};

// The lines of a text without their breaks (CR LF, LF or CR), as the editor counts them:
// a text ending in a break has an empty last line.
QStringList splitLines(QStringView text);

enum class KeywordTest {
    Word,      // ends the line or is followed by TAB, space, "." or ";"; preceded by TAB or space
    Construct, // followed by NUL, TAB, space, "(", ".", "/", ";", "=", "{"; preceded by TAB, space,
               // "=", "}"
};

// Column (0-based) of the counting occurrence of `keyword` (lower case) in line `row`, or
// -1. The occurrence is looked for at the start of the line, else after the first blank in
// front of it; one in a comment or string does not count.
int keywordColumn(const BlockLines& src, int row, QStringView keyword, KeywordTest test);

// Where a jump lands: the caret goes to column 1 of `row` and `target` is searched from
// there forward as a whole word, without regard to case.
struct BlockTarget {
    int row = 0;
    QString target;
};

// What the editor selects afterwards; columns are QString indexes into the line.
struct BlockSelection {
    int line = 0;
    int column = 0;
    int length = 0;
};

// Begin/end rules: `word` is the word at the caret (or the selection); nullopt when the
// caret line and the word start no search.
std::optional<BlockTarget> pascalBlockJump(const BlockLines& src, int caretRow, QStringView word);

// End-keyword rules; nullopt when the caret line holds neither an opener nor a closer, or
// when the caret (`caretColumn`) stands in a comment or string.
std::optional<BlockTarget> vbBlockJump(const BlockLines& src, int caretRow, int caretColumn);

// The whole-word search that ends a keyword jump: the first occurrence of `target` at or
// after column 0 of `row`, going down. An empty target, or none found: nullopt.
std::optional<BlockSelection> findBlockTarget(const QStringList& lines, int row,
                                              QStringView target);

// Both steps for a keyword jump: where the caret goes and what is selected. When the target
// is not found, the selection is empty at column 0 of the row the search ended on.
struct BlockJumpResult {
    BlockSelection selection;
};
std::optional<BlockJumpResult> keywordBlockJump(const BlockLines& src, int languageCode,
                                                int caretRow, int caretColumn, QStringView word);

// Tags: `wordStart` is the column of the tag name `name` (the extended word at the caret)
// on the caret line. nullopt when the name is empty, when it follows neither "<" nor "</",
// or when the caret line lacks the tag. `found` is false when no partner balanced: the
// caller then selects the length of the name from the caret.
struct TagJumpResult {
    bool found = false;
    BlockSelection selection;
};
std::optional<TagJumpResult> tagBlockJump(const QStringList& lines, int caretRow, int wordStart,
                                          QStringView name);

} // namespace Zun
