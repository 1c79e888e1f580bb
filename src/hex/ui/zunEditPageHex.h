#pragma once
// The byte editor: an address column, sixteen byte columns and the character column
// over a Zun::ByteStore. It draws only the rows in view and reads only their bytes, so
// a file of any size opens at once.

#include "documents/core/document.h"
#include "hex/core/bytestore.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QLabel>
#include <QPoint>

#include <memory>

class TZunEditHex : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int BytesPerRow = 16;

    explicit TZunEditHex(QWidget* parent = nullptr);
    // doc: the page's document. A binary page's view keeps its file name, stamp, saved and
    // read-only state there; a text page's byte view only reads it.
    TZunEditHex(std::shared_ptr<Zun::Document> doc, QWidget* parent);

    Zun::Document& doc() const { return *m_doc; }

    int PageSlot = 1;
    QPoint PopupPoint;
    bool ImeOffPending = false;
    qint64 LastFound = 1;
    // The run state's record of the page: caret address and top row, kept current.
    qint64 SelStart = 0;
    qint64 TopRow = 0;
    // No edits: a read-only file, or the bytes of a text page.
    bool ReadOnlyView = false;

    // Opens the file as the document's: false with the reason in lastError() when it
    // cannot be read, and the document stays as it was.
    bool loadFromFile(const QString& path);
    bool procLoadFile(const QString& path) { return loadFromFile(path); }
    // Show bytes read-only without touching the document: a text page's file as it is on
    // disk, or (procLoadText) its text encoded when there is no file to show.
    bool showFileBytes(const QString& path);
    void procLoadText(const QByteArray& bytes);
    // Writes first; the document counts as saved, under `path`, only when the whole file
    // is in place. Refused when bytes the page still takes from its file are gone.
    Zun::WriteResult procSaveFile(const QString& path);
    void procSelectByte(qint64 address);
    void procPlaceCaret(qint64 address);
    void procSelectAtCaret();
    QString funcSelectionDigits() const;
    QString procShowAddress() const; // the status text of the caret address
    void procCloseIme();
    QString lastError() const { return m_lastError; }

    Zun::ByteStore& store() { return m_store; }
    const Zun::ByteStore& store() const { return m_store; }
    qint64 caretAddress() const { return m_caret; }
    qint64 selectionStart() const { return std::min(m_anchor, m_caret); }
    qint64 selectionEnd() const { return std::max(m_anchor, m_caret); }
    void setSelection(qint64 anchor, qint64 caret);
    bool insertMode() const { return m_insertMode; }
    void setInsertMode(bool on) { m_insertMode = on; }
    void setReadOnly(bool on) { ReadOnlyView = on; }
    // The text and background colour of every part (the hex view of a text page).
    void setColors(const QColor& text, const QColor& background);

    // Bytes edited through the store from outside (the find dialog): repaint and report.
    void afterExternalEdit(qint64 selectFrom, qint64 selectTo);
    void undo();
    void redo();
    void copy() const;
    void paste();
    void cut();
    void selectAll();
    void scrollToCentre(qint64 address);

    // Geometry for the binary page's column header.
    int addressColumnWidth() const;
    int byteColumnX(int column) const; // in viewport coordinates

signals:
    // procOnHEditChanged: the data was edited (or undone back).
    void contentChanged();
    // The caret or selection moved; the status bar shows procShowAddress().
    void caretMoved();
    // Ctrl+Tab and Ctrl+Shift+Tab: the document tabs, not the focus chain.
    void tabSwitchRequested(bool forward);
    // The context-menu key or the right button; PopupPoint holds the place.
    void popupRequested();
    // A read found bytes gone from the file (another program cut it short), and the page
    // shows zeros there (queued: never from a paint).
    void sourceLost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Hit {
        qint64 address = 0;
        int nibble = 0;
        bool chars = false;
    };

    void reset();
    bool openBytes(const QString& path);
    void updateScrollBars();
    void ensureCaretVisible();
    void moveCaret(qint64 address, bool extend, int nibble = 0);
    void typeDigit(int value);
    void typeChar(char c);
    void deleteBytes(bool backward);
    void edited();
    Hit hitTest(const QPoint& p) const;
    int rowsInView() const;
    int charsColumnX() const;

    std::shared_ptr<Zun::Document> m_doc;
    Zun::ByteStore m_store;
    QString m_lastError;
    qint64 m_anchor = 0;
    qint64 m_caret = 0;
    int m_nibble = 0; // 0: high digit of the caret byte, 1: low digit
    bool m_charsColumn = false;
    bool m_insertMode = false;
    bool m_wasModified = false;
    bool m_changeReported = false;
    QColor m_addressText = Qt::black;
    QColor m_addressBack = Qt::white;
    QColor m_back = Qt::white;
    QColor m_digitBack = Qt::white;
    QColor m_digitEven = Qt::black;
    QColor m_digitOdd = Qt::black;
    QColor m_separators = QColor(0xC0, 0xC0, 0xC0);
    int m_charWidth = 8;
    int m_lineHeight = 16;
};

// A column label of the binary page header.
class TZunHexEditRuler : public QLabel {
    Q_OBJECT
public:
    explicit TZunHexEditRuler(QWidget* parent = nullptr);
};

// The 20-pixel header above a binary page: "+0" … "+F" over the byte columns.
QWidget* createHexPageHeader(TZunEditHex* hex, QWidget* parent);

// The 2-pixel bar between a text page's editor and its hex view; dragging it gives the
// hex view the height below the pointer.
class TZunHexViewSplitter : public QWidget {
    Q_OBJECT
public:
    TZunHexViewSplitter(QWidget* below, QWidget* parent);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_below;
};
