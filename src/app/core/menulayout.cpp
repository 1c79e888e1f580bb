/*
 * Holds the whole menu description as one constant table of MenuItemDef entries. There are six
 * roots, the main menu bar and five popups, and each item is linked to its holder by the holder's
 * object name rather than by index. menuLayout hands the table out as a read-only span.
 * isRuntimeSubmenu names the entries that must still become submenus although no entry of the
 * table names them as parent. Nothing in the table changes at run time.
 */
#include "app/core/menulayout.h"

#include <string_view>

// Static layout of every menu tree of the main window. The widget code builds
// QMenu/QAction objects from it in table order, so a parent must always come before
// its children. Items filled at run time (recent files and projects, the encoding and
// line-ending lists) appear only as their empty holders; the builder adds the rest.

namespace Zun {
namespace {

// Root of the main menu bar. Its rows with parent "" are the eight top-level menus MenuFile,
// MenuEdit, MenuSearch, MenuProjects, MenuTool, MenuView, MenuWindow and MenuHelp, in that order.
// Below them, nesting goes up to three submenu levels, e.g. MenuEdit > menuEditConvert >
// menuEditConvertTabSpace > menuEditConvertTabToSpace2. The string must stay equal to the root
// value the header lists for MenuItemDef.
constexpr const char* kMain = "MainMenuZun";
// Root of the text editor popup. Only popMenuEditInsUserText and popMenuEditDosWindow have
// children in the table; its two conversion holders get theirs at run time.
constexpr const char* kEdit = "PopupMenuEditPage";
// Root of the hex editor popup: two flat items and no submenu, with popMenuHexEditOpenClose as its
// only checkable item.
constexpr const char* kHex = "PopupMenuHexEditPage";
// Root of the document tab popup: four flat, non-checkable items, none of them a submenu.
constexpr const char* kTab = "PopupMenuTabSheet";
// Root of the output list popup: two flat, non-checkable items.
constexpr const char* kOut = "PopupMenuOutput";
// Root of the project tree popup. Its names all start with popMenuProjects, so they stay distinct
// from the main menu's menuProjects rows that share captions. Four of its items hold submenus:
// OpenItem, AddItem, SortNode and DuplicateItems.
constexpr const char* kPrj = "PopupMenuProject";

// Each row is {root, name, caption, parent, checkable} plus an optional hint; rows without a sixth
// value get the default "" hint, so only the four cursor-trace filter rows carry one. Ten rows are
// checkable: those four, the calculator, the main menu's two DOS window rows, the editor popup's
// read-only and hex display rows, and popMenuHexEditOpenClose. The editor popup's own DOS window
// start and stop are not checkable. No separator row "-" appears, and every non-empty parent names
// an earlier row of the same root.
constexpr MenuItemDef kLayout[] = {
    // ---- File -------------------------------------------------------------------
    {kMain, "MenuFile", "ファイル(&F)", "", false},
    {kMain, "menuFileNewFile", "新規作成(&N)", "MenuFile", false},
    {kMain, "menuFileOpen", "開く(&O)", "MenuFile", false},
    {kMain, "menuFileOpenBin", "バイナリモードで開く(&B)", "MenuFile", false},
    {kMain, "menuFilePrint", "印刷(&P)", "MenuFile", false},
    {kMain, "menuFileSave", "保存(&S)", "MenuFile", false},
    {kMain, "menuFileSaveAs", "別名で保存(&A)", "MenuFile", false},
    {kMain, "menuFileConvertEncoding", "エンコード(&E)", "MenuFile", false},      // 16 encodings added at run time
    {kMain, "menuFileConvertLineEnding", "改行コード(&R)", "MenuFile", false},    // CR / LF / CRLF added at run time
    {kMain, "menuFileReopenEncoding", "エンコード指定で開き直す(&W)", "MenuFile", false},  // every readable encoding added at run time
    {kMain, "menuFileHistorys", "履歴(&H)", "MenuFile", false},
    {kMain, "menuFileHistory", "ファイル履歴(&F)", "menuFileHistorys", false},         // caption chosen; entries added at run time
    {kMain, "menuFilePrjHistory", "プロジェクト履歴(&P)", "menuFileHistorys", false},  // caption chosen; entries added at run time
    {kMain, "menuFileClose", "閉じる(&C)", "MenuFile", false},
    {kMain, "menuFileAppExit", "終了(&X)", "MenuFile", false},

    // ---- Edit -------------------------------------------------------------------
    {kMain, "MenuEdit", "編集(&E)", "", false},
    {kMain, "menuEditUndo", "戻す(&U)", "MenuEdit", false},
    {kMain, "menuEditRedo", "やり直す(&R)", "MenuEdit", false},
    {kMain, "menuEditCopy", "コピー(&C)", "MenuEdit", false},
    {kMain, "menuEditPaste", "貼り付け(&P)", "MenuEdit", false},
    {kMain, "menuEditSelWord", "一語選択(&W)", "MenuEdit", false},
    {kMain, "menuEditSelWordEx", "一語選択拡張(&E)", "MenuEdit", false},
    {kMain, "menuEditSelWordCopy", "一語選択コピー(&D)", "MenuEdit", false},
    {kMain, "menuEditInsert", "挿入(&I)", "MenuEdit", false},
    {kMain, "menuEditInsIndent", "インデント(&I)", "menuEditInsert", false},
    {kMain, "menuEditInsUnIndent", "アンインデント(&U)", "menuEditInsert", false},
    {kMain, "menuEditInsStringToFirst", "行頭に文字列を挿入(&F)", "menuEditInsert", false},
    {kMain, "menuEditInsStringToPos", "行中に文字列を挿入(&M)", "menuEditInsert", false},
    {kMain, "menuEditInsStringToEnd", "行末に文字列を挿入(&E)", "menuEditInsert", false},
    {kMain, "menuEditInsTime", "時間を挿入(&T)", "menuEditInsert", false},
    {kMain, "menuEditInsDate", "日付を挿入(&D)", "menuEditInsert", false},
    {kMain, "menuEditDuplicateLine", "行を複製(&L)", "menuEditInsert", false},
    // The ten captions are rewritten with the user texts each time the submenu opens.
    {kMain, "menuEditInsUserText", "定型文(&S)", "menuEditInsert", false},
    {kMain, "menuEditInsText00", "(&0)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText01", "(&1)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText02", "(&2)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText03", "(&3)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText04", "(&4)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText05", "(&5)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText06", "(&6)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText07", "(&7)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText08", "(&8)", "menuEditInsUserText", false},
    {kMain, "menuEditInsText09", "(&9)", "menuEditInsUserText", false},
    {kMain, "menuEditConvert", "変換(&V)", "MenuEdit", false},
    {kMain, "menuEditConvertToLower", "小文字化(&L)", "menuEditConvert", false},
    {kMain, "menuEditConvertToUpper", "大文字化(&U)", "menuEditConvert", false},
    {kMain, "menuEditConvertToZen", "全角に変換(&W)", "menuEditConvert", false},
    {kMain, "menuEditConvertToHan", "半角に変換(&S)", "menuEditConvert", false},
    {kMain, "menuEditConvertToHira", "ひらがなに変換(&H)", "menuEditConvert", false},
    {kMain, "menuEditConvertToKata", "カタカナに変換(&K)", "menuEditConvert", false},
    {kMain, "menuEditConvertTabSpace", "タブ空白変換(&T)", "menuEditConvert", false},
    {kMain, "menuEditConvertTabToSpace2", "タブ ⇒ 空白&2", "menuEditConvertTabSpace", false},
    {kMain, "menuEditConvertTabToSpace4", "タブ ⇒ 空白&4", "menuEditConvertTabSpace", false},
    {kMain, "menuEditConvertTabToSpace8", "タブ ⇒ 空白&8", "menuEditConvertTabSpace", false},
    {kMain, "menuEditConvertSpace2ToTab", "空白&2 ⇒ タブ", "menuEditConvertTabSpace", false},
    {kMain, "menuEditConvertSpace4ToTab", "空白&4 ⇒ タブ", "menuEditConvertTabSpace", false},
    {kMain, "menuEditConvertSpace8ToTab", "空白&8 ⇒ タブ", "menuEditConvertTabSpace", false},
    {kMain, "menuEditConvertComment", "コメント(&C)", "menuEditConvert", false},
    {kMain, "menuEditConvertStrToLineComment", "行コメントを設定(&L)", "menuEditConvertComment", false},
    {kMain, "menuEditConvertStrToDelLineComment", "行コメントを解除(&M)", "menuEditConvertComment", false},
    {kMain, "menuEditConvertStrToBlockComment", "範囲コメントを設定(&B)", "menuEditConvertComment", false},
    {kMain, "menuEditConvertStrToDelBlockComment", "範囲コメントを解除(&C)", "menuEditConvertComment", false},
    {kMain, "menuEditSort", "行並べ替え(&S)", "MenuEdit", false},
    {kMain, "menuEditSortAscend", "昇順(&A)", "menuEditSort", false},
    {kMain, "menuEditSortDescend", "降順(&D)", "menuEditSort", false},
    {kMain, "menuEditSortOneUp", "一つ上(&U)", "menuEditSort", false},
    {kMain, "menuEditSortOneDown", "一つ下(&N)", "menuEditSort", false},
    {kMain, "menuEditHilightWordAtCursol", "カーソル位置の単語を強調(&H)", "MenuEdit", false},  // caption chosen

    // ---- Search -----------------------------------------------------------------
    {kMain, "MenuSearch", "検索・置換(&S)", "", false},
    {kMain, "menuSearchWord", "検索(&S)", "MenuSearch", false},
    {kMain, "menuSearchNext", "次を検索(&N)", "MenuSearch", false},
    {kMain, "menuSearchPreview", "前を検索(&P)", "MenuSearch", false},
    {kMain, "menuSearchInFiles", "ファイルから検索(&F)", "MenuSearch", false},
    {kMain, "menuSearchReplace", "置換(&R)", "MenuSearch", false},
    {kMain, "menuReplaceInFiles", "ファイルから置換(&E)", "MenuSearch", false},
    {kMain, "menuSearchReplaceInFilesStop", "検索・置換を中止(&T)", "MenuSearch", false},
    {kMain, "menuSearchReplaceInFilesUndo", "ファイル内置換を元に戻す(&U)", "MenuSearch", false},
    {kMain, "menuSearchJumpOffsetAddress", "アドレスジャンプ(&A)", "MenuSearch", false},
    {kMain, "menuSearchJumpLineNumber", "指定行へジャンプ(&L)", "MenuSearch", false},
    {kMain, "menuSearchJumpModified", "変更行へジャンプ(&M)", "MenuSearch", false},
    {kMain, "menuSearchJumpBracket", "対応する括弧へジャンプ(&A)", "MenuSearch", false},
    {kMain, "menuSearchJumpBookMarks", "ブックマーク(&B)", "MenuSearch", false},
    {kMain, "menuSearchJumpBookMarks0", "ブックマーク(&0)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks1", "ブックマーク(&1)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks2", "ブックマーク(&2)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks3", "ブックマーク(&3)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks4", "ブックマーク(&4)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks5", "ブックマーク(&5)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks6", "ブックマーク(&6)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks7", "ブックマーク(&7)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks8", "ブックマーク(&8)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpBookMarks9", "ブックマーク(&9)へ移動", "menuSearchJumpBookMarks", false},
    {kMain, "menuSearchJumpCursorTrace", "カーソルトレース(&C)", "MenuSearch", false},
    {kMain, "menuSearchJumpCursorTraceBefore", "前(&B)", "menuSearchJumpCursorTrace", false},
    {kMain, "menuSearchJumpCursorTraceNext", "後(&N)", "menuSearchJumpCursorTrace", false},
    // The filter's check marks are the filter itself: keep these four in index order 0..3.
    {kMain, "menuSearchJumpCursorTraceFilter", "カーソルトレースフィルタ(&D)", "MenuSearch", false},
    {kMain, "menuSearchJumpCursorTraceMouseDown", "マウスクリック(&M)", "menuSearchJumpCursorTraceFilter", true, "左クリック"},
    {kMain, "menuSearchJumpCursorTraceKeyDown", "ナビゲーションキー(&N)", "menuSearchJumpCursorTraceFilter", true, "Home/End/PageUp/PageDown"},
    {kMain, "menuSearchJumpCursorTraceEvent", "イベント(&E)", "menuSearchJumpCursorTraceFilter", true, "CodeExploler/Search"},
    {kMain, "menuSearchJumpCursorTraceAll", "全て(&A)", "menuSearchJumpCursorTraceFilter", true, "All Action"},

    // ---- Project ----------------------------------------------------------------
    {kMain, "MenuProjects", "プロジェクト(&P)", "", false},
    {kMain, "menuProjectsMakePrj", "新規作成(&N)", "MenuProjects", false},
    {kMain, "menuProjectsOpenPrj", "開く(&O)", "MenuProjects", false},
    {kMain, "menuProjectsSave", "保存する(&S)", "MenuProjects", false},
    {kMain, "menuProjectsClose", "閉じる(&C)", "MenuProjects", false},
    {kMain, "menuProjectsDeleteItem", "アイテムを削除(&D)", "MenuProjects", false},
    {kMain, "menuProjectsAddItem", "アイテムを追加(&A)", "MenuProjects", false},
    {kMain, "menuProjectsMakeGroup", "グループを作成する(&G)", "menuProjectsAddItem", false},
    {kMain, "menuProjectsAddItemOpenedFile", "開いているファイル(&A)", "menuProjectsAddItem", false},
    {kMain, "menuProjectsAddItemFileFromPC", "ファイル(&F)", "menuProjectsAddItem", false},
    {kMain, "menuProjectsAddItemDirFromPC", "ディレクトリ(&D)", "menuProjectsAddItem", false},
    {kMain, "menuProjectsMoveItem", "アイテムを移動(&M)", "MenuProjects", false},
    {kMain, "menuProjectsMoveUp", "上(&U)", "menuProjectsMoveItem", false},
    {kMain, "menuProjectsMoveDown", "下(&D)", "menuProjectsMoveItem", false},
    {kMain, "menuProjectsDeleteItems", "アイテムを整理(&E)", "MenuProjects", false},
    {kMain, "menuProjectsDuplicateItems", "アイテムを複製(&U)", "MenuProjects", false},
    {kMain, "menuProjectsDuplicateOne", "このアイテム(&T)", "menuProjectsDuplicateItems", false},
    {kMain, "menuProjectsDuplicateDir", "ディレクトリ構成(&D)", "menuProjectsDuplicateItems", false},
    {kMain, "menuProjectsDuplicateAll", "全て(&A)", "menuProjectsDuplicateItems", false},

    // ---- Tool -------------------------------------------------------------------
    {kMain, "MenuTool", "ツール(&T)", "", false},
    {kMain, "menuToolEditorOption", "エディタオプション(&O)", "MenuTool", false},
    {kMain, "menuToolRestoreBookMarks", "ブックマークを復元する(&R)", "MenuTool", false},
    {kMain, "menuToolSetBookMarks", "ブックマーク(&B)", "MenuTool", false},
    {kMain, "menuToolSetBookMarkList", "ブックマーク一覧(&L)", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks0", "ブックマーク(&0)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks1", "ブックマーク(&1)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks2", "ブックマーク(&2)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks3", "ブックマーク(&3)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks4", "ブックマーク(&4)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks5", "ブックマーク(&5)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks6", "ブックマーク(&6)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks7", "ブックマーク(&7)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks8", "ブックマーク(&8)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolSetBookMarks9", "ブックマーク(&9)を設定/解除", "menuToolSetBookMarks", false},
    {kMain, "menuToolViewShortcut", "ショートカット一覧(&S)", "MenuTool", false},
    {kMain, "menuToolCodeExploler", "コードエクスプローラ(&C)", "MenuTool", false},
    // The editor reads calculator mode from this check mark.
    {kMain, "menuToolCalculator", "簡易電卓(&U)", "MenuTool", true},
    // Start and stop only flip each other's check mark ("停止" starts checked).
    {kMain, "menuToolDosWindow", "DOS窓(&D)", "MenuTool", false},
    {kMain, "menuToolDosWindowStart", "開始(&S)", "menuToolDosWindow", true},
    {kMain, "menuToolDosWindowStop", "停止(&P)", "menuToolDosWindow", true},

    // ---- View -------------------------------------------------------------------
    {kMain, "MenuView", "表示(&V)", "", false},
    {kMain, "menuViewRuler", "ルーラー(&U)", "MenuView", false},
    {kMain, "menuViewEditTabList", "ウィンドウ一覧(&W)", "MenuView", false},
    {kMain, "menuViewEditTabMoveRight", "タブを右に移動(&V)", "MenuView", false},
    {kMain, "menuViewEditTabMoveLeft", "タブを左に移動(&E)", "MenuView", false},
    {kMain, "menuViewProject", "プロジェクトウィンドウ(&P)", "MenuView", false},
    {kMain, "menuViewOutput", "アウトプットトウィンドウ(&O)", "MenuView", false},

    // ---- Window -----------------------------------------------------------------
    {kMain, "MenuWindow", "ウィンドウ(&W)", "", false},
    {kMain, "menuWindowDivide", "分割(&D)", "MenuWindow", false},
    {kMain, "menuWindowUnDivide", "分割解除(&E)", "MenuWindow", false},
    {kMain, "menuWindowDivideSetFocus", "画面フォーカス(&F)", "MenuWindow", false},

    // ---- Help -------------------------------------------------------------------
    {kMain, "MenuHelp", "ヘルプ(&H)", "", false},  // caption chosen
    {kMain, "menuHelpManualOnline", "マニュアル(&M)", "MenuHelp", false},
    {kMain, "menuHelpVersion", "バージョン情報(&V)", "MenuHelp", false},

    // ==== Editor popup ============================================================
    {kEdit, "popMenuEditCopy", "コピー(&C)", "", false},
    {kEdit, "popMenuEditWordList", "入力補完(&W)", "", false},  // Ctrl+Space is fixed on this item
    {kEdit, "popMenuEditInsUserText", "定型文(&S)", "", false},
    {kEdit, "popMenuEditInsText00", "(&0)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText01", "(&1)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText02", "(&2)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText03", "(&3)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText04", "(&4)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText05", "(&5)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText06", "(&6)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText07", "(&7)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText08", "(&8)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditInsText09", "(&9)", "popMenuEditInsUserText", false},
    {kEdit, "popMenuEditOpenDocument", "ファイルを開く(&L)", "", false},
    {kEdit, "popMenuEditOpenURL", "ブラウザで開く(&B)", "", false},
    {kEdit, "popMenuEditJumpProcDeclPos", "定義位置ジャンプ", "", false},
    {kEdit, "popMenuEditCopyFileName", "ファイル名をコピー(&F)", "", false},
    {kEdit, "popMenuEditCopyPath", "パスをコピー(&A)", "", false},
    {kEdit, "popMenuEditConvertEncoding", "エンコード(&E)", "", false},     // caption chosen (from the File menu twin); filled at run time
    {kEdit, "popMenuEditConvertLineEnding", "改行コード(&R)", "", false},   // caption chosen (from the File menu twin); filled at run time
    {kEdit, "popMenuEditConvertReadOnly", "読み取り専用(&O)", "", true},   // caption chosen
    {kEdit, "popMenuEditShowHexEditor", "16進表示(&H)", "", true},
    {kEdit, "popMenuEditActiveHexPos", "16進位置(&I)", "", false},
    {kEdit, "popMenuEditDosWindow", "DOS窓(&D)", "", false},
    {kEdit, "popMenuEditDosWindowStart", "開始(&S)", "popMenuEditDosWindow", false},
    {kEdit, "popMenuEditDosWindowStop", "停止(&P)", "popMenuEditDosWindow", false},
    // Caption becomes "プロジェクト:" + project name when the popup opens.
    {kEdit, "popMenuEditProjectLink", "プロジェクト", "", false},
    {kEdit, "popMenuEditAddFileProject", "プロジェクトに追加する(&P)", "", false},

    // ==== Hex editor popup ========================================================
    {kHex, "popMenuHexEditOpenClose", "16進表示(&H)", "", true},  // caption chosen (from the editor popup twin)
    {kHex, "popMenuHexEditActiveTextPos", "テキスト位置(&I)", "", false},

    // ==== Document tab popup ======================================================
    {kTab, "popMenuTabClose", "閉じる(&C)", "", false},                         // caption chosen (from the File menu twin)
    {kTab, "popMenuTabCloseAnotherTab", "他のタブをすべて閉じる(&A)", "", false},  // caption chosen
    {kTab, "popMenuTabMoveRight", "タブを右に移動(&V)", "", false},             // caption chosen (from the View menu twin)
    {kTab, "popMenuTabMoveLeft", "タブを左に移動(&E)", "", false},              // caption chosen (from the View menu twin)

    // ==== Output list popup =======================================================
    {kOut, "popMenuOutputCopyLine", "この行をコピー(&L)", "", false},  // caption chosen
    {kOut, "popMenuOutputCopyAll", "すべてコピー(&A)", "", false},     // caption chosen

    // ==== Project tree popup ======================================================
    {kPrj, "popMenuProjectsOpenItem", "ファイルを開く(&O)", "", false},
    {kPrj, "popMenuProjectsOpenItemMain", "開く(&O)", "popMenuProjectsOpenItem", false},
    {kPrj, "popMenuProjectsOpenItemBinMain", "バイナリモードで開く(&B)", "popMenuProjectsOpenItem", false},
    {kPrj, "popMenuProjectsOpenItemRelated", "関連アプリケーションで開く(&R)", "popMenuProjectsOpenItem", false},
    {kPrj, "popMenuProjectsAddItem", "追加(&A)", "", false},
    {kPrj, "popMenuProjectsMakeGroup", "グループを作成する(&G)", "popMenuProjectsAddItem", false},
    {kPrj, "popMenuProjectsAddItemOpenedFile", "開いているファイル(&A)", "popMenuProjectsAddItem", false},
    {kPrj, "popMenuProjectsAddItemFileFromPC", "ファイル(&F)", "popMenuProjectsAddItem", false},
    {kPrj, "popMenuProjectsAddItemDirFromPC", "ディレクトリ(&D)", "popMenuProjectsAddItem", false},
    {kPrj, "popMenuProjectsMoveUp", "上(&U)", "", false},
    {kPrj, "popMenuProjectsMoveDown", "下(&D)", "", false},
    {kPrj, "popMenuProjectsSortNode", "ソート(&S)", "", false},
    {kPrj, "popMenuProjectsSortNodeA", "昇順(&A)", "popMenuProjectsSortNode", false},
    {kPrj, "popMenuProjectsSortNodeD", "降順(&D)", "popMenuProjectsSortNode", false},
    {kPrj, "popMenuProjectsDuplicateItems", "アイテムを複製(&U)", "", false},
    {kPrj, "popMenuProjectsDuplicateOne", "このアイテム(&T)", "popMenuProjectsDuplicateItems", false},
    {kPrj, "popMenuProjectsDuplicateDir", "ディレクトリ構成(&D)", "popMenuProjectsDuplicateItems", false},
    {kPrj, "popMenuProjectsDuplicateAll", "全て(&A)", "popMenuProjectsDuplicateItems", false},
    {kPrj, "popMenuProjectsDeleteItem", "アイテムを削除(&D)", "", false},
    {kPrj, "popMenuProjectsClearTrash", "ごみ箱を空にする(&E)", "", false},
    {kPrj, "popMenuProjectsResetItemIndex", "インデックスリセット", "", false},
    {kPrj, "popMenuProjectsDosWindowStart", "DOS窓(&C)", "", false},
    {kPrj, "popMenuProjectsNodeProperty", "プロパティ(&P)", "", false},
};

} // namespace

// Returns a span over the whole table, whose size is fixed at compile time from the initializer.
// The table lives for the whole program, so callers may keep the span and the char pointers in it.
// Rows come back in table order, which is the display order the header describes.
std::span<const MenuItemDef> menuLayout()
{
    // The array converts implicitly to std::span<const MenuItemDef>. kLayout sits in an unnamed
    // namespace, so this is the only way other files reach it.
    return kLayout;
}

// Tells the builder which holders stay childless in the table yet must be built as submenus. name
// must point to a NUL-terminated string: it is turned into a string_view, which reads its length,
// so a null pointer is not a valid argument. Matching is exact and by content, so any copy of the
// name matches, but a different case or suffix does not.
bool isRuntimeSubmenu(const char* name)
{
    // The seven holders are the File menu's encoding, line ending, reopen-with-encoding and two
    // history rows, plus the editor popup's encoding and line ending twins. Each is a row of
    // kLayout that no row names as parent. menuFileHistorys is not listed: its two children are
    // rows of the table, so it is a submenu already.
    static const char* const names[] = {"menuFileConvertEncoding", "menuFileConvertLineEnding",
                                        "menuFileReopenEncoding", "menuFileHistory", "menuFilePrjHistory",
                                        "popMenuEditConvertEncoding",
                                        "popMenuEditConvertLineEnding"};
    // Linear scan over the seven names; the first equal one returns true. E.g. "menuFileHistory"
    // matches the fourth entry and returns true, while "menuFileHistorys" equals none of the seven
    // and falls through.
    for (const char* n : names)
        if (std::string_view(n) == name)
            return true;
    // Every other name gives false, both ordinary table submenus such as MenuFile or
    // menuEditConvert and names that are not in the table at all.
    return false;
}

} // namespace Zun
