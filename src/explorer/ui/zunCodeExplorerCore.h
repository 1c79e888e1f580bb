#pragma once
// The outline tree of one document: a tree view filled from the core parsers' Outline.
#include "editor/core/scanner.h"
#include "explorer/core/outline.h"

#include <QPointer>
#include <QTreeWidget>

class TZunEdit;

class TZunCodeExplorerCore : public QTreeWidget {
    Q_OBJECT
public:
    // Item data roles of the node record.
    enum Role : int {
        StartLineRole = Qt::UserRole,
        EndLineRole,
        EndTextRole,
        KindRole,
    };

    explicit TZunCodeExplorerCore(QWidget* parent = nullptr);

    // Set by the caller before each parse.
    QPointer<TZunEdit> Editor;
    int CaretLine = 0; // 1-based
    QString Extension; // with its dot, compared case-sensitively

    // Fills the tree from Editor's text with the parser chosen by Extension; the caller
    // clears first. The last node at or above CaretLine becomes the selected one. An
    // unchanged text (same bytes, extension and scanner words) is not parsed again.
    void Parse();
    void Clear();

    static Zun::TZunCodeDeclData declData(const QTreeWidgetItem* item);
    // How many times Parse really ran a parser (an unchanged text reuses the last outline).
    int parseCount() const { return m_parseCount; }

private:
    void fill(const Zun::Outline& outline, int selected);

    // The last parse, keyed by a hash of the document's UTF-8 bytes and what else decides
    // the outline. Kept across Clear: the tree is cleared before every parse.
    struct Cache {
        bool valid = false;
        size_t hash = 0;
        qsizetype length = 0;
        QString extension;
        Zun::CommentStyles comments;
        Zun::StringDelim stringDelim = Zun::StringDelim::SingleQuote;
        QStringList keyWords;
        Zun::Outline outline;
    };
    Cache m_cache;
    int m_parseCount = 0;
};
