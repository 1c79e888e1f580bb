#include "editor/ui/zunEditPage.h"

#include "documents/core/softbreaks.h"

#include "editor/core/calculator.h"
#include "editor/core/edittransforms.h"
#include "editor/ui/SynHighlighterZun.h"
#include "editor/ui/zunEditConsole.h"
#include "editor/ui/zunEditTuning.h"
#include "navigation/core/words.h"

#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Zun;
using Sci = QsciScintillaBase;

namespace {

constexpr int kBookmarkMargin = 1;
constexpr int kChangeMargin = 2;
constexpr int kBookmarkMask = 0x3FF; // markers 0 … 9
constexpr int kLineNumberMinDigits = 4;
// The target segment's box: light enough to read the text on it, in any colour set.
constexpr int kImeTargetAlpha = 70;
constexpr int kImeTargetOutlineAlpha = 160;

bool isCursorKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

QString withoutLineBreak(QString text)
{
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.chop(1);
    return text;
}

QColor toColour(int value)
{
    return QColor::fromRgb(QRgb(0xFF000000u | colourRgb(value)));
}

} // namespace

TZunEdit::TZunEdit(QWidget* parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("zunEditS"));
    setUtf8(true);
    setEolMode(QsciScintilla::EolWindows);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Leaving the save point is the document's news: whichever view edits, the document
    // is unsaved until its next load or write (an undo back to the save point included).
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool modified) {
        if (modified)
            m_doc->markUnsaved();
    });
    // Only notices sent before a change reach this editor (see zunEditTuning.h); what a
    // notice announces is finished once the change is surely done (finishModification).
    Zun::tuneForLargeDocuments(this);
    // The scroll range follows the longest line seen rather than a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);

    // The highlighter goes in while the document is empty: attaching a lexer restyles the
    // whole text at once.
    m_syn = new TSynZunSyn(this);
    setLexer(m_syn);

    // Bindings the window's commands take over; Ctrl+Shift+N (insert a line) and the
    // document-tab keys are handled in keyPressEvent.
    for (QsciCommand* cmd : standardCommands()->commands()) {
        Binding b{cmd, cmd->key(), cmd->alternateKey()};
        switch (cmd->command()) {
        case QsciCommand::SelectionCopy:
        case QsciCommand::Undo:
        case QsciCommand::Redo:
            b.key = 0;
            break;
        case QsciCommand::Paste:
            // Shift+Insert pastes as the window's command does (keyPressEvent).
            b.key = 0;
            b.alternateKey = 0;
            break;
        default:
            break;
        }
        m_bindings.push_back(b);
    }
    rebindKeys();

    setMarginType(0, NumberMargin);
    setMarginType(kBookmarkMargin, SymbolMargin);
    setMarginMarkerMask(kBookmarkMargin, kBookmarkMask);
    setMarginWidth(kBookmarkMargin, 16);
    setMarginType(kChangeMargin, SymbolMargin);
    setMarginMarkerMask(kChangeMargin, (1 << MarkUnsaved) | (1 << MarkSaved));
    setMarginWidth(kChangeMargin, 4);
    markerDefine(FullRectangle, MarkUnsaved);
    setMarkerBackgroundColor(QColor(0xFC, 0xE9, 0x00), MarkUnsaved);
    setMarkerForegroundColor(QColor(0xFC, 0xE9, 0x00), MarkUnsaved);
    markerDefine(FullRectangle, MarkSaved);
    setMarkerBackgroundColor(QColor(0x00, 0x80, 0x00), MarkSaved);
    setMarkerForegroundColor(QColor(0x00, 0x80, 0x00), MarkSaved);
    markerDefine(Invisible, MarkTrim);
    markerDefine(Invisible, MarkConsole);
    updateLineNumberWidth();
    styleImeIndicators(
        toColour(colour(builtinColourSet(kDefaultColourSet), ColourKey::EditTextGen)));

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                noteModification(position, type, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TZunEdit::finishModification);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TZunEdit::updateRowNumbers);
    connect(this, &TZunEdit::softBreaksChanged, this, &TZunEdit::applyRowNumbering);
    // Zooming scales the numbers but keeps the margin's width in pixels.
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        m_lineNumberDigits = 0;
        updateLineNumberWidth();
    });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { procUpdateStatusLine(); });
}

// ---- console and calculator -------------------------------------------------

void TZunEdit::procStartConsole(const QString& directory)
{
    if (m_console)
        m_console->procStartConsole(directory);
}

bool TZunEdit::calculateCaretLine()
{
    const QPoint caret = caretPoint();
    const std::optional<QString> expression =
        calculatorExpression(withoutLineBreak(text(caret.y() - 1)), caret.x());
    if (!expression)
        return true;
    const CalcResult result = TZunCalculator().procEvaluate(*expression);
    if (!result.ok) {
        emit messageRequested(result.message);
        return false;
    }
    if (!result.text.isEmpty() && !isReadOnly()) {
        const QByteArray bytes = result.text.toUtf8();
        SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    }
    return true;
}

// ---- words and lines --------------------------------------------------------

bool TZunEdit::selectWordAtCaret(bool extended)
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    QString text = this->text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const auto [start, end] =
        extended ? Zun::wordRangeExtended(text, index) : Zun::wordRange(text, index);
    if (start == end)
        return false;
    setSelection(line, int(start), line, int(end));
    return true;
}

void TZunEdit::copyCaretLine(bool withBreakOnLastRow)
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, long(line));
    const bool last = line + 1 >= lines();
    const long end = last ? SendScintilla(SCI_GETLINEENDPOSITION, long(line))
                          : SendScintilla(SCI_POSITIONFROMLINE, long(line + 1));
    SendScintilla(SCI_SETSEL, start, end);
    copySelection();
    // The last row has no line break of its own: the document's goes with the copy.
    if (last && withBreakOnLastRow)
        QApplication::clipboard()->setText(QApplication::clipboard()->text() + lineBreak());
}

// ---- comments ---------------------------------------------------------------

// The rows a row command works on: the selected rows (not a last row the selection only
// touches at its column 1), or the caret row; all rows of the file lines they belong to.
std::pair<int, int> TZunEdit::selectedRows() const
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    if (!hasSelectedText()) {
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    } else {
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        if (lineTo > lineFrom && indexTo == 0)
            --lineTo;
    }
    if (m_doc->softBreakRows() == 0)
        return {lineFrom, lineTo};
    return {firstRowOfFileLine(fileLineOfRow(lineFrom)), lastRowOfFileLine(fileLineOfRow(lineTo))};
}

bool TZunEdit::isCommentAt(long position)
{
    // Styles exist only where the highlighter has run; before that every byte reads as 0.
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    SendScintilla(SCI_COLOURISE, 0L, SendScintilla(SCI_GETLINEENDPOSITION, line));
    return SendScintilla(SCI_GETSTYLEAT, position) == long(Zun::Attribute::Comment);
}

