#pragma once
// The highlighter's scanner: one line of UTF-8 bytes at a time, as the editor stores them.
// No widget code: the editor's lexer adapter turns tokens into style runs and keeps the
// range state of each line in the editor's per-line state.
#include <QByteArrayView>
#include <QFlags>
#include <QLatin1String>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace Zun {

namespace Internal {
class WordTable;
}

// Bit values match the stored comment-style sets.
enum class CommentStyle : quint8 {
    Ansi = 0x01, // (* *)
    Pas = 0x02,  // { }
    C = 0x04,    // /* */, and "#" lines are preprocessor lines
    Asm = 0x08,  // ";" to the end of the line
    Bas = 0x10,  // ";" to the end of the line
    VB = 0x20,   // apostrophe to the end of the line
    Sql = 0x40,  // "#" to the end of the line
    Html = 0x80, // <!-- -->
};
Q_DECLARE_FLAGS(CommentStyles, CommentStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(CommentStyles)

enum class StringDelim : quint8 { SingleQuote, DoubleQuote };

// Kept by the editor per line between scans: the values must never change.
enum class RangeState : quint8 {
    None = 0,
    AnsiComment = 1,  // inside (* *)
    PasComment = 2,   // inside { }
    CComment = 3,     // inside /* */
    HtmlComment = 4,  // inside <!-- -->
    Preprocessor = 5, // previous preprocessor line ended with a backslash
};

enum class TokenKind : quint8 {
    Comment,
    Identifier,
    Key,
    Number,
    Preprocessor,
    Space,
    String,
    Symbol,
    Other,
    Constant,
    Object,
    Null, // from a NUL byte to the end of the line: the line ends there for the scanner
};

// Also the editor's style numbers: the values must never change.
enum class Attribute : quint8 {
    Comment = 0,
    Identifier = 1,
    ReservedWord = 2,
    Constant = 3,
    Object = 4,
    Number = 5,
    Space = 6,
    String = 7,
    Symbol = 8,
    Preprocessor = 9,
};
inline constexpr int AttributeCount = 10;

constexpr Attribute attributeOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Comment:
        return Attribute::Comment;
    case TokenKind::Identifier:
        return Attribute::Identifier;
    case TokenKind::Key:
        return Attribute::ReservedWord;
    case TokenKind::Number:
        return Attribute::Number;
    case TokenKind::Preprocessor:
        return Attribute::Preprocessor;
    case TokenKind::Space:
        return Attribute::Space;
    case TokenKind::String:
        return Attribute::String;
    case TokenKind::Symbol:
        return Attribute::Symbol;
    case TokenKind::Other:
        return Attribute::Symbol;
    case TokenKind::Constant:
        return Attribute::Constant;
    case TokenKind::Object:
        return Attribute::Object;
    case TokenKind::Null:
        // The null token has no attribute: it is drawn in the editor's own text colours,
        // which are the identifier's.
        return Attribute::Identifier;
    }
    return Attribute::Symbol;
}

// The stored attribute name ("Comment", "Reserved word", "jan_constant", ...); other code
// compares it, without regard to case, to ask what a position is.
QLatin1String attributeName(Attribute attribute);

// Reserved words, the word at the caret and user keywords are drawn bold.
constexpr bool attributeBold(Attribute attribute)
{
    return attribute == Attribute::ReservedWord || attribute == Attribute::Constant ||
           attribute == Attribute::Object;
}

// Byte offsets within the line passed to the scan.
struct Token {
    int start = 0;
    int length = 0;
    TokenKind kind = TokenKind::Space;
};

struct ScannerConfig {
    CommentStyles comments;
    StringDelim stringDelim = StringDelim::SingleQuote;
    QStringList keyWords;  // system keywords
    QStringList constants; // the word highlighted at the caret
    QStringList objects;   // user keywords
};

class Scanner {
public:
    // No comment styles, apostrophe strings, empty word lists.
    Scanner();

    void setComments(CommentStyles styles);
    CommentStyles comments() const { return m_comments; }
    // Tied to the C style: there is no separate switch.
    bool detectPreprocessor() const { return m_comments.testFlag(CommentStyle::C); }
    void setStringDelim(StringDelim delim);
    StringDelim stringDelim() const { return m_delim; }

    // Each list is stored upper case (ASCII letters only), sorted, without duplicates or
    // empty entries, and replaces the previous one.
    void setKeyWords(const QStringList& words);
    void setConstants(const QStringList& words);
    void setObjects(const QStringList& words);
    const QStringList& keyWords() const { return m_keyWords; }
    const QStringList& constants() const { return m_constants; }
    const QStringList& objects() const { return m_objects; }

    void setConfig(const ScannerConfig& config);
    ScannerConfig config() const;

    // Scans one line, with or without its line break (CR, LF or CR LF at the end only),
    // starting in `start`. The tokens replace the content of `tokens` (its capacity is
    // reused) and cover the line without gaps; returns the range state at the end of the
    // line. A NUL byte ends the line: what follows it, line break included, is one null
    // token, and the state is the one reached before it (a comment open there stays open). Changes
    // nothing: threads may scan with one scanner at once while nobody sets it.
    RangeState scanLine(QByteArrayView line, RangeState start, std::vector<Token>& tokens) const;

private:
    friend class LineCursor;
    void rebuildDispatch();
    void rebuildWords();

    std::array<quint8, 256> m_dispatch{};
    CommentStyles m_comments;
    StringDelim m_delim = StringDelim::SingleQuote;
    QStringList m_keyWords;
    QStringList m_constants;
    QStringList m_objects;
    // Shared between copies and never changed after it is built; null while all lists are empty.
    std::shared_ptr<const Internal::WordTable> m_words;
};

// Token by token over one line, for callers that stop early. The scanner and the line bytes
// must outlive the cursor.
class LineCursor {
public:
    LineCursor(const Scanner& scanner, QByteArrayView line, RangeState start);
    // False at the end of the line.
    bool next(Token& token);
    // After the last token: the state the next line starts in.
    RangeState rangeState() const { return m_state; }

private:
    friend class Scanner;
    Token step();

    const Scanner& m_scanner;
    const unsigned char* m_data;
    int m_length;
    int m_contentEnd; // the line break or the first NUL, if any, starts here
    int m_pos = 0;
    RangeState m_state;
};

} // namespace Zun
