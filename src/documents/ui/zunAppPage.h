#pragma once
// The tab control of the three areas (documents, projects, output).
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTabWidget>

class TZunPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TZunPageControl(QWidget* parent = nullptr);

    // Per page: the child control that last had the focus. Kept parallel to the pages:
    // entries travel with their page when pages move and go with it when it closes.
    QList<QPointer<QWidget>> FocusChildList;

    int addPage(QWidget* page, const QString& caption);
    void removePage(int index);
    void movePage(int from, int to);
    // 0 top, 1 bottom, 2 left, 3 right; other values change nothing.
    void setTabSide(int side);
};

// Tab icons of document pages: a sheet with lines for text, a sheet with digits for binary.
enum class PageKind { Text, Binary };
QIcon pageIcon(PageKind kind);