bool TZunEdit::lineComment(bool set)
{
    if (isReadOnly())
        return false;
    const Zun::CommentTokens tokens = Zun::commentTokens(Zun::editLanguageCode(FileName()));
    const QString token = set ? tokens.lineSet : tokens.lineRemove;
    if (token.isEmpty())
        return false;
    const QByteArray bytes = token.toUtf8();
    const auto [first, last] = selectedRows();
    UndoStep step(this);
    const bool oneLine = fileLineOfRow(first) == fileLineOfRow(last);
    for (int row = first; row <= last; ++row) {
        // The rows after a line's first are inside the line.
        if (row > first && isSoftBreakLine(row - 1))
            continue;
        const long start = SendScintilla(SCI_POSITIONFROMLINE, long(row));
        if (set) {
            // One line: at the caret; several: at column 1 of each.
            const long at = oneLine ? SendScintilla(SCI_GETCURRENTPOS) : start;
            SendScintilla(SCI_INSERTTEXT, at, bytes.constData());
            continue;
        }
        const QString rowText = this->text(row);
        const qsizetype found = Zun::leadingLineComment(rowText, token);
        if (found < 0)
            continue;
        // Blanks before the token are one byte each. The highlighter still has its say: a
        // row inside a multi-line string that starts with "//" is no comment.
        const long at = start + long(found);
        if (!isCommentAt(at))
            continue;
        SendScintilla(SCI_DELETERANGE, at, long(bytes.size()));
    }
    return true;
}

bool TZunEdit::setBlockComment()
{
    if (isReadOnly())
        return false;
    const Zun::CommentTokens tokens = Zun::commentTokens(Zun::editLanguageCode(FileName()));
    if (tokens.blockOpen.isEmpty())
        return false;
    if (!hasSelectedText() && !selectWordAtCaret(false))
        return false;
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const QByteArray open = tokens.blockOpen.toUtf8();
    UndoStep step(this);
    SendScintilla(SCI_INSERTTEXT, end, tokens.blockClose.toUtf8().constData());
    SendScintilla(SCI_INSERTTEXT, start, open.constData());
    SendScintilla(SCI_SETSEL, start + long(open.size()), end + long(open.size()));
    return true;
}

bool TZunEdit::removeBlockComment()
{
    if (isReadOnly())
        return false;
    const Zun::CommentTokens tokens = Zun::commentTokens(Zun::editLanguageCode(FileName()));
    if (tokens.blockOpenRemove.isEmpty())
        return false;
    const long caret =
        hasSelectedText() ? SendScintilla(SCI_GETSELECTIONSTART) : SendScintilla(SCI_GETCURRENTPOS);
    if (!isCommentAt(caret))
        return false;
    const QByteArray open = tokens.blockOpenRemove.toUtf8();
    const QByteArray close = tokens.blockCloseRemove.toUtf8();
    const QByteArray bytes = text().toUtf8();
    // The opening token before the caret (or the one the caret stands in), the closing
    // token after it; each goes with the blank the set command put beside it.
    const qsizetype openAt = bytes.lastIndexOf(open, caret + open.size() - 1);
    if (openAt < 0)
        return false;
    const qsizetype closeAt = bytes.indexOf(close, openAt + open.size());
    if (closeAt < 0)
        return false;
    const qsizetype closeFrom = closeAt > 0 && bytes[closeAt - 1] == ' ' ? closeAt - 1 : closeAt;
    const qsizetype openLength =
        open.size() + (openAt + open.size() < closeFrom && bytes[openAt + open.size()] == ' ');
    UndoStep step(this);
    SendScintilla(SCI_DELETERANGE, long(closeFrom), long(closeAt + close.size() - closeFrom));
    SendScintilla(SCI_DELETERANGE, long(openAt), long(openLength));
    return true;
}

// ---- the document -----------------------------------------------------------

void TZunEdit::shareDocumentOf(TZunEdit* other)
{
    m_doc = other->m_doc;
    // Showing a document gives it the showing pane's line-ending mode: the file's must stay.
    setEolMode(other->eolMode());
    setDocument(other->document());
    QsciScintilla::setReadOnly(m_doc->readOnly());
    applyRowNumbering();
}

void TZunEdit::setReadOnly(bool readOnly)
{
    m_doc->setReadOnly(readOnly);
    QsciScintilla::setReadOnly(readOnly);
}

QString TZunEdit::lineBreak() const
{
    const QString& name = m_doc->lineEndingName();
    // With display rows a CR alone is a display break: the editor's text has LFs then.
    if (name == QLatin1String("LF") || (name == QLatin1String("CR") && m_doc->softBreakRows() > 0))
        return QStringLiteral("\n");
    if (name == QLatin1String("CR"))
        return QStringLiteral("\r");
    return QStringLiteral("\r\n");
}

void TZunEdit::applyLineEnding()
{
    const QString& name = m_doc->lineEndingName();
    if (name == QLatin1String("LF") || (name == QLatin1String("CR") && m_doc->softBreakRows() > 0))
        setEolMode(QsciScintilla::EolUnix);
    else if (name == QLatin1String("CR"))
        setEolMode(QsciScintilla::EolMac);
    else
        setEolMode(QsciScintilla::EolWindows);
}

// ---- commands ---------------------------------------------------------------

bool TZunEdit::CommandDispatcher(int code)
{
    switch (code) {
    case cmNextPage:
        emit pageSelectRequested(1);
        return true;
    case cmPreviousPage:
        emit pageSelectRequested(-1);
        return true;
    case cmPaste:
        pasteClipboard();
        return true;
    case cmCopy:
        copySelection();
        return true;
    case cmDeleteLine:
        SendScintilla(SCI_LINEDELETE);
        return true;
    case cmLineBreak:
        SendScintilla(SCI_NEWLINE);
        return true;
    case cmSelectWord:
    case cmSelectWordEx:
        return selectWordAtCaret(code == cmSelectWordEx);
    case cmSelectWordCopy:
        if (!selectWordAtCaret(false))
            return false;
        copySelection();
        return true;
    case cmSelectLineCopy:
    case cmCopyLine:
        copyCaretLine(code == cmCopyLine);
        return true;
    case cmLineComment:
    case cmDeleteLineComment:
        return lineComment(code == cmLineComment);
    case cmBlockComment:
        return setBlockComment();
    case cmDeleteBlockComment:
        return removeBlockComment();
    case cmJumpBracket:
        return jumpBracket();
    case cmInsertAtStart:
    case cmInsertAtEnd:
    case cmInsertAtColumn:
        // The insertions ask for their string, so the window runs them (procInsertString).
        // Nothing was done here.
        return false;
    default:
        return false;
    }
}

void TZunEdit::copySelection()
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    m_copyRows = lineFrom < 0 ? 0 : lineTo - lineFrom + 1;
    if (SendScintilla(SCI_SELECTIONISRECTANGLE)) {
        const long anchor = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR);
        const long caret = SendScintilla(SCI_GETRECTANGULARSELECTIONCARET);
        m_copyRows = qAbs(int(SendScintilla(SCI_LINEFROMPOSITION, anchor) -
                              SendScintilla(SCI_LINEFROMPOSITION, caret))) +
                     1;
    }
    copy();
    emit textCopied(QApplication::clipboard()->text());
}

