#pragma once
// The text editor of a text page: QScintilla with the program's key bindings, numbered
// commands, status texts, change marks in the gutter and its own highlighter.
#include "config/core/coloursets.h"
#include "config/core/settings.h"
#include "documents/core/document.h"
#include "documents/core/textedits.h"
#include "editor/core/highlightgroup.h"
#include "navigation/core/bookmarkfile.h"
#include "tools/core/windowparts.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qsciscintilla.h>

#include <QList>
#include <QPoint>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TSynZunSyn;
class TZunEditConsole;

class TZunEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit TZunEdit(QWidget* parent = nullptr);

    // Command codes of CommandDispatcher.
    enum Command : int {
        cmNextPage = 2100,
        cmPreviousPage = 2101,
        cmSelectWord = 2200,
        cmSelectWordEx = 2201,
        cmSelectWordCopy = 2202,
        cmPaste = 2203,
        cmCopy = 2204,
        cmSelectLineCopy = 2205,
        cmCopyLine = 2206,
        cmDeleteLine = 2207,
        cmLineBreak = 2208,
        cmJumpBracket = 2209,
        cmLineComment = 2210,
        cmBlockComment = 2211,
        cmDeleteLineComment = 2212,
        cmDeleteBlockComment = 2213,
        cmInsertAtStart = 2214,
        cmInsertAtEnd = 2215,
        cmInsertAtColumn = 2216,
    };
    // Kinds of cursor-trace points.
    enum TraceKind : int { TraceMouse = 0, TraceKey = 1, TraceEvent = 2 };
    // Marker numbers; 0 … 9 are the bookmarks.
    enum Marker : int { MarkUnsaved = 20, MarkSaved = 21, MarkTrim = 22, MarkConsole = 23 };

    // ---- file state: the document, shared by both panes of a divided page ----
    Zun::Document& doc() const { return *m_doc; }
    // Held by every editor that shows the document: it ends with the last of them.
    std::weak_ptr<Zun::Document> docHandle() const { return m_doc; }
    // For the page that holds this editor: it owns the document as long as the tab lives.
    const std::shared_ptr<Zun::Document>& sharedDoc() const { return m_doc; }
    // Shows other's text and file state in this editor: one document, one undo history,
    // one set of markers; this editor keeps its own caret, scroll position and highlighter.
    void shareDocumentOf(TZunEdit* other);
    const QString& FileName() const { return m_doc->fileName(); }
    const QString& EncodingName() const { return m_doc->encodingName(); }
    const QString& LineEndingName() const { return m_doc->lineEndingName(); }
    const QString& ReadOnlyText() const { return m_doc->readOnlyText(); }
    bool IsSaved() const { return m_doc->isSaved(); }
    qint64 FileStamp() const { return m_doc->fileStamp(); }
    // The document's line break as characters: "\r\n", "\n" or "\r".
    QString lineBreak() const;
    // Everything done while one lives is one undo step.
    class UndoStep {
    public:
        explicit UndoStep(QsciScintilla* edit) : m_edit(edit) { m_edit->beginUndoAction(); }
        ~UndoStep() { m_edit->endUndoAction(); }
        UndoStep(const UndoStep&) = delete;
        UndoStep& operator=(const UndoStep&) = delete;

    private:
        QsciScintilla* m_edit;
    };
    // Read-only belongs to the document (Scintilla keeps it there too).
    void setReadOnly(bool readOnly) override;
    // The line-ending mode of the editor component after the document's line ending.
    void applyLineEnding();
    // Off while a background job (word collection, a find-in-files run) holds the
    // editor; closing its page or the program is refused meanwhile.
    std::atomic_bool ThreadIdle{true};

    // ---- editor state ----
    int PageNumber = 0;
    // Caret (column, line) and top line, 1-based, remembered at each key and mouse press.
    QPoint SavedCaret{1, 1};
    int SavedTopLine = 1;
    // The same caret 0-based, as QScintilla counts.
    int SavedCaretLine = 0;
    int SavedCaretIndex = 0;
    QPoint LastCaret{0, 0};
    int LastKey = 0; // 0 once a key press has been handled
    bool ImeOpen = false;
    bool WordHighlightOn = false;
    bool IsDivided = false;
    bool ColumnPasteMode = false;
    bool CalculatorMode = false;
    bool ConsoleMode = false;
    bool PopupFromMouse = false;
    QString LastLineText;
    // Completion words: where they come from (0 the shown text, 1 the group's system
    // keywords, 2 its user keywords, 3 both), the group's keyword lists, and a line
    // added with Enter or pasted text waiting to be collected.
    int WordCandSource = 0;
    QString WordSysKeywords, WordUserKeywords;
    bool NeedCollect = false;
    int TextLength = 0;
    // Chosen with the highlighter for the file name.
    int ColorIndex = Zun::kDefaultColourSet;
    int LanguageCode = -1;

    TSynZunSyn* highlighter() const { return m_syn; }

    // ---- console and calculator ----
    // The console bound to this editor (none until the console room attaches one);
    // ConsoleMode is true while it runs an interpreter.
    TZunEditConsole* console() const { return m_console; }
    void setConsole(TZunEditConsole* console) { m_console = console; }
    // Starts a console in this document in `directory` (empty: the program's own working
    // directory); a failure is reported through messageRequested.
    void procStartConsole(const QString& directory);
    // Whether the window's calculator item is checked; unset counts as checked.
    std::function<bool()> CalculatorChecked;

    // Runs one numbered command; false for a code it does not know.
    bool CommandDispatcher(int code);

    // Highlighter, caret line, gutter and options for FileName; settings come afterwards.
    void procPrepareForFile(const QList<Zun::HighlightGroup>& groups);
    // Tabs, special characters, right margin, indentation and caret keys from the settings.
    void applySettings(const Zun::Settings& settings);
    void applyColours(const Zun::ColourRecord& colours);
    // The editor font for every style and the gutter; a missing family becomes a CJK
    // monospace one.
    void setFont(const QFont& font);
    // Keys of the window's own commands: the editor gives up any binding of them so that
    // the window's command runs.
    void setWindowKeys(const QList<int>& keys);

    void procUpdateStatusLine();
    void procUpdateSelectionStatus();
    void procCaretMoved();
    void rememberCaret();

    // Word-at-caret highlighting: toggles WordHighlightOn.
    void toggleWordHighlight();
    void setWordHighlight(bool on, const QStringList& words);
    QStringList highlightWords() const;
    // Shows the input method state again (after a dialog, on a page change).
    void restoreImeState();

    // Replacing the whole text starts without change marks.
    void setText(const QString& text) override;
    // The whole text as UTF-8 bytes, without an undo step: the fast way to load a file.
    void loadUtf8(const QByteArray& bytes);
    // The same from pieces of a file; false when the pieces failed (the file changed
    // while they were read): the editor then holds part of the text, and the caller loads
    // it again whole.
    bool loadUtf8(Zun::TextPieces& pieces);
    // Byte ranges of the text (in order, not overlapping) replaced as one undo step. Only
    // the lines they touch get change marks; bookmarks stay where they are.
    void replaceRanges(const QList<Zun::ByteEdit>& edits);
    // The whole text replaced by one that came back from a recovery file (UTF-8, without
    // display breaks), as one undo step, with the display rows a load would give it and
    // the document's line ending; a read-only editor takes it too.
    void putRecoveredText(const QByteArray& utf8);
    // Whether the line ends in a display break (a row of a longer line of the file).
    bool isSoftBreakLine(int line) const;

    // ---- the file's lines over display rows (zunEditRows.cpp) ----
    // Rows and lines from 0; on a page without display breaks a row is a line.
    int fileLineOfRow(int row) const;
    int firstRowOfFileLine(int line) const;
    int lastRowOfFileLine(int line) const;
    int fileLineCount() const;
    // The column (in characters, from 0) of a position in its file line.
    int fileColumnOf(long position) const;
    // The column the status bar shows for a position (tabs to their stops), from 0.
    long statusColumnOf(long position) const;
    // The position of a column of a file line, clamped to the line's end.
    long positionOfFilePlace(int line, int column) const;

    // Characters of [start, end) in the rows of one file line, display breaks left out;
    // `tabs`: whether a tab is among them.
    struct RowText {
        long characters = 0;
        bool tabs = false;
    };
    RowText rowText(long start, long end) const;

    // ---- row commands (zunEditLineCommands.cpp); each is one undo step ----
    // Tabs to `width` spaces or runs of `width` spaces to tabs over the whole text, on
    // the file's columns; caret row and column and the first visible row stay. False
    // when the editor is read-only (nothing to do, nothing to save).
    bool convertTabsAndSpaces(bool toSpaces, int width);
    // A copy of the selected rows (or of the caret row) above them; the caret moves down
    // with its row.
    void duplicateLine();
    // Swaps the caret row with the one above or below; the moved row goes to the
    // clipboard and the caret to its column 1.
    void moveLine(bool up);

    // Change marks: lines edited since loading, unsaved or saved since.
    void markChangedLinesSaved();
    // 0-based, ascending.
    QList<int> changedLines(bool unsavedOnly);

    // ---- bookmarks and changed lines (zunEditBookmarks.cpp) ----
    // Bookmarks 0 … 9 at a 1-based line; a line carries at most one. Out-of-range numbers
    // and lines are ignored.
    void setBookmark(int number, int column, int line);
    void clearBookmark(int number);
    // 1-based line of bookmark n, 0 when it is not set.
    int bookmarkLine(int number) const;
    bool gotoBookmark(int number);
    // Every set bookmark, by number.
    QList<Zun::Bookmark> bookmarks() const;
    // Gutter icons of icon set `set` (0 … 8, others as 0).
    void setBookmarkImageSet(int set);
    // Writes the bookmarks to this document's line of its project's bookmark file.
    Zun::BookmarkFileResult procSaveBookmarks();
    // Sets the bookmarks of the document's line in `fileName`; false when it is not this
    // document's file and item, or the line cannot be read.
    bool procRestoreBookmarks(int itemNo, const QString& fileName);
    // The bookmarks as last written to the bookmark file.
    QString BookmarkText;
    // From the line after the caret round to the caret line; the view is centred on the
    // caret afterwards, found or not.
    bool jumpToNextChangedLine();
    // Scrolls so that the caret line sits in the middle when it lies below the first half.
    void centreCaretLine();

    // 1-based caret column and line of the file, and 1-based first visible line.
    int caretColumn() const;
    int caretLine() const;
    int topLine() const;
    void setCaretAndTop(int line, int column, int top);

