/*
 * Holds one constant table of command definitions per menu category and hands them out by
 * category; an entry's index in its table is its number in the shortcut file. defaultShortcutLines
 * walks the categories in enum order and writes one block per category: a [section] line, then
 * index=key; lines, with a blank line between blocks. categorySection and commands both map the
 * enum onto parallel lists, so a new category needs the enum, kMenuCategoryCount, the names array
 * and the switch changed together. listCaption trims captions for display in lists.
 */
#include "tools/core/commandtable.h"

namespace Zun {

namespace {

// Entries must keep their order, because moving one changes its index and so the shortcut-file key
// and enabling row it answers to. enabledStates is a bit set read by commandEnabled: for example,
// 0x009 has bits 0 and 3, so the command is enabled in states 0 and 3 only.
constexpr CommandDef k_file[] = {
    {"menuFileNewFile", "新規作成(&N)", "Ctrl+N", 0x00f},
    {"menuFileOpen", "開く(&O)", "Ctrl+O", 0x00f},
    {"menuFileOpenBin", "バイナリモードで開く(&B)", "Ctrl+H", 0x00f},
    {"menuFilePrint", "印刷(&P)", "Ctrl+P", 0x00b},
    {"menuFileSave", "保存(&S)", "Ctrl+S", 0x009},
    {"menuFileSaveAs", "別名で保存(&A)", "Shift+Ctrl+A", 0x00b},
    {"menuFileConvertEncoding", "エンコード(&E)", "", 0x001},
    {"menuFileConvertLineEnding", "改行コード(&R)", "", 0x001},
    {"menuFileHistorys", "履歴(&H)", "", 0x00f},
    {"menuFileClose", "閉じる(&C)", "Ctrl+F4", 0x00b},
    {"menuFileAppExit", "終了(&X)", "Ctrl+Q", 0x00f},
};
// An empty defaultKey, as most entries here have, makes the default file give that command the key
// Unknown.
constexpr CommandDef k_edit[] = {
    {"menuEditUndo", "戻す(&U)", "Ctrl+Z", 0x000},
    {"menuEditRedo", "やり直す(&R)", "Shift+Ctrl+Z", 0x000},
    {"menuEditCopy", "コピー(&C)", "Ctrl+C", 0x00b},
    {"menuEditPaste", "貼り付け(&P)", "Ctrl+V", 0x009},
    {"menuEditSelWord", "一語選択(&W)", "F8", 0x003},
    {"menuEditSelWordEx", "一語選択拡張(&E)", "Shift+F8", 0x003},
    {"menuEditSelWordCopy", "一語選択コピー(&D)", "Ctrl+F8", 0x003},
    {"menuEditInsert", "挿入(&I)", "", 0x001},
    {"menuEditInsIndent", "インデント(&I)", "Ctrl+I", 0x001},
    {"menuEditInsUnIndent", "アンインデント(&U)", "Ctrl+U", 0x001},
    {"menuEditInsStringToFirst", "行頭に文字列を挿入(&F)", "", 0x001},
    {"menuEditInsStringToPos", "行中に文字列を挿入(&M)", "", 0x001},
    {"menuEditInsStringToEnd", "行末に文字列を挿入(&E)", "", 0x001},
    {"menuEditInsTime", "時間を挿入(&T)", "Alt+D", 0x001},
    {"menuEditInsDate", "日付を挿入(&D)", "Ctrl+D", 0x001},
    {"menuEditInsText00", "(&0)", "", 0x001},
    {"menuEditInsText01", "(&1)", "", 0x001},
    {"menuEditInsText02", "(&2)", "", 0x001},
    {"menuEditInsText03", "(&3)", "", 0x001},
    {"menuEditInsText04", "(&4)", "", 0x001},
    {"menuEditInsText05", "(&5)", "", 0x001},
    {"menuEditInsText06", "(&6)", "", 0x001},
    {"menuEditInsText07", "(&7)", "", 0x001},
    {"menuEditInsText08", "(&8)", "", 0x001},
    {"menuEditInsText09", "(&9)", "", 0x001},
    {"menuEditConvert", "変換(&V)", "", 0x001},
    {"menuEditConvertToLower", "小文字化(&L)", "", 0x001},
    {"menuEditConvertToUpper", "大文字化(&U)", "", 0x001},
    {"menuEditConvertToZen", "全角に変換(&W)", "", 0x001},
    {"menuEditConvertToHan", "半角に変換(&S)", "", 0x001},
    {"menuEditConvertToHira", "ひらがなに変換(&H)", "", 0x001},
    {"menuEditConvertToKata", "カタカナに変換(&K)", "", 0x001},
    {"menuEditConvertTabSpace", "タブ空白変換(&T)", "", 0x001},
    {"menuEditConvertTabToSpace2", "タブ ⇒ 空白&2", "", 0x001},
    {"menuEditConvertTabToSpace4", "タブ ⇒ 空白&4", "", 0x001},
    {"menuEditConvertTabToSpace8", "タブ ⇒ 空白&8", "", 0x001},
    {"menuEditConvertSpace2ToTab", "空白&2 ⇒ タブ", "", 0x001},
    {"menuEditConvertSpace4ToTab", "空白&4 ⇒ タブ", "", 0x001},
    {"menuEditConvertSpace8ToTab", "空白&8 ⇒ タブ", "", 0x001},
    {"menuEditConvertComment", "コメント(&C)", "", 0x001},
    {"menuEditConvertStrToLineComment", "行コメントを設定(&L)", "F9", 0x001},
    {"menuEditConvertStrToDelLineComment", "行コメントを解除(&M)", "Shift+F9", 0x001},
    {"menuEditConvertStrToBlockComment", "範囲コメントを設定(&B)", "F10", 0x001},
    {"menuEditConvertStrToDelBlockComment", "範囲コメントを解除(&C)", "Shift+F10", 0x001},
    {"menuEditSort", "行並べ替え(&S)", "", 0x001},
    {"menuEditSortAscend", "昇順(&A)", "", 0x000},
    {"menuEditSortDescend", "降順(&D)", "", 0x000},
    {"menuEditSortOneUp", "一つ上(&U)", "Alt+Up", 0x001},
    {"menuEditSortOneDown", "一つ下(&N)", "Alt+Down", 0x001},
};
// The last entry is index 26, the first index not written to the default file, because
// k_searchInShortcutFile is 26.
constexpr CommandDef k_search[] = {
    {"menuSearchWord", "検索(&S)", "Ctrl+F", 0x01b},
    {"menuSearchNext", "次を検索(&N)", "F3", 0x01b},
    {"menuSearchPreview", "前を検索(&P)", "Shift+F3", 0x01b},
    {"menuSearchInFiles", "ファイルから検索(&F)", "Shift+Ctrl+F", 0x007},
    {"menuSearchReplace", "置換(&R)", "Ctrl+R", 0x009},
    {"menuReplaceInFiles", "ファイルから置換(&E)", "Shift+Ctrl+R", 0x005},
    {"menuSearchReplaceInFilesStop", "検索・置換を中止(&T)", "", 0x023},
    {"menuSearchJumpOffsetAddress", "アドレスジャンプ(&A)", "", 0x018},
    {"menuSearchJumpLineNumber", "指定行へジャンプ(&L)", "Ctrl+G", 0x003},
    {"menuSearchJumpModified", "変更行へジャンプ(&M)", "F2", 0x003},
    {"menuSearchJumpBracket", "対応する括弧へジャンプ(&A)", "Ctrl+B", 0x003},
    {"menuSearchJumpBookMarks", "ブックマーク(&B)", "", 0x002},
    {"menuSearchJumpBookMarks0", "ブックマーク(&0)へ移動", "Ctrl+0", 0x002},
    {"menuSearchJumpBookMarks1", "ブックマーク(&1)へ移動", "Ctrl+1", 0x002},
    {"menuSearchJumpBookMarks2", "ブックマーク(&2)へ移動", "Ctrl+2", 0x002},
    {"menuSearchJumpBookMarks3", "ブックマーク(&3)へ移動", "Ctrl+3", 0x002},
    {"menuSearchJumpBookMarks4", "ブックマーク(&4)へ移動", "Ctrl+4", 0x002},
    {"menuSearchJumpBookMarks5", "ブックマーク(&5)へ移動", "Ctrl+5", 0x002},
    {"menuSearchJumpBookMarks6", "ブックマーク(&6)へ移動", "Ctrl+6", 0x002},
    {"menuSearchJumpBookMarks7", "ブックマーク(&7)へ移動", "Ctrl+7", 0x002},
    {"menuSearchJumpBookMarks8", "ブックマーク(&8)へ移動", "Ctrl+8", 0x002},
    {"menuSearchJumpBookMarks9", "ブックマーク(&9)へ移動", "Ctrl+9", 0x002},
    {"menuSearchJumpCursorTrace", "カーソルトレース(&C)", "", 0x003},
    {"menuSearchJumpCursorTraceBefore", "前(&B)", "F12", 0x003},
    {"menuSearchJumpCursorTraceNext", "後(&N)", "Shift+F12", 0x003},
    {"menuSearchJumpCursorTraceFilter", "カーソルトレースフィルタ(&D)", "", 0x003},
    // Commands added after the shortcut file's layout was fixed go here, at the end, so
    // that the numbers of the lines above stay what existing files mean by them.
    {"menuSearchReplaceInFilesUndo", "ファイル内置換を元に戻す(&U)", "", 0x01f},
};
// The search commands the default shortcut file has lines for.
constexpr size_t k_searchInShortcutFile = 26;
// Index 29 is popMenuProjectsDuplicateItems, the entry defaultShortcutLines skips; it shares its
// caption with menuProjectsDuplicateItems at index 14. Masks in this table reach bit 8, for states
// 0 to 8.
constexpr CommandDef k_project[] = {
    {"menuProjectsMakePrj", "新規作成(&N)", "", 0x1ff},
    {"menuProjectsOpenPrj", "開く(&O)", "", 0x1ff},
    {"menuProjectsSave", "保存する(&S)", "", 0x1fe},
    {"menuProjectsClose", "閉じる(&C)", "", 0x1fe},
    {"menuProjectsDeleteItem", "アイテムを削除(&D)", "", 0x1c0},
    {"menuProjectsAddItem", "アイテムを追加(&A)", "", 0x0cc},
    {"menuProjectsMoveItem", "アイテムを移動(&M)", "", 0x1cc},
    {"menuProjectsMoveUp", "上(&U)", "Ctrl+Alt+U", 0x1cc},
    {"menuProjectsMoveDown", "下(&D)", "Ctrl+Alt+D", 0x1cc},
    {"menuProjectsMakeGroup", "グループを作成する(&G)", "", 0x0cc},
    {"menuProjectsAddItemOpenedFile", "開いているファイル(&A)", "", 0x0cc},
    {"menuProjectsAddItemFileFromPC", "ファイル(&F)", "", 0x0cc},
    {"menuProjectsAddItemDirFromPC", "ディレクトリ(&D)", "", 0x0cc},
    {"menuProjectsDeleteItems", "アイテムを整理(&E)", "", 0x1fe},
    {"menuProjectsDuplicateItems", "アイテムを複製(&U)", "", 0x1c0},
    {"menuProjectsDuplicateOne", "このアイテム(&T)", "", 0x1c0},
    {"menuProjectsDuplicateDir", "ディレクトリ構成(&D)", "", 0x1c0},
    {"menuProjectsDuplicateAll", "全て(&A)", "", 0x1c0},
    {"popMenuProjectsResetItemIndex", "インデックスリセット", "", 0x1e9},
    {"popMenuProjectsOpenItem", "ファイルを開く(&O)", "", 0x10c},
    {"popMenuProjectsAddItem", "追加(&A)", "", 0x0cc},
    {"popMenuProjectsMakeGroup", "グループを作成する(&G)", "", 0x0cc},
    {"popMenuProjectsAddItemOpenedFile", "開いているファイル(&A)", "", 0x0cc},
    {"popMenuProjectsAddItemFileFromPC", "ファイル(&F)", "F12", 0x0cc},
    {"popMenuProjectsAddItemDirFromPC", "ディレクトリ(&D)", "Shift+F12", 0x0cc},
    {"popMenuProjectsSortNode", "ソート(&S)", "", 0x0c8},
    {"popMenuProjectsDeleteItem", "アイテムを削除(&D)", "", 0x1c8},
    {"popMenuProjectsClearTrash", "ごみ箱を空にする(&E)", "", 0x020},
    {"popMenuEditAddFileProject", "プロジェクトに追加する(&P)", "", 0x0cc},
    {"popMenuProjectsDuplicateItems", "アイテムを複製(&U)", "", 0x1c0},
};
// No entry here has a default key, so every line of the tool block in the default file reads
// Unknown.
constexpr CommandDef k_tool[] = {
    {"menuToolEditorOption", "エディタオプション(&O)", "", 0x007},
    {"menuToolRestoreBookMarks", "ブックマークを復元する(&R)", "", 0x005},
    {"menuToolSetBookMarks", "ブックマーク(&B)", "", 0x005},
    {"menuToolSetBookMarkList", "ブックマーク一覧(&L)", "", 0x005},
    {"menuToolSetBookMarks0", "ブックマーク(&0)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks1", "ブックマーク(&1)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks2", "ブックマーク(&2)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks3", "ブックマーク(&3)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks4", "ブックマーク(&4)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks5", "ブックマーク(&5)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks6", "ブックマーク(&6)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks7", "ブックマーク(&7)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks8", "ブックマーク(&8)を設定/解除", "", 0x005},
    {"menuToolSetBookMarks9", "ブックマーク(&9)を設定/解除", "", 0x005},
    {"menuToolViewShortcut", "ショートカット一覧(&S)", "", 0x005},
    {"menuToolCodeExploler", "コードエクスプローラ(&C)", "", 0x005},
    {"menuToolCalculator", "簡易電卓(&U)", "", 0x005},
    {"menuToolDosWindowStart", "開始(&S)", "", 0x001},
    {"menuToolDosWindowStop", "停止(&P)", "", 0x004},
};
// Key texts are stored as plain strings and are copied into the default file unchanged.
constexpr CommandDef k_view[] = {
    {"menuViewRuler", "ルーラー(&U)", "", 0x005},
    {"menuViewEditTabList", "ウィンドウ一覧(&W)", "Ctrl+Enter", 0x005},
    {"menuViewEditTabMoveRight", "タブを右に移動(&V)", "Alt+Right", 0x005},
    {"menuViewEditTabMoveLeft", "タブを左に移動(&E)", "Alt+Left", 0x005},
    {"menuViewProject", "プロジェクトウィンドウ(&P)", "Alt+1", 0x003},
    {"menuViewOutput", "アウトプットトウィンドウ(&O)", "Alt+2", 0x00f},
};
constexpr CommandDef k_window[] = {
    {"menuWindowDivide", "分割(&D)", "", 0x001},
    {"menuWindowUnDivide", "分割解除(&E)", "", 0x004},
    {"menuWindowDivideSetFocus", "画面フォーカス(&F)", "F6", 0x014},
};

} // namespace

QString categorySection(MenuCategory c)
{
    // The enum value indexes this array directly, so the order must match MenuCategory and c must
    // be one of its seven values.
    static const char* const names[] = {"file", "edit", "search", "project",
                                        "tool", "view", "window"};
    return QLatin1String(names[int(c)]);
}

std::span<const CommandDef> commands(MenuCategory c)
{
    switch (c) {
    case MenuCategory::File:
        return k_file;
    case MenuCategory::Edit:
        return k_edit;
    case MenuCategory::Search:
        return k_search;
    case MenuCategory::Project:
        return k_project;
    case MenuCategory::Tool:
        return k_tool;
    case MenuCategory::View:
        return k_view;
    case MenuCategory::Window:
        return k_window;
    }
    // Reached only for a value outside the enum; the empty span yields no commands and no lines.
    return {};
}

QStringList defaultShortcutLines()
{
    QStringList out;
    for (int c = 0; c < kMenuCategoryCount; ++c) {
        const auto cat = MenuCategory(c);
        // A blank line goes before every section but the first, so the file starts with [file].
        if (c > 0)
            out << QString();
        out << QLatin1Char('[') + categorySection(cat) + QLatin1Char(']');
        const auto defs = commands(cat);
        for (size_t i = 0; i < defs.size(); ++i) {
            // The project tree popup's duplicate command has never had a line of its own.
            if (cat == MenuCategory::Project && i == 29)
                continue;
            // Later commands have no line until the user gives them a key.
            if (cat == MenuCategory::Search && i >= k_searchInShortcutFile)
                continue;
            // For example, menuFileConvertEncoding has no key and writes 6=Unknown;.
            const QString key = *defs[i].defaultKey ? QString::fromUtf8(defs[i].defaultKey)
                                                    : QStringLiteral("Unknown");
            // For example, the first [file] entry gives 0=Ctrl+N;. Skipped entries are not
            // renumbered, so the project block ends at 28= and the search block at 25=.
            out << QString::number(i) + QLatin1Char('=') + key + QLatin1Char(';');
        }
    }
    return out;
}

QString listCaption(const QString& caption)
{
    QString out;
    // A single pass stops at the first line break or bracket and drops every "&": "開く(&O)" gives
    // "開く", and "タブ ⇒ 空白&2" gives "タブ ⇒ 空白2".
    for (const QChar c : caption) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('(') ||
            c == QLatin1Char(')'))
            break;
        if (c != QLatin1Char('&'))
            out += c;
    }
    return out;
}

} // namespace Zun
