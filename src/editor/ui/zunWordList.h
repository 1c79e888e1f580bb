#pragma once
// The completion list of one editor: opened at the caret, narrowed while the user types,
// inserting the chosen word. Words come from the lines the editor shows, read on the
// user-interface thread (no thread ever touches the editor).
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QStringList>

class TZunEdit;

class TZunWordList : public QListWidget {
    Q_OBJECT
public:
    explicit TZunWordList(TZunEdit* edit);

    // The list of `edit`, made on first use; owned by the editor.
    static TZunWordList* of(TZunEdit* edit);

    QStringList CollectedWords;
    // Inserted from the list, newest last: they come first the next time.
    QStringList UsedWords;
    // Line and column (characters) where the word being completed starts.
    int WordStartLine = 0;
    int WordStartColumn = 0;

    // Ctrl+Space: collects the shown lines, takes the word before the caret as the prefix
    // and shows the list at the caret.
    void popOn();
    void refill(const QString& prefix);
    void insertSelected();
    void hideList();
    // Words a collection found, added behind those already collected.
    void addCollected(const QStringList& words);
    bool isShown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void collectVisibleLines();
    void refreshFromCaret();
    void place();

    QPointer<TZunEdit> m_edit;
    QSet<QString> m_seen; // what CollectedWords holds
    bool m_shown = false;
};
