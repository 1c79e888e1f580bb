#include "documents/ui/zunAppPage.h"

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
    FocusChildList.insert(at, QPointer<QWidget>());
    return insertTab(at, page, caption);
}

void TZunPageControl::removePage(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index < FocusChildList.size())
        FocusChildList.removeAt(index);
    removeTab(index);
}

void TZunPageControl::movePage(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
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