signals:
    void statusTextChanged(int panel, const QString& text);
    void pageSelectRequested(int step);
    // A key or mouse press: this editor's page is the current one.
    void pageActivated();
    void popupRequested(bool editMenu, const QPoint& globalPos);
    void currentEditInfoRequested();
    void cursorTraceRequested(int kind);
    // A copy command put this text on the clipboard (the window keeps a history of them).
    void textCopied(const QString& text);
    // A console or calculator failure to show the user. Connect it queued: it comes from
    // inside key and timer handlers.
    void messageRequested(const QString& text);
    // A load cut long lines into this many display rows (0: none).
    void softBreaksChanged(int rows);

protected:
    // Copies and drags carry the file's text, without display breaks.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // next returns the pieces in order, an empty one at the end, and adds the rows it cut.
    void loadPieces(qsizetype size, const std::function<QByteArray(qsizetype& rows)>& next);
    struct Binding {
        QsciCommand* command;
        int key;
        int alternateKey;
    };
    void rebindKeys();
    // A change announced before it happens, finished once the text holds it.
    struct PendingEdit {
        int position = -1; // -1: nothing pending
        int length = 0;
        bool insertion = false;
    };
    void noteModification(int position, int type, int length);
    void finishModification();
    // Line count, line-number width and textChanged after a change.
    void announceTextChange();
    // The last line marked.
    int markChangedLines(const PendingEdit& edit);
    void markReplacedRanges(const QList<PendingEdit>& ranges);
    void finishLater();
    // True for a notice of undoing or redoing the last replaceRanges: its lines are
    // marked once the last of them is done.
    bool replaysRangesStep(int position, int type, int length);
    void clearChangeMarks();
    void makeMarkTable();
    void setImeOpen(bool open);
    void styleImeIndicators(const QColor& text);
    void updateLineNumberWidth();
    // The map of the document's rows, settled; nullptr on a page without display breaks.
    Zun::RowMap* rowMap() const;
    void noteRowChange(int position, int type, int length);
    // A page with display rows numbers its rows in a text margin, the file's number on a
    // line's first row; the numbers of the rows in view are put in when the view changes.
    void applyRowNumbering();
    void updateRowNumbers();
    void insertLineBelowCaret();
    void smartEnd(bool extend);
    bool smartTab();
    void trimLine(int line);
    int trimMarkerLine();
    void dropTrimMarker(int line);
    void noteEditedLine();
    void copySelection();
    // The word (or the run without delimiters) at the caret selected; false when none.
    bool selectWordAtCaret(bool extended);
    // The partner of the block keyword, bracket or tag at the caret (zunEditBlockJump.cpp);
    // false for a language without block rules.
    bool jumpBracket();
    // The caret line with its line break selected and copied.
    void copyCaretLine(bool withBreakOnLastRow);
    // Comment commands of the file's language; false when they did nothing.
    bool lineComment(bool set);
    bool setBlockComment();
    bool removeBlockComment();
    bool isCommentAt(long position);
    std::pair<int, int> selectedRows() const;
    void pasteClipboard();
    bool pasteInRows();
    // Enter in calculator mode: the result of the expression before "=" at the caret
    // inserted there; false when the evaluation failed (nothing is inserted).
    bool calculateCaretLine();
    QPoint caretPoint() const;
    QPoint caretPointOnScreen() const; // viewport coordinates, 15 pixels below the caret's top

    TSynZunSyn* m_syn = nullptr;
    TZunEditConsole* m_console = nullptr;
    std::shared_ptr<Zun::Document> m_doc = std::make_shared<Zun::Document>();
    std::vector<Binding> m_bindings; // the bindings before the window's keys are taken out
    QList<int> m_windowKeys;
    bool m_smartHome = true;
    bool m_smartEnd = true;
    bool m_smartTab = false;
    bool m_trimTrailing = true;
    bool m_loading = false;
    PendingEdit m_pending;
    QList<PendingEdit> m_pendingRanges; // stretches of a replaceRanges still to be marked
    int m_replayed = 0;                 // notices of undoing or redoing it seen so far
    bool m_replayingUndo = false;
    bool m_finishQueued = false;
    int m_lineCount = 1;
    quint64 m_edits = 0;   // insertions and deletions seen, to tell whether a key edited
    int m_trimHandle = -1; // marker on the line whose trailing blanks go when it is left
    int m_trimLine = -1;   // where that marker was last seen
    int m_copyRows = 0;    // rows of the last copied selection
    int m_lineNumberDigits = 0;
    bool m_rowNumbers = false;
    std::array<quint64, 3> m_rowNumbersShown{}; // map version, first and last row in view
    bool m_composing = false; // the input method shows a composition in the text
    QColor m_frameColour{128, 128, 128};
    int m_bookmarkImageSet = -1; // -1: the bookmark markers are not defined yet
};