// A pasted text with lines of megabytes is shown in rows, as a loaded file is, when the
// editor's text can take display breaks. False when the ordinary paste is to run.
bool TZunEdit::pasteInRows()
{
    if (isReadOnly() || SendScintilla(SCI_GETSELECTIONS) != 1 ||
        SendScintilla(SCI_GETSELECTIONMODE) != SC_SEL_STREAM)
        return false;
    const QMimeData* source = QApplication::clipboard()->mimeData();
    if (!source || !canInsertFromMimeData(source))
        return false;
    bool rectangular = false;
    QByteArray text = fromMimeData(source, rectangular);
    if (rectangular || text.size() <= Zun::SoftBreakLimits{}.lineBytes)
        return false;
    // A paste writes every line break as the document's own.
    text = Zun::withLineBreaks(text, lineBreak().toUtf8());
    if (!Zun::wantsSoftBreaks(text))
        return false;
    if (m_doc->softBreakRows() == 0) {
        const long length = SendScintilla(SCI_GETLENGTH);
        const auto* chars =
            reinterpret_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
        if (!Zun::canHoldSoftBreaks(QByteArrayView(chars, length)))
            return false;
    }
    qsizetype rows = 0;
    text = Zun::insertSoftBreaks(text, {}, &rows);
    m_doc->setSoftBreakRows(m_doc->softBreakRows() + rows);
    {
        UndoStep step(this);
        SendScintilla(SCI_TARGETFROMSELECTION);
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
        SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETTARGETEND));
    }
    emit softBreaksChanged(int(qMin<qsizetype>(m_doc->softBreakRows(), INT_MAX)));
    return true;
}

void TZunEdit::pasteClipboard()
{
    const long before = SendScintilla(SCI_GETCURRENTPOS);
    if (!pasteInRows())
        paste();
    finishModification();
    // A column block lands to the right of the caret; the caret stays where it began.
    if (ColumnPasteMode && m_copyRows > 1)
        SendScintilla(SCI_GOTOPOS, before);
    LastLineText = QApplication::clipboard()->text();
    NeedCollect = true;
    procCaretMoved();
}

// ---- preparing for a file and applying settings ---------------------------

void TZunEdit::procPrepareForFile(const QList<HighlightGroup>& groups)
{
    const HighlightChoice choice = m_syn->applyChoice(groups, FileName());
    ColorIndex = choice.colorSet;
    LanguageCode = choice.language;
    WordSysKeywords = choice.group >= 0 ? groups[choice.group].sysKeywords : QString();
    WordUserKeywords = choice.group >= 0 ? groups[choice.group].userKeywords : QString();

    // The current line shows only a dashed bottom frame, drawn in paintEvent.
    setCaretLineVisible(true);
    setMarginWidth(kBookmarkMargin, 16);
    SendScintilla(SCI_SETHSCROLLBAR, 1L);
    SendScintilla(SCI_SETVSCROLLBAR, 1L);
    setTabWidth(2);

    setAutoIndent(true);
    setBraceMatching(SloppyBraceMatch);
    m_smartHome = true;
    m_smartEnd = true;
    setIndentationsUseTabs(false);
    m_trimTrailing = true;
    // Dragging text, Alt-drag column blocks, typing over a selection and stepping over a
    // tab as one character are how the component behaves already.
    rebindKeys();
}

void TZunEdit::applySettings(const Settings& s)
{
    WordCandSource = s.wordCandSource;
    setEdgeMode(EdgeLine);
    setEdgeColumn(s.rightMarginColumn());
    setEdgeColor(QColor(0xC0, 0xC0, 0xC0));

    // Tabs can be shown without spaces by drawing the space dots zero pixels wide.
    if (s.showLineEnd || s.showTab || s.showSpace) {
        setWhitespaceVisibility(s.showTab || s.showSpace ? WsVisible : WsInvisible);
        setWhitespaceSize(s.showSpace ? 1 : 0);
    } else {
        setWhitespaceVisibility(WsInvisible);
    }
    setEolVisibility(s.showLineEnd);

    const int width = s.tabWidth > 0 ? s.tabWidth : 2;
    setTabWidth(width);
    if (s.useTab) {
        setIndentationsUseTabs(true);
        setTabIndents(true);
        setIndentationWidth(0);
    } else {
        setIndentationsUseTabs(false);
        setTabIndents(false);
        setIndentationWidth(width);
    }
    setAutoIndent(s.autoIndent);
    m_smartTab = s.smartTab;
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  long(SCVS_RECTANGULARSELECTION | (s.caretPastEol ? SCVS_USERACCESSIBLE : 0)));
    m_smartHome = s.smartHome;
    m_smartEnd = s.smartEnd;
    rebindKeys();
}

void TZunEdit::applyColours(const ColourRecord& c)
{
    const QColor background = toColour(colour(c, ColourKey::EditBackgrnd));
    const QColor text = toColour(colour(c, ColourKey::EditTextGen));
    std::array<QColor, AttributeCount> fore;
    fore[int(Attribute::Comment)] = toColour(colour(c, ColourKey::EditComment));
    fore[int(Attribute::Identifier)] = text;
    fore[int(Attribute::ReservedWord)] = toColour(colour(c, ColourKey::EditKeyword));
    fore[int(Attribute::Constant)] = toColour(kConstantForeground);
    fore[int(Attribute::Object)] = toColour(colour(c, ColourKey::EditUsrKeywd));
    fore[int(Attribute::Number)] = toColour(colour(c, ColourKey::EditValInt));
    fore[int(Attribute::Space)] = toColour(colour(c, ColourKey::EditSymbol));
    fore[int(Attribute::String)] = toColour(colour(c, ColourKey::EditValStr));
    fore[int(Attribute::Symbol)] = toColour(colour(c, ColourKey::EditSymbol));
    fore[int(Attribute::Preprocessor)] = toColour(colour(c, ColourKey::EditPreproc));
    m_syn->setColours(fore, background, toColour(kConstantForeground),
                      toColour(kConstantBackground));
    // Beyond the line ends and in the gutter.
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, background);
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, text);
    setMarginsBackgroundColor(background);
    setMarginsForegroundColor(text);
    setCaretLineBackgroundColor(background);
    // The stock black caret would vanish on the dark sets.
    setCaretForegroundColor(text);
    styleImeIndicators(text);
    viewport()->update();
}

// QScintilla draws the input method's segments with indicators INDIC_IME … INDIC_IME_MAX
// (input, target, converted, unknown) and styles none of them, so every segment looks the
// same. The target, the segment that Space and the arrow keys act on, is a box under the
// text; the others are lines under it, thin ones inset so that neighbours stay apart. All
// take the text colour: it stands out on the background of every colour set.
void TZunEdit::styleImeIndicators(const QColor& text)
{
    static constexpr std::pair<int, int> styles[] = {
        {INDIC_IME, INDIC_COMPOSITIONTHIN},
        {INDIC_IME + 1, INDIC_STRAIGHTBOX},
        {INDIC_IME + 2, INDIC_DASH},
        {INDIC_IME_MAX, INDIC_DOTS},
    };
    for (const auto& [indicator, style] : styles) {
        SendScintilla(SCI_INDICSETSTYLE, indicator, long(style));
        SendScintilla(SCI_INDICSETFORE, indicator, text);
    }
    SendScintilla(SCI_INDICSETALPHA, INDIC_IME + 1, long(kImeTargetAlpha));
    SendScintilla(SCI_INDICSETOUTLINEALPHA, INDIC_IME + 1, long(kImeTargetOutlineAlpha));
    SendScintilla(SCI_INDICSETUNDER, INDIC_IME + 1, 1L);
}

