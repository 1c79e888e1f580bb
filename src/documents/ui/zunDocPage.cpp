/*
 * A widget that serves as one document tab's page. It holds the shared Document and guarded
 * pointers to the page's views. The caption is read from and written to the owning tab whenever
 * the page sits in one, and is also stored for when it does not. Focus tracking accepts only the
 * page's own views, and when the remembered view is gone it falls back to the main editor, or else
 * to the hex view.
 */
#include "documents/ui/zunDocPage.h"

#include "documents/core/document.h"

#include <QTabWidget>

TZunDocPage::TZunDocPage(PageKind kind, std::shared_ptr<Zun::Document> doc, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_doc(std::move(doc))
{
    // document() dereferences the pointer without a check, so a page must never be built without
    // one.
    Q_ASSERT(m_doc);
    setObjectName(QStringLiteral("TabSheetZunEdit"));
}

TZunDocPage::~TZunDocPage() = default;

TZunDocPage* TZunDocPage::of(QWidget* view)
{
    // Walks up the parent chain, so any widget nested in a page finds it; the nearest enclosing
    // page wins.
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* page = qobject_cast<TZunDocPage*>(w))
            return page;
    return nullptr;
}

QTabWidget* TZunDocPage::tabs() const
{
    // A page in a tab widget is a child of its stack, whose parent is the tab widget.
    QWidget* stack = parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    // The indexOf check keeps the grandparent from being taken as the owner when the page sits in
    // some other stack under a tab widget that does not list it.
    return tabs && tabs->indexOf(const_cast<TZunDocPage*>(this)) >= 0 ? tabs : nullptr;
}

QString TZunDocPage::caption() const
{
    if (QTabWidget* t = tabs())
        return t->tabText(t->indexOf(const_cast<TZunDocPage*>(this)));
    return m_caption;
}

void TZunDocPage::setCaption(const QString& caption)
{
    // Also stored, so the caption survives while the page is outside a tab.
    m_caption = caption;
    if (QTabWidget* t = tabs())
        t->setTabText(t->indexOf(this), caption);
}

bool TZunDocPage::isView(QWidget* w) const
{
    // A QPointer reads null once its view is deleted, and null is excluded, so a deleted view
    // never counts as a view.
    return w && (w == m_main.data() || w == m_sub.data() || w == m_hex.data());
}

QWidget* TZunDocPage::focusedView() const
{
    if (isView(m_focused.data()))
        return m_focused.data();
    return m_main ? m_main.data() : m_hex.data();
}

void TZunDocPage::setFocusedView(QWidget* view)
{
    // Widgets that are not views of this page are ignored, so m_focused only ever names one of
    // them.
    if (isView(view))
        m_focused = view;
}
