/*
 * Styles the editor's text with the core scanner through QScintilla's container-lexer interface.
 * styleLines scans whole lines in chunks, writes one style byte per text byte, and saves each
 * line's ending range state as the line state the next line starts from. trackModification follows
 * edits through the notices sent before each change, keeping m_validEnd, m_dirtyEnd and the gap
 * bounds as document positions. With these, styleLines can stop as soon as a line ends in its old
 * state. A far request styles only its tail at once and hands the skipped lines to styleGapRun on
 * a timer; restyleShown resets all this bookkeeping.
 */
#include "editor/ui/SynHighlighterZun.h"

#include <Qsci/qsciscintilla.h>

#include <cstring>

using namespace Zun;
using Sci = QsciScintillaBase;

namespace {

// Lines are styled in runs of about this many bytes: one text pointer and one style call per
// run instead of per line.
constexpr int kChunkBytes = 64 * 1024;
// A request for more than this is styled near its end at once and the rest in the
// background (about 200 MB/s: a few frames at most for the part styled at once).
constexpr int kFarBytes = 4 * 1024 * 1024;
// How much before a far request's end is styled at once. Example: a request 0 to 5,242,880 styles
// from the start of the line holding 4,194,304 up to the end.
constexpr int kNearBytes = 1024 * 1024;
// Bytes styled per background run: a few milliseconds of the event loop each.
constexpr int kGapRunBytes = 1024 * 1024;

// Line states are read back as long; anything outside 0 to Preprocessor is taken as None.
RangeState rangeStateOf(long value)
{
    return value >= 0 && value <= int(RangeState::Preprocessor) ? RangeState(value)
                                                                : RangeState::None;
}

} // namespace

TSynZunSyn::TSynZunSyn(QObject* parent) : QsciLexerCustom(parent)
{
    // Enter keeps the previous line's indentation; the scanner knows no blocks.
    setAutoIndentStyle(QsciScintilla::AiMaintain);
    // Black on white until setColours gives the real colours.
    m_fore.fill(QColor(Qt::black));
    m_back.fill(QColor(Qt::white));
    m_tokens.reserve(256);
    // A zero-interval single-shot timer queues each background run behind pending events;
    // styleGapRun starts it again until the gap is done.
    m_gapTimer = new QTimer(this);
    m_gapTimer->setSingleShot(true);
    m_gapTimer->setInterval(0);
    connect(m_gapTimer, &QTimer::timeout, this, &TSynZunSyn::styleGapRun);
}

const char* TSynZunSyn::language() const
{
    return "General";
}

QString TSynZunSyn::description(int style) const
{
    if (style < 0 || style >= AttributeCount)
        return QString();
    return attributeName(Attribute(style));
}

QColor TSynZunSyn::defaultColor(int style) const
{
    // Styles outside the attribute range fall back to the identifier's colours.
    return style >= 0 && style < AttributeCount ? m_fore[style]
                                                : m_fore[int(Attribute::Identifier)];
}

QColor TSynZunSyn::defaultPaper(int style) const
{
    return style >= 0 && style < AttributeCount ? m_back[style]
                                                : m_back[int(Attribute::Identifier)];
}

QFont TSynZunSyn::defaultFont(int style) const
{
    QFont f = m_font;
    f.setItalic(false);
    // Bold comes from the attribute alone; italic is cleared whatever the base font has.
    f.setBold(style >= 0 && style < AttributeCount && attributeBold(Attribute(style)));
    return f;
}

void TSynZunSyn::setEditor(QsciScintilla* ed)
{
    // Stops the old editor's change notices from shifting this instance's positions, which are
    // reset just below for the new document.
    if (editor())
        disconnect(editor(), &QsciScintillaBase::SCN_MODIFIED, this, nullptr);
    QsciLexerCustom::setEditor(ed);
    m_validEnd = m_dirtyEnd = 0;
    m_gapStart = m_gapEnd = -1;
    m_gapTimer->stop();
    if (!ed)
        return;
    // Positions are followed through the notices sent before each change.
    const long mask = ed->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    // Scintilla only sends the before-insert and before-delete notices when they are in the mask;
    // OR-ing keeps the bits already asked for.
    ed->SendScintilla(Sci::SCI_SETMODEVENTMASK,
                      mask | Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
    connect(ed, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                trackModification(position, type, length);
            });
}