void TZunEdit::setFont(const QFont& requested)
{
    QFont font = requested;
    if (!QFontDatabase::hasFamily(font.family())) {
        const QString cjk = QStringLiteral("Noto Sans Mono CJK JP");
        font.setFamily(QFontDatabase::hasFamily(cjk)
                           ? cjk
                           : QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    font.setStyleHint(QFont::Monospace);
    QWidget::setFont(font);
    m_syn->setBaseFont(font);
    setMarginsFont(font);
    m_lineNumberDigits = 0;
    updateLineNumberWidth();
}

void TZunEdit::setWindowKeys(const QList<int>& keys)
{
    m_windowKeys = keys;
    rebindKeys();
}

void TZunEdit::rebindKeys()
{
    // Everything is cleared before anything is bound: binding a key that another command
    // still holds, and clearing that command afterwards, would lose the key.
    for (const Binding& b : m_bindings) {
        b.command->setKey(0);
        b.command->setAlternateKey(0);
    }
    const auto homeVariant = [this](QsciCommand::Command c) {
        if (m_smartHome)
            return c;
        switch (c) {
        case QsciCommand::VCHome:
            return QsciCommand::Home;
        case QsciCommand::VCHomeExtend:
            return QsciCommand::HomeExtend;
        case QsciCommand::VCHomeRectExtend:
            return QsciCommand::HomeRectExtend;
        default:
            return c;
        }
    };
    const auto unlessWindowKey = [this](int key) {
        return key && !m_windowKeys.contains(key) ? key : 0;
    };
    for (const Binding& b : m_bindings) {
        const QsciCommand::Command target = homeVariant(b.command->command());
        QsciCommand* cmd =
            target == b.command->command() ? b.command : standardCommands()->find(target);
        if (!cmd)
            continue;
        if (const int k = unlessWindowKey(b.key))
            cmd->setKey(k);
        if (const int k = unlessWindowKey(b.alternateKey))
            cmd->setAlternateKey(k);
    }
}

// ---- status texts --------------------------------------------------------

void TZunEdit::procUpdateStatusLine()
{
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const int line = fileLineOfRow(int(SendScintilla(SCI_LINEFROMPOSITION, pos)));
    const long column = statusColumnOf(pos);
    emit statusTextChanged(Zun::StatusPanel::Caret, QStringLiteral("Line:%1 - Col:%2 Total:%3")
                                                        .arg(line + 1)
                                                        .arg(column + 1)
                                                        .arg(fileLineCount()));
}

void TZunEdit::procUpdateSelectionStatus()
{
    if (SendScintilla(SCI_GETSELECTIONEMPTY)) {
        emit statusTextChanged(Zun::StatusPanel::Message, QString());
        return;
    }
    // Anchor and caret in text order, as (row, column); a column block counts its virtual
    // space too.
    long anchor = 0, caret = 0, anchorVirtual = 0, caretVirtual = 0;
    if (SendScintilla(SCI_SELECTIONISRECTANGLE)) {
        anchor = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR);
        caret = SendScintilla(SCI_GETRECTANGULARSELECTIONCARET);
        anchorVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
        caretVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    } else {
        anchor = SendScintilla(SCI_GETANCHOR);
        caret = SendScintilla(SCI_GETCURRENTPOS);
    }
    if (std::pair(caret, caretVirtual) < std::pair(anchor, anchorVirtual)) {
        std::swap(anchor, caret);
        std::swap(anchorVirtual, caretVirtual);
    }
    const long rows = fileLineOfRow(int(SendScintilla(SCI_LINEFROMPOSITION, caret))) -
                      fileLineOfRow(int(SendScintilla(SCI_LINEFROMPOSITION, anchor)));
    const long columns = SendScintilla(SCI_GETCOLUMN, caret) + caretVirtual -
                         SendScintilla(SCI_GETCOLUMN, anchor) - anchorVirtual;
    emit statusTextChanged(Zun::StatusPanel::Message,
                           QStringLiteral("[%1/%2] Selected").arg(rows).arg(columns));
}

void TZunEdit::setImeOpen(bool open)
{
    if (ImeOpen == open)
        return;
    ImeOpen = open;
    emit statusTextChanged(Zun::StatusPanel::Ime, open ? QStringLiteral("IME") : QString());
}

void TZunEdit::restoreImeState()
{
    emit statusTextChanged(Zun::StatusPanel::Ime, ImeOpen ? QStringLiteral("IME") : QString());
}

// ---- caret ---------------------------------------------------------------

QPoint TZunEdit::caretPoint() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return QPoint(index + 1, line + 1);
}

void TZunEdit::rememberCaret()
{
    SavedCaret = caretPoint();
    SavedCaretLine = SavedCaret.y() - 1;
    SavedCaretIndex = SavedCaret.x() - 1;
    SavedTopLine = topLine();
}

void TZunEdit::procCaretMoved()
{
    const QPoint caret = caretPoint();
    if (caret != LastCaret) {
        LastCaret = caret;
        const int length = int(SendScintilla(SCI_GETLENGTH));
        if (length != TextLength) {
            TextLength = length;
            if (LastKey == Qt::Key_Return || LastKey == Qt::Key_Enter)
                SavedTopLine = topLine();
        }
        if (SendScintilla(SCI_GETSELECTIONEMPTY))
            emit statusTextChanged(Zun::StatusPanel::Message, QString());
    }
    if (m_trimHandle >= 0) {
        const int line = trimMarkerLine();
        if (line != caret.y() - 1) {
            dropTrimMarker(line);
            if (line >= 0)
                trimLine(line);
        }
    }
}

void TZunEdit::noteEditedLine()
{
    if (!m_trimTrailing || isReadOnly())
        return;
    const int line = caretPoint().y() - 1;
    if (m_trimHandle >= 0) {
        const int previous = trimMarkerLine();
        if (previous == line)
            return;
        dropTrimMarker(previous);
        if (previous >= 0)
            trimLine(previous);
    }
    m_trimHandle = markerAdd(line, MarkTrim);
    m_trimLine = line;
}

int TZunEdit::trimMarkerLine()
{
    // Scintilla finds a marker by its handle by walking every line of the text, a cost an
    // Enter at the end of a large file must not pay. There is one trim marker and an edit
    // moves it by a few lines at most: it is looked for where it was last seen and around,
    // and the whole text is walked only when it is not there.
    if (m_trimHandle < 0)
        return -1;
    constexpr int kNear = 64;
    const int last = lines() - 1;
    for (int d = 0; d <= kNear; ++d)
        for (const int line : {m_trimLine - d, m_trimLine + d})
            if (line >= 0 && line <= last &&
                (SendScintilla(SCI_MARKERGET, line) & (1 << MarkTrim))) {
                m_trimLine = line;
                return line;
            }
    m_trimLine = markerLine(m_trimHandle);
    return m_trimLine;
}

