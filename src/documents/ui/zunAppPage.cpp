/*
 * A tab widget for the application's areas, whose FocusChildList runs parallel to its tabs.
 * Adding, removing and moving pages changes the list before the tabs, so that handlers reacting to
 * the tab change find the matching entry. Tabs are placed by a numeric side code. Tab icons for
 * text and binary document pages are painted once per kind and cached.
 */
#include "documents/ui/zunAppPage.h"

#include <QPainter>
#include <QPixmap>
#include <QTabBar>

TZunPageControl::TZunPageControl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
}

// The list changes before the tabs do: changing the tabs emits currentChanged, whose
// handlers already read the entry of the page that becomes current.
int TZunPageControl::addPage(QWidget* page, const QString& caption)
{
    const int at = count();
    // A new page starts with an empty pointer: no child of it has had the focus yet.
    FocusChildList.insert(at, QPointer<QWidget>());
    return insertTab(at, page, caption);
}

void TZunPageControl::removePage(int index)
{
    if (index < 0 || index >= count())
        return;
    // The check keeps removeAt inside the list when it holds fewer entries than there are tabs;
    // the tab is removed either way.
    if (index < FocusChildList.size())
        FocusChildList.removeAt(index);
    removeTab(index);
}

void TZunPageControl::movePage(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
    // Entries move only when both indexes exist in the list; otherwise only the tab moves.
    if (from < FocusChildList.size() && to < FocusChildList.size())
        FocusChildList.move(from, to);
    tabBar()->moveTab(from, to);
}

void TZunPageControl::setTabSide(int side)
{
    switch (side) {
    case 0: setTabPosition(QTabWidget::North); break;
    case 1: setTabPosition(QTabWidget::South); break;
    case 2: setTabPosition(QTabWidget::West); break;
    case 3: setTabPosition(QTabWidget::East); break;
    default: break;
    }
}

QIcon pageIcon(PageKind kind)
{
    // Drawn once per kind; 16 px like the tree's images.
    static QIcon icons[2];
    // Slot 0 holds the text icon and slot 1 the binary icon.
    QIcon& icon = icons[kind == PageKind::Text ? 0 : 1];
    // Only the first call per kind paints; later calls return the cached icon.
    if (!icon.isNull())
        return icon;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    // With a one-pixel pen the outline covers x 2 to 13 and y 0 to 15, the full height of the
    // pixmap.
    p.drawRect(2, 0, 11, 15);
    if (kind == PageKind::Text) {
        p.setPen(QColor(40, 80, 160));
        // Four lines at y 3, 6, 9 and 12; the last one stops at x 8, like the short end of a
        // paragraph.
        for (int y = 3; y <= 12; y += 3)
            p.drawLine(4, y, y == 12 ? 8 : 11, y);
    } else {
        QFont f;
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(160, 60, 40));
        // Two rows of 7-pixel digits, one in the upper half of the sheet and one in the lower
        // half.
        p.drawText(QRect(3, 1, 10, 7), Qt::AlignCenter, QStringLiteral("01"));
        p.drawText(QRect(3, 8, 10, 7), Qt::AlignCenter, QStringLiteral("10"));
    }
    p.end();
    icon = QIcon(pm);
    return icon;
}
