#pragma once
// The highlighter of a text editor: the core scanner behind QScintilla's container-lexer
// interface. One instance per editor; the two editors of a divided page share one document
// (and so its style bytes and line states) but each keeps its own instance.
#include "editor/core/highlightgroup.h"
#include "editor/core/scanner.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>
#include <QTimer>
#include <array>
#include <vector>

class TSynZunSyn : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TSynZunSyn(QObject* parent = nullptr);

    const char* language() const override; // "General"
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void setEditor(QsciScintilla* editor) override;
    // Styles whole lines from the line holding `start` until `end` is covered, or less: once
    // a line after the edited text ends in the state it ended in before, the styles that
    // follow are still right and styling jumps to the end of what was styled before.
    // A request that reaches far beyond what was styled (a jump into a large file) styles only
    // the lines before `end` now, starting from a guessed state, and the rest in the
    // background, a run at a time, until the guess is confirmed or corrected.
    void styleText(int start, int end) override;

    const Zun::Scanner& scanner() const { return m_scanner; }
    Zun::ScannerConfig config() const { return m_scanner.config(); }
    // Each setter restyles what is shown; nothing beyond it is styled until it is shown.
    void setConfig(const Zun::ScannerConfig& config);
    void setConstants(const QStringList& words);
    // Group and language for a file name; the word at the caret stays.
    Zun::HighlightChoice applyChoice(const QList<Zun::HighlightGroup>& groups,
                                     const QString& fileName);

    // Foreground per attribute (style number), one background for all but the word at the caret.
    void setColours(const std::array<QColor, Zun::AttributeCount>& foreground,
                    const QColor& background, const QColor& constantForeground,
                    const QColor& constantBackground);
    // Bold for reserved words, user keywords and the word at the caret; never italic.
    void setBaseFont(const QFont& font);

    QString DefaultFilter; // the pattern string of the chosen group

private:
    void styleLines(int start, int end);
    void styleGapRun();
    void trackModification(int position, int type, int length);
    void restyleShown();

    Zun::Scanner m_scanner;
    std::array<QColor, Zun::AttributeCount> m_fore{};
    std::array<QColor, Zun::AttributeCount> m_back{};
    QFont m_font;
    std::vector<Zun::Token> m_tokens;
    std::vector<char> m_styles;
    // Styles and line states before m_validEnd were right when they were made; the text in
    // [m_dirtyEnd, m_validEnd) has not changed since. Both are document positions kept in
    // step with every insertion and deletion.
    int m_validEnd = 0;
    int m_dirtyEnd = 0;
    // Lines skipped by a far request: [m_gapStart, m_gapEnd) still waits for its styles
    // (-1: none); the lines from m_gapEnd on were styled from m_gapGuess.
    int m_gapStart = -1;
    int m_gapEnd = -1;
    int m_gapGuess = 0;
    bool m_gapChecked = false;
    QTimer* m_gapTimer = nullptr;
};