void TZunEdit::dropTrimMarker(int line)
{
    // By line: deleting by handle walks the text again.
    if (line >= 0)
        SendScintilla(SCI_MARKERDELETE, line, long(MarkTrim));
    else
        markerDeleteHandle(m_trimHandle);
    m_trimHandle = -1;
}

void TZunEdit::trimLine(int line)
{
    // Spaces before a display break are inside a line of the file.
    if (!m_trimTrailing || isReadOnly() || line < 0 || line >= lines() || isSoftBreakLine(line))
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    long keep = end;
    while (keep > start) {
        const char c = char(SendScintilla(SCI_GETCHARAT, keep - 1));
        if (c != ' ' && c != '\t')
            break;
        --keep;
    }
    if (keep == end)
        return;
    SendScintilla(SCI_SETTARGETSTART, keep);
    SendScintilla(SCI_SETTARGETEND, end);
    SendScintilla(SCI_REPLACETARGET, uintptr_t(0), "");
}

int TZunEdit::caretColumn() const
{
    if (m_doc->softBreakRows() == 0)
        return caretPoint().x();
    return fileColumnOf(long(const_cast<TZunEdit*>(this)->SendScintilla(SCI_GETCURRENTPOS))) + 1;
}
int TZunEdit::caretLine() const
{
    return fileLineOfRow(caretPoint().y() - 1) + 1;
}
int TZunEdit::topLine() const
{
    return fileLineOfRow(firstVisibleLine()) + 1;
}

void TZunEdit::setCaretAndTop(int line, int column, int top)
{
    if (m_doc->softBreakRows() == 0) {
        setCursorPosition(qMax(0, line - 1), qMax(0, column - 1));
    } else {
        const int last = fileLineCount() - 1;
        SendScintilla(SCI_GOTOPOS,
                      positionOfFilePlace(qBound(0, line - 1, last), qMax(0, column - 1)));
        top = firstRowOfFileLine(qBound(0, top - 1, last)) + 1;
    }
    // Up and down keep to this column rather than the one last reached by hand.
    SendScintilla(SCI_CHOOSECARETX);
    setFirstVisibleLine(qMax(0, top - 1));
}

// ---- word at the caret ------------------------------------------------------

void TZunEdit::toggleWordHighlight()
{
    if (WordHighlightOn) {
        setWordHighlight(false, {});
        return;
    }
    QString text = selectedText();
    if (text.isEmpty()) {
        const long pos = SendScintilla(SCI_GETCURRENTPOS);
        const long start = SendScintilla(SCI_WORDSTARTPOSITION, pos, 1L);
        const long end = SendScintilla(SCI_WORDENDPOSITION, pos, 1L);
        SendScintilla(SCI_SETSEL, start, end);
        text = selectedText();
    }
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETSELECTIONEND));
    setWordHighlight(true, text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

void TZunEdit::setWordHighlight(bool on, const QStringList& words)
{
    WordHighlightOn = on;
    m_syn->setConstants(on ? words : QStringList());
}

QStringList TZunEdit::highlightWords() const
{
    return m_syn->scanner().constants();
}

// ---- text and change marks -----------------------------------------------

namespace {
// The document replaceRanges is changing, if any: its views leave the change marks to it.
const Zun::Document*& rangesDocument()
{
    static const Zun::Document* document = nullptr;
    return document;
}

// The last replaceRanges of any document: undone or redone, it marks the lines of the
// replaced stretches again, not every line its joined edits took along.
struct RangesStep {
    struct Notice {
        bool insertion;
        int position;
        int length;
        bool operator==(const Notice&) const = default;
    };
    std::weak_ptr<Zun::Document> document;
    QList<std::pair<int, int>> before, after; // the stretches (start, length) in either text
    QList<Notice> undo, redo;                 // the notices undoing and redoing it send
};
RangesStep& lastRangesStep()
{
    static RangesStep step;
    return step;
}
} // namespace

void TZunEdit::setText(const QString& text)
{
    m_loading = true;
    QsciScintilla::setText(text);
    // Taken in whole, unannounced: the rows are looked at again when next asked for.
    m_doc->rowMap().clear();
    finishModification();
    m_loading = false;
    clearChangeMarks();
    makeMarkTable();
    TextLength = length();
}

void TZunEdit::loadUtf8(const QByteArray& bytes)
{
    // Lines of megabytes are shown in rows: the component lays out a whole line on every key.
    bool given = false;
    loadPieces(bytes.size(), [&](qsizetype& rows) {
        if (given)
            return QByteArray();
        given = true;
        std::optional<QByteArray> shown = Zun::shownInRows(bytes, {}, &rows);
        return shown ? *std::move(shown) : bytes;
    });
}

bool TZunEdit::loadUtf8(Zun::TextPieces& pieces)
{
    // Rows are cut piece by piece: each piece ends at a line break, except inside a line
    // longer than a piece, whose rows then restart at the piece's start (still short).
    // Such rows are not the ones a cut of the whole text gives (a restore cuts the file
    // whole): the file then cannot stand for this text in a recovery journal.
    bool rowsRestarted = false;
    bool midLine = false;
    loadPieces(pieces.size(), [&](qsizetype& rows) {
        const QByteArray piece = pieces.next();
        if (!piece.isEmpty()) {
            rowsRestarted = rowsRestarted || (midLine && pieces.pieceWantsRows());
            midLine = !piece.endsWith('\n');
        }
        if (!pieces.pieceWantsRows() || piece.isEmpty())
            return piece;
        qsizetype cut = 0;
        QByteArray shown = Zun::insertSoftBreaks(piece, {}, &cut);
        rows += cut;
        return shown;
    });
    if (rowsRestarted)
        m_doc->forgetLoadedFile();
    return !pieces.failed();
}

void TZunEdit::loadPieces(qsizetype size, const std::function<QByteArray(qsizetype& rows)>& next)
{
    m_loading = true;
    const bool readOnly = isReadOnly();
    QsciScintilla::setReadOnly(false);
    // No undo step: the undo buffer would hold a second copy of the whole text.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    // Cleared while one empty line is left: each clear walks every line there is.
    clearChangeMarks();
    // Room to type in from the start: growing a buffer of this size later would stall a
    // key. The component fills the room of the text and of its styles at once, so the room
    // is a fixed few megabytes, not a share of the file.
    // (Rows add a byte every couple of kilobytes of a long line: the room takes them.)
    // Only once the first piece is there: pieces read as they come may fail on the first,
    // and the room would then be held through the load that follows.
    qsizetype rows = 0;
    QByteArray piece = next(rows);
    if (!piece.isEmpty())
        SendScintilla(SCI_ALLOCATE, long(size + (4 << 20)));
    for (; !piece.isEmpty(); piece = next(rows)) {
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.constData());
        piece.clear(); // before the next read, so that the two are not held at once
    }
    m_doc->setSoftBreakRows(rows);
    if (rows > 0) {
        const long length = SendScintilla(SCI_GETLENGTH);
        const auto* chars =
            reinterpret_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
        m_doc->rowMap().build(QByteArrayView(chars, length));
    } else {
        m_doc->rowMap().clear();
    }
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    // Caret to the start without scrolling it into view: that would lay out the whole first
    // line, seconds for a file that is one long line.
    SendScintilla(SCI_SETEMPTYSELECTION, 0L);
    finishModification();
    QsciScintilla::setReadOnly(readOnly);
    m_loading = false;
    makeMarkTable();
    TextLength = length();
    applyLineEnding();
    emit softBreaksChanged(int(qMin<qsizetype>(rows, INT_MAX)));
}

