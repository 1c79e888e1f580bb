#pragma once
// Private to projects/core: building node trees outside a model (loading, reading a
// directory, copying) before they are handed to it in one piece.
#include "projects/core/projectmodel.h"

namespace Zun::Internal {

struct ProjectBuilder {
    static std::unique_ptr<ProjectNode> makeNode(const QString& caption, qint32 kind,
                                                 qint32 selectedImage, qint32 itemNo,
                                                 const QString& path);
    // Appends below `parent` (a node or a holder) and returns the node.
    static ProjectNode* append(ProjectNode* parent, std::unique_ptr<ProjectNode> node);
    // The hidden node that holds the top-level nodes of a model.
    static std::unique_ptr<ProjectNode> makeHolder();
    static int height(const ProjectNode* node); // 0 for a leaf
    static int size(const ProjectNode* node);   // the node and all below it
    static void setRow(ProjectNode* node, int row) { node->m_row = row; }
    static void setParent(ProjectNode* node, ProjectNode* parent) { node->m_parent = parent; }
};

// Hands out the item numbers of one batch of additions.
class ItemNumbers {
public:
    explicit ItemNumbers(ProjectModel& model);
    qint32 next();

private:
    ProjectModel& m_model;
    bool m_started = false;
};

// The ".zpr" format. Parsing builds a holder of top-level nodes; a damaged file gives
// the 1-based line at fault and the text of the damage.
struct ParsedProject {
    std::unique_ptr<ProjectNode> top;
    int nodeCount = 0;
    qint32 lastItemNo = 0;
    int errorLine = 0; // 0: no damage
    QString error;
};
ParsedProject parseProjectBytes(const QByteArray& bytes, const QString& locale);
QByteArray projectBytes(const ProjectNode* holder);

} // namespace Zun::Internal
