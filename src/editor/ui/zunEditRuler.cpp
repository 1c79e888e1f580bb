/*
 * Builds the column ruler shown above an editor: a gutter-wide box with a button on the left, a
 * read-only line of dashes and digits, and a small marker frame laid over that line. The panel
 * follows one editor at a time: watch hooks that editor's update, caret and paint signals to
 * followEditor. followEditor keeps the left box as wide as the editor's margins, shifts the ruler
 * text by the columns scrolled out of view, and moves the marker under the caret. The m_last
 * fields remember what was last applied, so that repeated notices change nothing when nothing
 * moved.
 */
#include "editor/ui/zunEditRuler.h"

#include "editor/ui/zunEditPage.h"

#include <QHBoxLayout>
#include <QToolButton>

using Sci = QsciScintillaBase;

namespace {

QColor colourOf(int value)
{
    return QColor::fromRgb(Zun::colourRgb(value));
}

} // namespace

TZunEditRuler::TZunEditRuler(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("TZunEditRuler"));
    setFrame(false);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // Ten units of one hundred characters give a scale a thousand columns long.
    setText(unitText().repeated(10));
    setCursorPosition(0);
}

QString TZunEditRuler::unitText()
{
    QString unit;
    // Each pass adds ten characters ending in the pass's digit, so the digits sit at columns 10,
    // 20 … 100 and read 0 to 9.
    for (int tens = 0; tens < 10; ++tens)
        unit += QStringLiteral("----:----") + QString::number(tens);
    return unit;
}

TZunMarker::TZunMarker(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TZunMarker"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // Clicks go through to nothing: the marker only shows where the caret is.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TZunRulerPanel::TZunRulerPanel(TZunEdit* edit, QWidget* parent) : QWidget(parent), m_edit(edit)
{
    setObjectName(QStringLiteral("RulerPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_left = new QWidget(this);
    auto* leftLayout = new QHBoxLayout(m_left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(m_left);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    leftLayout->addWidget(m_button);
    layout->addWidget(m_left);
    m_ruler = new TZunEditRuler(this);
    layout->addWidget(m_ruler, 1);
    // The marker is a child of the ruler, so the geometry followEditor gives it is in the ruler's
    // coordinates.
    m_marker = new TZunMarker(m_ruler);
    setEditFont(edit->font());
    // Cleared after the font is applied so that watch does not return early on edit == m_edit and
    // really connects the editor's signals.
    m_edit = nullptr;
    watch(edit);
}

void TZunRulerPanel::watch(TZunEdit* edit)
{
    if (!edit || edit == m_edit)
        return;
    // Every connection from the previous editor to this panel is cut, so only the new editor moves
    // the marker.
    if (m_edit)
        m_edit->disconnect(this);
    m_edit = edit;
    // Scintilla announces every caret move, scroll and margin change through SCN_UPDATEUI.
    connect(edit, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { followEditor(); });
    connect(edit, &QsciScintilla::cursorPositionChanged, this, [this] { followEditor(); });
    // A margin set to a new width sends no notice of its own; it repaints the editor.
    connect(edit, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (gutterWidth() != m_lastGutter)
            followEditor();
    });
    // With -1 in both caches, followEditor rebuilds the ruler text and places the marker once,
    // even while the panel is hidden.
    m_lastCaretX = -1;
    m_lastFirstColumn = -1;
    followEditor();
}

TZunRulerPanel* TZunRulerPanel::of(const TZunEdit* edit)
{
    // The panel sits on the page; the second pane of a divided page is a level deeper.
    for (QWidget* w = edit ? edit->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* panel = w->findChild<TZunRulerPanel*>(QStringLiteral("RulerPanel"),
                                                        Qt::FindDirectChildrenOnly))
            return panel;
    return nullptr;
}

void TZunRulerPanel::setEditFont(const QFont& font)
{
    m_ruler->setFont(font);
    m_marker->setFont(font);
    // A font set in pixels reports a point size of -1, so its pixel size (at least 1) is used
    // instead; a 9-point font gives a panel 16 pixels tall.
    m_pointSize = font.pointSize() > 0 ? font.pointSize() : qMax(1, font.pixelSize());
    setFixedHeight(m_pointSize + 7);
    m_lastCaretX = -1;
    followEditor();
}

void TZunRulerPanel::setColours(const Zun::ColourRecord& colours)
{
    QPalette p = m_ruler->palette();
    p.setColor(QPalette::Base, colourOf(Zun::colour(colours, Zun::ColourKey::RulerBg)));
    p.setColor(QPalette::Text, colourOf(Zun::colour(colours, Zun::ColourKey::RulerFg)));
    m_ruler->setPalette(p);
    QPalette m = m_marker->palette();
    m.setColor(QPalette::Window, colourOf(Zun::colour(colours, Zun::ColourKey::Marker)));
    m_marker->setPalette(m);
}

int TZunRulerPanel::gutterWidth() const
{
    if (!m_edit)
        return 0;
    int width = 0;
    const int margins = int(m_edit->SendScintilla(Sci::SCI_GETMARGINS));
    for (int i = 0; i < margins; ++i)
        width += int(m_edit->SendScintilla(Sci::SCI_GETMARGINWIDTHN, long(i)));
    return width;
}

void TZunRulerPanel::followEditor()
{
    if (!m_edit)
        return;
    const int gutter = gutterWidth();
    if (gutter != m_lastGutter) {
        m_lastGutter = gutter;
        m_left->setFixedWidth(gutter);
    }
    // While hidden, the marker is placed once after a reset (m_lastCaretX below 0); later notices
    // stop here, after the gutter width has been kept up to date.
    if (!isVisible() && m_lastCaretX >= 0)
        return;
    // Scrolled sideways, the ruler starts at the first column shown.
    const int charWidth = qMax(1, m_ruler->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // The horizontal scroll offset in pixels over the width of '0' gives whole columns scrolled:
    // 80 pixels at 8 per character is 10, and the ruler drops its first ten characters.
    const int firstColumn = int(m_edit->SendScintilla(Sci::SCI_GETXOFFSET)) / charWidth;
    if (firstColumn != m_lastFirstColumn) {
        m_lastFirstColumn = firstColumn;
        m_ruler->setText(TZunEditRuler::unitText().repeated(10).mid(firstColumn));
        m_ruler->setCursorPosition(0);
    }
    const long caret = m_edit->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int x = int(m_edit->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, caret));
    const int h = height();
    m_lastCaretX = x;
    // The caret's x counts from the editor's left edge, gutter included, so the gutter is taken
    // off to get ruler coordinates. The marker sits at half height and is a quarter of the panel
    // tall: with a panel 16 pixels high it starts at y 8 and is 4 pixels tall.
    m_marker->setGeometry(x - gutter - 2, h / 2, m_pointSize, qMax(1, h / 4));
    // Keeps the marker painted above the ruler's text.
    m_marker->raise();
}