void TZunEdit::replaceRanges(const QList<Zun::ByteEdit>& edits)
{
    if (edits.isEmpty())
        return;
    finishModification();
    // The text between two edits goes along with them unless a line with a marker
    // (bookmark, change mark, the trim mark) starts there or the caret or anchor of a view
    // of the document lies in it.
    QList<qsizetype> kept;
    for (const TZunEdit* view : window()->findChildren<TZunEdit*>())
        if (view->m_doc == m_doc)
            kept << view->SendScintilla(SCI_GETCURRENTPOS) << view->SendScintilla(SCI_GETANCHOR);
    for (long line = SendScintilla(SCI_MARKERNEXT, 0L, -1L); line >= 0;
         line = SendScintilla(SCI_MARKERNEXT, line + 1, -1L))
        kept << SendScintilla(SCI_POSITIONFROMLINE, line);
    std::sort(kept.begin(), kept.end());
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    const QList<Zun::ByteEdit> joined =
        Zun::joinedEdits(QByteArrayView(text, SendScintilla(SCI_GETLENGTH)), edits, kept);
    {
        UndoStep step(this);
        // From the last to the first: the positions of those still to come stay valid.
        rangesDocument() = m_doc.get();
        for (auto e = joined.crbegin(); e != joined.crend(); ++e) {
            SendScintilla(SCI_SETTARGETRANGE, long(e->start), long(e->start + e->length));
            SendScintilla(SCI_REPLACETARGET, long(e->text.size()), e->text.constData());
        }
        rangesDocument() = nullptr;
    }
    // Only the replaced stretches are changed lines, whatever went along with them.
    RangesStep& step = lastRangesStep();
    step = RangesStep{m_doc, {}, {}, {}, {}};
    qsizetype shift = 0;
    for (const Zun::ByteEdit& e : edits) {
        step.before.append({int(e.start), int(e.length)});
        step.after.append({int(e.start + shift), int(e.text.size())});
        shift += e.text.size() - e.length;
    }
    // Undo takes the joined edits back from the first, redo makes them again from the
    // last; earlier ones always have the length they had before, so each starts where
    // it started then.
    for (const Zun::ByteEdit& e : joined) {
        if (!e.text.isEmpty())
            step.undo.append({false, int(e.start), int(e.text.size())});
        if (e.length > 0)
            step.undo.append({true, int(e.start), int(e.length)});
    }
    for (auto e = joined.crbegin(); e != joined.crend(); ++e) {
        if (e->length > 0)
            step.redo.append({false, int(e->start), int(e->length)});
        if (!e->text.isEmpty())
            step.redo.append({true, int(e->start), int(e->text.size())});
    }
    for (const auto& [start, length] : step.after)
        m_pendingRanges.append({start, length, true});
    ++m_edits;
    finishLater();
}

bool TZunEdit::replaysRangesStep(int position, int type, int length)
{
    const RangesStep& step = lastRangesStep();
    const bool undo = type & SC_PERFORMED_UNDO;
    if (!(type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) || step.document.lock() != m_doc) {
        m_replayed = 0;
        return false;
    }
    const QList<RangesStep::Notice>& notices = undo ? step.undo : step.redo;
    const RangesStep::Notice notice{bool(type & SC_MOD_BEFOREINSERT), position, length};
    if (m_replayed > 0 && (m_replayingUndo != undo || notices.value(m_replayed) != notice))
        m_replayed = 0;
    if (m_replayed == 0) {
        if (notices.isEmpty() || notices.first() != notice)
            return false;
        finishModification();
        m_replayingUndo = undo;
    }
    if (++m_replayed == notices.size()) {
        m_replayed = 0;
        for (const auto& [start, length] : undo ? step.before : step.after)
            m_pendingRanges.append({start, length, true});
        ++m_edits;
        finishLater();
    }
    return true;
}

bool TZunEdit::isSoftBreakLine(int line) const
{
    if (m_doc->softBreakRows() == 0)
        return false;
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    return SendScintilla(SCI_GETCHARAT, end) == Zun::SoftBreakChar &&
           SendScintilla(SCI_GETCHARAT, end + 1) != '\n';
}

QMimeData* TZunEdit::toMimeData(const QByteArray& text, bool rectangular) const
{
    if (m_doc->softBreakRows() == 0)
        return QsciScintilla::toMimeData(text, rectangular);
    return QsciScintilla::toMimeData(Zun::withoutSoftBreaks(text), rectangular);
}

void TZunEdit::noteModification(int position, int type, int length)
{
    if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    noteRowChange(position, type, length);
    // replaceRanges, and undoing or redoing it, mark the lines for every view of the
    // document.
    if (rangesDocument() == m_doc.get() || replaysRangesStep(position, type, length))
        return;
    // The change announced before this one is done by now.
    finishModification();
    ++m_edits;
    m_pending = {position, length, bool(type & SC_MOD_BEFOREINSERT)};
    finishLater();
}

void TZunEdit::finishLater()
{
    // Nothing is sent once the change is made: it is finished at the latest when control
    // is back in the event loop, earlier by the key handler, the next notice, a query of
    // the change marks or the next screen update.
    if (!m_finishQueued) {
        m_finishQueued = true;
        QMetaObject::invokeMethod(this, &TZunEdit::finishModification, Qt::QueuedConnection);
    }
}

void TZunEdit::finishModification()
{
    m_finishQueued = false;
    if (!m_pendingRanges.isEmpty()) {
        markReplacedRanges(std::exchange(m_pendingRanges, {}));
        if (m_pending.position < 0)
            announceTextChange();
    }
    if (m_pending.position < 0)
        return;
    const PendingEdit edit = m_pending;
    m_pending = PendingEdit{};
    if (!m_loading)
        markChangedLines(edit);
    announceTextChange();
}

void TZunEdit::announceTextChange()
{
    if (lines() != m_lineCount) {
        m_lineCount = lines();
        updateLineNumberWidth();
        emit linesChanged();
    }
    emit textChanged();
}

void TZunEdit::markReplacedRanges(const QList<PendingEdit>& ranges)
{
    // Most stretches share a line with the one before: no second look at it.
    long nextLine = -1;
    for (const PendingEdit& r : ranges) {
        if (r.position + r.length < nextLine)
            continue;
        nextLine = SendScintilla(SCI_POSITIONFROMLINE, long(markChangedLines(r) + 1));
    }
}

