#pragma once
// The column ruler above a text editor, with a marker that follows the caret column. The
// panel belongs to the page; it watches its editor and never outlives it (a child of the
// same page).
#include "config/core/coloursets.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;
class TZunEdit;

class TZunEditRuler : public QLineEdit {
    Q_OBJECT
public:
    explicit TZunEditRuler(QWidget* parent = nullptr);
    // "----:----0" … "----:----9": one hundred columns.
    static QString unitText();
};

class TZunMarker : public QFrame {
    Q_OBJECT
public:
    explicit TZunMarker(QWidget* parent = nullptr);
};

class TZunRulerPanel : public QWidget {
    Q_OBJECT
public:
    TZunRulerPanel(TZunEdit* edit, QWidget* parent);

    // The ruler panel on the page of `edit`, if it has one.
    static TZunRulerPanel* of(const TZunEdit* edit);

    // Ruler and marker take the editor font; the panel is the font's size + 7 tall.
    void setEditFont(const QFont& font);
    void setColours(const Zun::ColourRecord& colours);

    TZunEditRuler* ruler() const { return m_ruler; }
    TZunMarker* marker() const { return m_marker; }
    // The editor whose caret the marker follows (either pane of a divided page).
    void watch(TZunEdit* edit);
    // Pixels left of the text: all margins of the editor.
    int gutterWidth() const;
    // The marker to the caret column, the ruler's left edge to the gutter and its first
    // column to the first column the editor shows.
    void followEditor();

private:
    QPointer<TZunEdit> m_edit;
    QWidget* m_left = nullptr;
    QToolButton* m_button = nullptr;
    TZunEditRuler* m_ruler = nullptr;
    TZunMarker* m_marker = nullptr;
    int m_pointSize = 9;
    int m_lastCaretX = -1;
    int m_lastGutter = -1;
    int m_lastFirstColumn = 0;
};