void TSynZunSyn::trackModification(int position, int type, int length)
{
    // Gap bounds move with the text. Example: gap [1000, 5000) and 200 bytes deleted at 900 gives
    // [900, 4800). A bound inside the deleted text moves to its start. An insertion exactly at a
    // bound leaves it in place.
    if (m_gapStart >= 0) {
        const bool insertion = type & Sci::SC_MOD_BEFOREINSERT;
        const auto follow = [&](int& at) {
            if (insertion) {
                if (at > position)
                    at += length;
            } else if (type & Sci::SC_MOD_BEFOREDELETE) {
                if (at >= position + length)
                    at -= length;
                else if (at > position)
                    at = position;
            }
        };
        follow(m_gapStart);
        follow(m_gapEnd);
    }
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        // Only changes before m_validEnd matter. Example: validEnd 10000, dirtyEnd 0, 5 bytes
        // inserted at 300 gives validEnd 10005 and dirtyEnd 305, so no jump is taken before the
        // new text.
        if (position < m_validEnd) {
            m_validEnd += length;
            if (m_dirtyEnd > position)
                m_dirtyEnd += length;
            m_dirtyEnd = qMax(m_dirtyEnd, position + length);
        }
    } else if (type & Sci::SC_MOD_BEFOREDELETE) {
        if (position < m_validEnd) {
            const int end = position + length;
            // Example: validEnd 10000 and 50 bytes deleted at 9980 reaches past it, so validEnd
            // becomes 9980. The same delete at 100 gives 9950, and dirtyEnd rises to at least 100.
            m_validEnd = end <= m_validEnd ? m_validEnd - length : position;
            if (m_dirtyEnd > position)
                m_dirtyEnd = end <= m_dirtyEnd ? m_dirtyEnd - length : position;
            m_dirtyEnd = qMax(m_dirtyEnd, position);
        }
    }
}

void TSynZunSyn::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    if (end - start > kFarBytes) {
        const int nearLine = int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, end - kNearBytes));
        const int nearStart = int(ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, nearLine));
        // If start already lies in the first line of the near part, the request is styled as
        // usual.
        if (nearStart > start) {
            // A second far request widens the pending gap instead of replacing it.
            m_gapStart = m_gapStart >= 0 ? qMin(m_gapStart, start) : start;
            m_gapEnd = qMax(m_gapEnd, nearStart);
            // The guess is whatever state is stored for the line before nearStart, even one left
            // by older text.
            m_gapGuess = nearLine > 0 ? int(ed->SendScintilla(Sci::SCI_GETLINESTATE, nearLine - 1))
                                      : 0;
            m_gapChecked = false;
            // styleLines raises m_validEnd to where it stops; putting it back at or below start
            // keeps jumps out of text styled from the guess.
            const int validEnd = qMin(m_validEnd, start);
            styleLines(nearStart, end);
            // Nothing after the gap counts as styled from a known state until it is confirmed.
            m_validEnd = validEnd;
            m_gapTimer->start();
            return;
        }
    }
    styleLines(start, end);
}

// One run of the lines a far request skipped, styled from the true state. The component's
// styled end stays where the paint left it, so it asks for nothing again; the run's new
// styles repaint themselves.
void TSynZunSyn::styleGapRun()
{
    QsciScintilla* ed = editor();
    if (!ed || m_gapStart < 0)
        return;
    const int styledEnd = int(ed->SendScintilla(Sci::SCI_GETENDSTYLED));
    const int length = int(ed->SendScintilla(Sci::SCI_GETLENGTH));
    // Once the gap has been styled up to m_gapEnd, the state before m_gapEnd is the true one. If
    // it differs from the guess, the gap stretches to the paint's styled end so the guessed lines
    // are styled again. This is checked only once.
    if (m_gapStart >= m_gapEnd && !m_gapChecked) {
        // Arrived where the guess began: were the lines after it styled from the true state?
        m_gapChecked = true;
        const int line = int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, m_gapEnd));
        const int truth = line > 0 ? int(ed->SendScintilla(Sci::SCI_GETLINESTATE, line - 1)) : 0;
        if (truth != m_gapGuess)
            m_gapEnd = qMax(m_gapEnd, styledEnd);
    }
    // The gap is finished, or what is left lies past the styled end or the document: clearing it
    // stops the timer chain.
    if (m_gapStart >= m_gapEnd || m_gapStart >= qMin(styledEnd, length)) {
        m_gapStart = m_gapEnd = -1;
        return;
    }
    // A run ends at kGapRunBytes, at m_gapEnd or at the paint's styled end, whichever comes first.
    // styleLines finishes whole lines, so the next gap start is read from where styling actually
    // stopped.
    styleLines(m_gapStart, qMin(qMin(m_gapEnd, styledEnd), m_gapStart + kGapRunBytes));
    m_gapStart = int(ed->SendScintilla(Sci::SCI_GETENDSTYLED));
    // Puts Scintilla's styled end back where the paint left it, so the editor does not ask again
    // for text it has already styled.
    if (styledEnd > m_gapStart)
        ed->SendScintilla(Sci::SCI_STARTSTYLING, styledEnd);
    m_gapTimer->start();
}

