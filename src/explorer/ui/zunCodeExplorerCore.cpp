#include "explorer/ui/zunCodeExplorerCore.h"

#include "documents/core/softbreaks.h"
#include "editor/ui/SynHighlighterZun.h"
#include "editor/ui/zunEditPage.h"
#include "explorer/core/outlinecolumns.h"

#include <QByteArrayView>
#include <QHash>
#include <vector>

using namespace Zun;

namespace {

// Lines as the editor counts them: CR, LF and CR LF each end one; the text after the last
// break is a line too, even when empty.
QStringList editorLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

// The last node made at or above the caret; nodes are in creation order.
int selectedFor(const Outline& outline, int caretLine)
{
    int selected = -1;
    for (size_t i = 0; i < outline.nodes.size(); ++i)
        if (outline.nodes[i].data.StartLine <= caretLine)
            selected = int(i);
    return selected;
}

} // namespace

TZunCodeExplorerCore::TZunCodeExplorerCore(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
}

void TZunCodeExplorerCore::Parse()
{
    if (!Editor)
        return;
    // The document's own bytes, without a copy: hashing them is far cheaper than a parse.
    const auto* bytes = static_cast<const char*>(
        Editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const qsizetype length = Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const QByteArrayView text(bytes, bytes ? length : 0);
    const size_t hash = qHash(text);
    const Scanner& scanner = Editor->highlighter()->scanner();

    const bool unchanged =
        m_cache.valid && m_cache.hash == hash && m_cache.length == text.size() &&
        m_cache.extension == Extension && m_cache.comments == scanner.comments() &&
        m_cache.stringDelim == scanner.stringDelim() && m_cache.keyWords == scanner.keyWords();
    if (!unchanged) {
        // A line cut into rows is read whole: a declaration a display break falls into is
        // still one. The nodes then point at the first row of their line.
        if (Editor->doc().softBreakRows() > 0) {
            QByteArray lines(text.data(), text.size());
            Zun::stripSoftBreaks(lines);
            m_cache.outline =
                parseOutlineWithScanner(Extension, editorLines(QString::fromUtf8(lines)), scanner,
                                        Editor->fileLineOfRow(CaretLine - 1) + 1);
            for (OutlineNode& node : m_cache.outline.nodes) {
                if (node.data.StartLine > 0)
                    node.data.StartLine = Editor->firstRowOfFileLine(node.data.StartLine - 1) + 1;
                if (node.data.EndLine > 0)
                    node.data.EndLine = Editor->firstRowOfFileLine(node.data.EndLine - 1) + 1;
            }
        } else {
            m_cache.outline = parseOutlineWithScanner(
                Extension, editorLines(QString::fromUtf8(text)), scanner, CaretLine);
        }
        m_cache.valid = true;
        m_cache.hash = hash;
        m_cache.length = text.size();
        m_cache.extension = Extension;
        m_cache.comments = scanner.comments();
        m_cache.stringDelim = scanner.stringDelim();
        m_cache.keyWords = scanner.keyWords();
        ++m_parseCount;
    }
    fill(m_cache.outline, selectedFor(m_cache.outline, CaretLine));
}

void TZunCodeExplorerCore::fill(const Outline& outline, int selected)
{
    std::vector<QTreeWidgetItem*> items;
    items.reserve(outline.nodes.size());
    QList<QTreeWidgetItem*> top;
    for (const OutlineNode& node : outline.nodes) {
        auto* item = new QTreeWidgetItem(QStringList{node.caption});
        item->setData(0, StartLineRole, node.data.StartLine);
        item->setData(0, EndLineRole, node.data.EndLine);
        item->setData(0, EndTextRole, node.data.EndText);
        item->setData(0, KindRole, int(node.kind));
        item->setToolTip(0, node.caption);
        // A parent always comes before its children.
        if (node.parent >= 0 && size_t(node.parent) < items.size())
            items[node.parent]->addChild(item);
        else
            top << item;
        items.push_back(item);
    }
    addTopLevelItems(top);
    if (selected >= 0 && size_t(selected) < items.size())
        setCurrentItem(items[selected]);
}

void TZunCodeExplorerCore::Clear()
{
    if (topLevelItemCount() > 0)
        clear();
}

TZunCodeDeclData TZunCodeExplorerCore::declData(const QTreeWidgetItem* item)
{
    TZunCodeDeclData d;
    if (!item)
        return d;
    d.StartLine = item->data(0, StartLineRole).toInt();
    d.EndLine = item->data(0, EndLineRole).toInt();
    d.EndText = item->data(0, EndTextRole).toString();
    return d;
}