int TZunEdit::markChangedLines(const PendingEdit& edit)
{
    const int position = edit.position;
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    int last = first;
    if (edit.insertion) {
        const int length = edit.length;
        last = int(SendScintilla(SCI_LINEFROMPOSITION, position + length));
        // Whole lines inserted before a line leave that line as it was.
        if (last > first && SendScintilla(SCI_POSITIONFROMLINE, first) == position &&
            SendScintilla(SCI_POSITIONFROMLINE, last) == position + length)
            --last;
    }
    // Both views of a shared document see every change; the first one marks the line.
    for (int line = first; line <= last; ++line) {
        const int marks = int(SendScintilla(SCI_MARKERGET, line));
        if (marks & (1 << MarkUnsaved))
            continue;
        if (marks & (1 << MarkSaved))
            SendScintilla(SCI_MARKERDELETE, line, long(MarkSaved));
        SendScintilla(SCI_MARKERADD, line, long(MarkUnsaved));
    }
    return last;
}

void TZunEdit::clearChangeMarks()
{
    SendScintilla(SCI_MARKERDELETEALL, long(MarkUnsaved));
    SendScintilla(SCI_MARKERDELETEALL, long(MarkSaved));
    SendScintilla(SCI_MARKERDELETEALL, long(MarkTrim));
    m_trimHandle = -1;
}

void TZunEdit::makeMarkTable()
{
    // The component makes its table of marks per line on the first mark: a cost that grows
    // with the line count, paid here with the load rather than by the first key typed.
    if (const long last = SendScintilla(SCI_GETLINECOUNT) - 1; last > 0) {
        SendScintilla(SCI_MARKERADD, last, long(MarkTrim));
        SendScintilla(SCI_MARKERDELETE, last, long(MarkTrim));
    }
}

void TZunEdit::markChangedLinesSaved()
{
    finishModification();
    for (long line = SendScintilla(SCI_MARKERNEXT, 0L, long(1 << MarkUnsaved)); line >= 0;
         line = SendScintilla(SCI_MARKERNEXT, line + 1, long(1 << MarkUnsaved))) {
        SendScintilla(SCI_MARKERDELETE, line, long(MarkUnsaved));
        if (!(SendScintilla(SCI_MARKERGET, line) & (1 << MarkSaved)))
            SendScintilla(SCI_MARKERADD, line, long(MarkSaved));
    }
}

QList<int> TZunEdit::changedLines(bool unsavedOnly)
{
    finishModification();
    const long mask = unsavedOnly ? (1 << MarkUnsaved) : (1 << MarkUnsaved) | (1 << MarkSaved);
    QList<int> out;
    for (long line = SendScintilla(SCI_MARKERNEXT, 0L, mask); line >= 0;
         line = SendScintilla(SCI_MARKERNEXT, line + 1, mask))
        out.append(int(line));
    return out;
}

void TZunEdit::updateLineNumberWidth()
{
    // Runs on every change of the line count: the text is measured only when the number of
    // digits of the last line's number changes (or the font, which resets the count).
    int digits = kLineNumberMinDigits;
    for (int n = fileLineCount() / 10000; n > 0; n /= 10)
        ++digits;
    if (digits == m_lineNumberDigits)
        return;
    m_lineNumberDigits = digits;
    // The numbers are drawn right-aligned with a few pixels of padding: room for one digit
    // more than the widest number keeps its first digit whole in any font.
    char widest = '0';
    long widestWidth = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const char text[2] = {digit, 0};
        const long width = SendScintilla(SCI_TEXTWIDTH, uintptr_t(STYLE_LINENUMBER), text);
        if (width > widestWidth) {
            widestWidth = width;
            widest = digit;
        }
    }
    const QByteArray room(digits + 1, widest);
    setMarginWidth(
        0, int(SendScintilla(SCI_TEXTWIDTH, uintptr_t(STYLE_LINENUMBER), room.constData())));
}

// ---- keys -------------------------------------------------------------------

bool TZunEdit::event(QEvent* e)
{
    // The menu key is handled on its key press; the context-menu event some platforms send
    // after it must not open a second menu.
    if (e->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard) {
        e->accept();
        return true;
    }
    return QsciScintilla::event(e);
}

void TZunEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;

    LastKey = key;
    emit pageActivated();
    rememberCaret();
    if (key == Qt::Key_Insert && mods == Qt::ShiftModifier) {
        if (!isReadOnly())
            pasteClipboard();
        return;
    }
    if (!ctrl) {
        switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
            emit cursorTraceRequested(TraceKey);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            LastLineText = withoutLineBreak(text(caretPoint().y() - 1));
            NeedCollect = true;
            break;
        default:
            break;
        }
    }

    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl && !alt;
    bool own = true;
    if (enter && ConsoleMode && m_console)
        m_console->procEnter();
    else if (enter && CalculatorMode && (!CalculatorChecked || CalculatorChecked()) &&
             !calculateCaretLine()) {
        // A failed evaluation inserts nothing, not even the line break.
    } else if (ctrl && !alt && (key == Qt::Key_Tab || key == Qt::Key_Backtab))
        CommandDispatcher(shift || key == Qt::Key_Backtab ? cmPreviousPage : cmNextPage);
    else if (key == Qt::Key_N && mods == (Qt::ControlModifier | Qt::ShiftModifier))
        insertLineBelowCaret();
    else if (key == Qt::Key_Menu) {
        PopupFromMouse = false;
        emit popupRequested(shift, viewport()->mapToGlobal(caretPointOnScreen()));
    } else if (key == Qt::Key_End && m_smartEnd && !ctrl && !alt)
        smartEnd(shift);
    else if (!(key == Qt::Key_Tab && !mods && m_smartTab && smartTab()))
        own = false;

    if (!own) {
        const int combined = key | int(mods);
        QsciCommand* cmd = standardCommands()->boundTo(combined);
        if (cmd) {
            switch (cmd->command()) {
            case QsciCommand::CharLeftExtend:
            case QsciCommand::CharRightExtend:
            case QsciCommand::LineUpExtend:
            case QsciCommand::LineDownExtend:
                ColumnPasteMode = false;
                break;
            case QsciCommand::CharLeftRectExtend:
            case QsciCommand::CharRightRectExtend:
            case QsciCommand::LineUpRectExtend:
            case QsciCommand::LineDownRectExtend:
            case QsciCommand::PageUpRectExtend:
            case QsciCommand::PageDownRectExtend:
                ColumnPasteMode = true;
                break;
            default:
                break;
            }
        } else if (ctrl && !alt && key >= 0x20 && key < 0x7F) {
            // An unbound Ctrl chord must not type its character (Ctrl+1 would insert "1"):
            // it belongs to the window or to nobody.
            e->ignore();
            LastKey = 0;
            return;
        }
        if (!e->text().isEmpty() && e->text()[0].isPrint() && !ctrl && !alt)
            setImeOpen(false);
        const quint64 edits = m_edits;
        QsciScintilla::keyPressEvent(e);
        finishModification();
        if (m_edits != edits)
            noteEditedLine();

        if (shift && isCursorKey(key))
            procUpdateSelectionStatus();
        else if (!shift && !ctrl && isCursorKey(key) && key != Qt::Key_Home)
            emit cursorTraceRequested(TraceKey);
        else if (key == Qt::Key_Escape)
            ColumnPasteMode = false;
    } else {
        e->accept();
    }
    if (SendScintilla(SCI_GETSELECTIONEMPTY))
        emit statusTextChanged(Zun::StatusPanel::Message, QString());
    LastKey = 0;
    procCaretMoved();
    procUpdateStatusLine();
}