void TSynZunSyn::styleLines(int start, int end)
{
    QsciScintilla* ed = editor();
    const int length = int(ed->SendScintilla(Sci::SCI_GETLENGTH));
    const int lineCount = int(ed->SendScintilla(Sci::SCI_GETLINECOUNT));
    end = qMin(end, length);
    int line = int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, start));
    int pos = int(ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
    // Styling begins at the start of start's line, in the state the line before it ended in.
    RangeState state = line > 0 ? rangeStateOf(ed->SendScintilla(Sci::SCI_GETLINESTATE, line - 1))
                                : RangeState::None;
    const auto lineStart = [&](int l) {
        // The position after the last line is the document length.
        return l < lineCount ? int(ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, l)) : length;
    };
    bool jumped = false;
    ed->SendScintilla(Sci::SCI_STARTSTYLING, pos);
    while (pos < end && line < lineCount) {
        const int lastLine = qMax(
            line, int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, qMin(end, pos + kChunkBytes))));
        const int chunkEnd = lineStart(lastLine + 1);
        const auto* text = reinterpret_cast<const char*>(
            ed->SendScintilla(Sci::SCI_GETRANGEPOINTER, pos, long(chunkEnd - pos)));
        // One style byte per document byte of the chunk; token starts are offsets within their
        // line, so each line's bytes begin at offset.
        m_styles.resize(size_t(chunkEnd - pos));
        int offset = 0;
        int jumpTo = -1;
        for (int l = line; l <= lastLine; ++l) {
            const int next = lineStart(l + 1);
            const int lineLength = next - (pos + offset);
            state = m_scanner.scanLine(QByteArrayView(text + offset, lineLength), state, m_tokens);
            char* styles = m_styles.data() + offset;
            for (const Token& t : m_tokens)
                std::memset(styles + t.start, int(attributeOf(t.kind)), size_t(t.length));
            offset += lineLength;
            const int old = int(ed->SendScintilla(Sci::SCI_GETLINESTATE, l));
            // A changed end state is stored, because the next line's styles depend on it.
            if (old != int(state))
                ed->SendScintilla(Sci::SCI_SETLINESTATE, l, long(state));
            else if (next >= m_dirtyEnd && m_validEnd > next) {
                // The rest of the old styling starts from this same state on unchanged text.
                const int target =
                    m_validEnd >= length
                        ? length
                        : lineStart(int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, m_validEnd)));
                if (target > next) {
                    jumpTo = target;
                    line = l + 1;
                    break;
                }
            }
        }
        // Only the bytes styled so far are sent; after a jump this is less than the chunk.
        if (offset > 0)
            ed->SendScintilla(Sci::SCI_SETSTYLINGEX, offset, m_styles.data());
        if (jumpTo >= 0) {
            jumped = true;
            // Moves the styling position to the target, so the next chunk's styles land there; the
            // state is reloaded from the line before it.
            ed->SendScintilla(Sci::SCI_STARTSTYLING, jumpTo);
            pos = jumpTo;
            line = int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, pos));
            if (pos >= length)
                break;
            state = line > 0 ? rangeStateOf(ed->SendScintilla(Sci::SCI_GETLINESTATE, line - 1))
                             : RangeState::None;
            continue;
        }
        pos += offset;
        line = lastLine + 1;
    }
    const int styledTo = int(ed->SendScintilla(Sci::SCI_GETENDSTYLED));
    // Raises the valid end and clears the dirty mark only when a jump was taken or styling reached
    // the old valid end. Otherwise the edited span beyond styledTo is still unconfirmed.
    if (jumped || styledTo >= m_validEnd) {
        m_validEnd = qMax(m_validEnd, styledTo);
        m_dirtyEnd = 0;
    }
}

void TSynZunSyn::restyleShown()
{
    // After a scanner change no old style may be reused, so nothing counts as valid and no gap is
    // pending.
    m_validEnd = m_dirtyEnd = 0;
    m_gapStart = m_gapEnd = -1;
    m_gapTimer->stop();
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    // Only marks everything unstyled; the next paint styles what it shows.
    ed->SendScintilla(Sci::SCI_STARTSTYLING, 0L);
    ed->viewport()->update();
}

void TSynZunSyn::setConfig(const ScannerConfig& config)
{
    m_scanner.setConfig(config);
    restyleShown();
}

void TSynZunSyn::setConstants(const QStringList& words)
{
    m_scanner.setConstants(words);
    restyleShown();
}

HighlightChoice TSynZunSyn::applyChoice(const QList<HighlightGroup>& groups,
                                        const QString& fileName)
{
    HighlightChoice choice = chooseHighlight(groups, fileName, m_scanner.config());
    // DefaultFilter is set before setConfig restyles, and the choice is worked out from the
    // current config.
    DefaultFilter = choice.filter;
    setConfig(choice.config);
    return choice;
}

void TSynZunSyn::setColours(const std::array<QColor, AttributeCount>& foreground,
                            const QColor& background, const QColor& constantForeground,
                            const QColor& constantBackground)
{
    for (int s = 0; s < AttributeCount; ++s) {
        // The constant attribute has its own foreground and background; every other style shares
        // one background.
        const bool constant = s == int(Attribute::Constant);
        m_fore[s] = constant ? constantForeground : foreground[s];
        m_back[s] = constant ? constantBackground : background;
        setColor(m_fore[s], s);
        setPaper(m_back[s], s);
    }
}

void TSynZunSyn::setBaseFont(const QFont& font)
{
    m_font = font;
    // Each style gets defaultFont, so the bold rule follows the new base font.
    for (int s = 0; s < AttributeCount; ++s)
        setFont(defaultFont(s), s);
}
