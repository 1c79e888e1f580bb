#pragma once
// The text editor of a text page.
#include <Qsci/qsciscintilla.h>

#include <atomic>

class TZunEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit TZunEdit(QWidget* parent = nullptr);

    QString FileName;
    QString EncodingName = QStringLiteral("utf8");
    QString LineEndingName = QStringLiteral("CRLF");
    QString ReadOnlyText;
    bool IsSaved = true;
    qint64 FileStamp = 0;
    // Off while a background job (word collection, a find-in-files run) holds the
    // editor; closing its page or the program is refused meanwhile.
    std::atomic_bool ThreadIdle{true};
    // Top line and caret kept while the page hands control elsewhere.
    int SavedTopLine = 0;
    int SavedCaretLine = 0;
    int SavedCaretIndex = 0;

    // 1-based caret column and line, and 1-based first visible line.
    int caretColumn() const;
    int caretLine() const;
    int topLine() const;
    void setCaretAndTop(int line, int column, int top);
};
