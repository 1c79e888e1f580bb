#pragma once
// One document tab: its kind, its Document and the views that show it. The page widget
// itself is the tab's page, so a page goes with its tab and nothing else keeps a copy of
// what it holds.
#include "documents/ui/zunAppPage.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Zun {
class Document;
}
class TZunEdit;
class TZunEditHex;
class QTabWidget;

class TZunDocPage : public QWidget {
    Q_OBJECT
public:
    // doc is shared with the page's views: the text editors of a text page, the hex view
    // of a binary page, and the byte view a text page may show.
    TZunDocPage(PageKind kind, std::shared_ptr<Zun::Document> doc, QWidget* parent = nullptr);
    ~TZunDocPage() override;

    // The page a view (or any widget inside a page) belongs to; null outside every page.
    static TZunDocPage* of(QWidget* view);

    PageKind kind() const { return m_kind; }
    Zun::Document& document() const { return *m_doc; }
    const std::shared_ptr<Zun::Document>& sharedDocument() const { return m_doc; }

    // The tab text ("Zunforo3.txt" for an untitled page): read from the tab while the page
    // sits in one, so a rename from anywhere is seen; setting it renames the tab.
    QString caption() const;
    void setCaption(const QString& caption);

    // documents sits below editor and hex in the room order, so this header cannot include
    // their classes: the views are kept as widgets, and the typed accessors are templates
    // whose default argument is only forward-declared here. They are compiled where the
    // caller includes the class, and a static_cast needs the complete type only there.
    template <class Edit = TZunEdit> Edit* mainEdit() const
    {
        return static_cast<Edit*>(m_main.data());
    }
    // The lower pane of a divided text page; null while undivided.
    template <class Edit = TZunEdit> Edit* subEdit() const
    {
        return static_cast<Edit*>(m_sub.data());
    }
    // A binary page's only view, or the byte view a text page shows; null otherwise.
    template <class Hex = TZunEditHex> Hex* hexView() const
    {
        return static_cast<Hex*>(m_hex.data());
    }
    // The text editor that has or last had the focus; null when the hex view has it, and
    // always on a binary page.
    template <class Edit = TZunEdit> Edit* focusedEdit() const
    {
        QWidget* view = focusedView();
        return view == m_hex.data() ? nullptr : static_cast<Edit*>(view);
    }

    // The view that has or last had the focus: a view that went (the lower pane after
    // undividing, a closed byte view) hands over to the main editor or the binary view.
    QWidget* focusedView() const;
    void setFocusedView(QWidget* view);
    // Views are owned by the widget tree of the page; these only say which is which.
    void setMainEdit(QWidget* edit) { m_main = edit; }
    void setSubEdit(QWidget* edit) { m_sub = edit; }
    void setHexView(QWidget* hex) { m_hex = hex; }

private:
    bool isView(QWidget* w) const;
    QTabWidget* tabs() const;

    PageKind m_kind;
    std::shared_ptr<Zun::Document> m_doc;
    QString m_caption;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_sub;
    QPointer<QWidget> m_hex;
    QPointer<QWidget> m_focused;
};
