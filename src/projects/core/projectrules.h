#pragma once
// Names, texts and small decisions of the project commands that need no window: the
// bookmark file beside a project, which files count as projects, which projects of the
// last run to reopen, the menu state of a selection, and type-ahead among siblings.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Zun {

class ProjectModel;
class ProjectNode;

// Texts of the project commands' message boxes.
inline constexpr const char* MsgCreateProjectFirst = "プロジェクトを作成して下さい。";
inline constexpr const char* MsgSelectFolder = "フォルダを選択して下さい。";
inline constexpr const char* MsgRootNotDeletable = "プロジェクトフォルダは削除できません。";
inline constexpr const char* MsgTrashNotDeletable = "ごみ箱は削除できません。";
inline constexpr const char* MsgNoGroupInTrash = "ごみ箱にはフォルダを作成できません。";
inline constexpr const char* MsgNoItemInTrash = "ごみ箱には登録できません。";
inline constexpr const char* MsgFileMissing = "このファイルは存在しません。::";
inline constexpr const char* NewProjectTabCaption = "プロジェクト-新規";
inline constexpr const char* ProjectFileSuffix = "zpr";
inline constexpr const char* BookmarkFileSuffix = "zbk";
inline constexpr int MaxOpenProjects = 2;

// The project file's folder, its name without extension, ".zbk":
// "/work/sample.zpr" -> "/work/sample.zbk".
QString bookmarkFileNameFor(const QString& projectFileName);
// The name a project is shown under: the file name without its last extension.
QString projectNameFor(const QString& projectFileName);
// A stored path as this system names the file: a backslash counts as a separator, since
// projects come from Windows too.
QString localPathOf(const QString& storedPath);
// The last component of a path (either separator; trailing separators ignored).
QString lastPathComponent(const QString& path);

// Whether the file's extension is ".zpr", ignoring ASCII case.
bool isProjectFileName(const QString& fileName);
// Whether a project of that name is open already (tab captions, ignoring ASCII case).
bool isProjectNameOpen(const QString& projectFileName, const QStringList& openTabCaptions);

// The projects of the last run to open at start: of the first two entries of the list,
// those whose file exists, in order. Nothing when reopening is switched off.
QStringList projectsToReopen(const QStringList& lastProjects, bool reopenProjects,
                             const std::function<bool(const QString&)>& exists = {});

// The state the Project menu and the project popup are enabled from:
// 0 no project, 1 nothing selected, 2/3 root without/with children, 4/5 trash empty/not,
// 6/7 other folder without/with children, 8 a file.
int projectCommandState(const ProjectModel* model, const ProjectNode* selected);

// Why a command on the selected node cannot run, as the text to show; null when it can.
// Refused: no project, nothing selected, and with `trashMessage` the trash or a node
// captioned like it (the trash of a project from elsewhere may be a plain folder).
const char* selectionRefusal(const ProjectModel* model, const ProjectNode* selected,
                             const char* trashMessage);

// The file items of the projects whose stored path holds `text`, each path once, in the
// projects' order and then tree order; nothing for an empty text.
QStringList filesContaining(const QList<const ProjectModel*>& projects, const QString& text);

// Type-ahead: the node to select when `key` is typed with `current` selected (null:
// nothing selected, the root is taken), or null when no sibling's caption starts with
// the key (compared after ASCII lower-casing). `currentExpanded`: the view shows the
// current node's children, so they are searched instead of its siblings.
ProjectNode* typeAheadTarget(const ProjectModel& model, ProjectNode* current, bool currentExpanded,
                             QChar key);

} // namespace Zun