void TZunEdit::keyReleaseEvent(QKeyEvent* e)
{
    LastKey = e->key();
    emit pageActivated();
    QsciScintilla::keyReleaseEvent(e);
    procCaretMoved();
}

QPoint TZunEdit::caretPointOnScreen() const
{
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    return QPoint(int(SendScintilla(SCI_POINTXFROMPOSITION, 0L, pos)),
                  int(SendScintilla(SCI_POINTYFROMPOSITION, 0L, pos)) + 15);
}

void TZunEdit::insertLineBelowCaret()
{
    // Breaks the line at the caret and leaves the caret where it was.
    if (isReadOnly())
        return;
    if (!SendScintilla(SCI_GETSELECTIONEMPTY))
        SendScintilla(SCI_REPLACESEL, uintptr_t(0), "");
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    static const char* const eols[] = {"\r\n", "\r", "\n"};
    const long mode = SendScintilla(SCI_GETEOLMODE);
    SendScintilla(SCI_INSERTTEXT, pos, eols[mode >= 0 && mode <= 2 ? mode : 0]);
    SendScintilla(SCI_GOTOPOS, pos);
    noteEditedLine();
}

void TZunEdit::smartEnd(bool extend)
{
    // End goes to the last non-blank character first, and on to the real line end from there.
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, pos);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    long text = end;
    while (text > start) {
        const char c = char(SendScintilla(SCI_GETCHARAT, text - 1));
        if (c != ' ' && c != '\t')
            break;
        --text;
    }
    const long target = pos == text ? end : text;
    const long anchor = extend ? SendScintilla(SCI_GETANCHOR) : target;
    SendScintilla(SCI_SETSEL, anchor, target);
    SendScintilla(SCI_CHOOSECARETX);
    if (extend)
        procUpdateSelectionStatus();
}

bool TZunEdit::smartTab()
{
    // Tab moves to the start of the next word on the nearest non-empty line above.
    if (isReadOnly() || !SendScintilla(SCI_GETSELECTIONEMPTY))
        return false;
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    long line = SendScintilla(SCI_LINEFROMPOSITION, pos);
    const long column = SendScintilla(SCI_GETCOLUMN, pos);
    while (--line >= 0) {
        const QString above = withoutLineBreak(text(int(line)));
        if (above.trimmed().isEmpty())
            continue;
        const long abovePos = SendScintilla(SCI_FINDCOLUMN, line, column);
        const long aboveEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
        if (SendScintilla(SCI_GETCOLUMN, abovePos) < column)
            return false;
        long p = abovePos;
        const auto blank = [this](long at) {
            const char c = char(SendScintilla(SCI_GETCHARAT, at));
            return c == ' ' || c == '\t';
        };
        while (p < aboveEnd && !blank(p))
            ++p;
        while (p < aboveEnd && blank(p))
            ++p;
        if (p >= aboveEnd)
            return false;
        const long target = SendScintilla(SCI_GETCOLUMN, p);
        if (target <= column)
            return false;
        const QByteArray spaces(int(target - column), ' ');
        SendScintilla(SCI_REPLACESEL, uintptr_t(0), spaces.constData());
        noteEditedLine();
        return true;
    }
    return false;
}

// ---- mouse and input method -----------------------------------------------

void TZunEdit::mousePressEvent(QMouseEvent* e)
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // QScintilla takes Ctrl-drag for a column block on X11; Alt-drag is what users of this
    // editor know.
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::AltModifier)) {
        QMouseEvent column(e->type(), e->position(), e->scenePosition(), e->globalPosition(),
                           e->button(), e->buttons(),
                           (e->modifiers() & ~Qt::AltModifier) | Qt::ControlModifier,
                           e->pointingDevice());
        QsciScintilla::mousePressEvent(&column);
    } else
#endif
        QsciScintilla::mousePressEvent(e);
    PopupFromMouse = true;
    LastCaret = caretPoint();
    rememberCaret();
    emit cursorTraceRequested(TraceMouse);
    emit pageActivated();
    emit currentEditInfoRequested();
    emit cursorTraceRequested(TraceMouse);
    procCaretMoved();
    procUpdateStatusLine();
}

void TZunEdit::mouseMoveEvent(QMouseEvent* e)
{
    QsciScintilla::mouseMoveEvent(e);
    if (e->buttons() & Qt::LeftButton)
        procUpdateSelectionStatus();
}

void TZunEdit::inputMethodEvent(QInputMethodEvent* e)
{
    // There is no portable way to ask whether an input method is switched on: text that
    // arrives through it means on, a plain typed character means off.
    if (!e->preeditString().isEmpty() || !e->commitString().isEmpty())
        setImeOpen(true);
    const quint64 edits = m_edits;
    // Scintilla adds committed text as typing, and typing runs into one undo step with what
    // was typed before: two conversions in a row would go with one Ctrl+Z. A commit is a
    // step of its own; the composition it replaces is taken out first, outside the step (it
    // never was in the history). One ASCII character committed with nothing composed is
    // typing, as a key press is, and groups with it.
    const QString commit = e->commitString();
    const bool ownStep = !commit.isEmpty() && !isReadOnly() &&
                         (m_composing || commit.size() > 1 || commit[0].unicode() >= 0x80);
    if (ownStep) {
        if (m_composing) {
            QInputMethodEvent clear;
            QsciScintilla::inputMethodEvent(&clear);
        }
        QInputMethodEvent committed;
        committed.setCommitString(commit, e->replacementStart(), e->replacementLength());
        {
            UndoStep step(this);
            QsciScintilla::inputMethodEvent(&committed);
        }
        // A new composition can come with the commit.
        if (!e->preeditString().isEmpty()) {
            QInputMethodEvent composing(e->preeditString(), e->attributes());
            QsciScintilla::inputMethodEvent(&composing);
        }
        e->accept();
    } else {
        QsciScintilla::inputMethodEvent(e);
    }
    m_composing = !e->preeditString().isEmpty();
    finishModification();
    if (m_edits != edits)
        noteEditedLine();
}

// ---- painting -----------------------------------------------------------------

void TZunEdit::paintEvent(QPaintEvent* e)
{
    QsciScintilla::paintEvent(e);
    // The current line: a dashed line under it, nothing else.
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, pos);
    const int y =
        int(SendScintilla(SCI_POINTYFROMPOSITION, 0L, SendScintilla(SCI_POSITIONFROMLINE, line))) +
        int(SendScintilla(SCI_TEXTHEIGHT, line)) - 1;
    if (y < 0 || y >= viewport()->height())
        return;
    int left = 0;
    for (int m = 0; m < 5; ++m)
        left += int(SendScintilla(SCI_GETMARGINWIDTHN, m));
    QPainter painter(viewport());
    QPen pen(m_frameColour);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(left, y, viewport()->width(), y);
}
