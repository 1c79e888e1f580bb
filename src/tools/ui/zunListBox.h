#pragma once
// Read-only list of output lines (search results, clipboard and command histories), used
// with the keyboard: Enter or a double click acts on the caret line, Esc goes back to the
// document, Ctrl+Tab to the other list.
#include <QPlainTextEdit>
#include <QPoint>
#include <QStringList>

class TZunListBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TZunListBox(QWidget* parent = nullptr);

    // The latest block of results (set by the search in files); -1 while there is none.
    int ResultFirstLine = -1;
    int ResultLastLine = -1;
    // Characters a result of the latest block covers (the plain search text's length);
    // 0 for regular expressions and replacements, whose lines carry no length.
    int ResultMatchLength = 0;
    // Where the popup opens: the click point, or the list's corner for the menu key.
    QPoint PopupPos;

    QStringList lines() const;
    void setLines(const QStringList& lines);
    // Appends lines below the last one; the view follows when it showed the end.
    void addLines(const QStringList& lines);
    // The same for lines that each end with '\n', in pieces of whole lines.
    void addLinePieces(const QStringList& pieces);
    // Line `line` (0-based) reads `text` from now on; the caret and the view stay.
    void setLineText(int line, const QString& text);
    int lineCount() const;
    // 0-based index of the caret line, and its text.
    int caretLine() const;
    QString caretLineText() const;
    void setCaretLine(int line);

signals:
    void lineActivated();
    void escapePressed();
    void switchRequested();
    void popupRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};
