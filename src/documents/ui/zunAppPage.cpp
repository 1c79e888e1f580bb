#include "documents/ui/zunAppPage.h"

#include <QTabBar>

TZunPageControl::TZunPageControl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
}

int TZunPageControl::addPage(QWidget* page, const QString& caption)
{
    // The entry exists before the tab: adding the first tab makes it current at once, and
    // the handlers of that change (focus included) read and write the page's entry.
    FocusChildList.insert(count(), QPointer<QWidget>());
    return addTab(page, caption);
}

void TZunPageControl::removePage(int index)
{
    if (index < 0 || index >= count())
        return;
    removeTab(index);
    if (index < FocusChildList.size())
        FocusChildList.removeAt(index);
}

void TZunPageControl::movePage(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
    tabBar()->moveTab(from, to);
    if (from < FocusChildList.size() && to < FocusChildList.size())
        FocusChildList.move(from, to);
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
