#pragma once
// The questions asked before an unsaved page closes, and what their answers do. The
// window shows the boxes and saves; this decides which box comes next, so the rules
// are checked without a window.
#include <functional>

namespace Zun {

// Answers of the confirmation boxes, as the widget library's modal results.
enum Answer : int { AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// SaveAllAnswer: ask for every page, or apply LastSaveAnswer to the following pages.
inline constexpr int kSaveAllAsk = AnswerNo;
inline constexpr int kSaveAllApply = AnswerYes;

struct SaveQuestionState {
    int SaveAllAnswer = kSaveAllAsk;
    int LastSaveAnswer = AnswerNo;
    bool ClosingAll = false; // several pages close in a row (close query, close others)
};

struct SaveQuestionSteps {
    std::function<int()> askSave;       // "保存しますか？": Yes, No or Cancel
    std::function<int()> askApplyToAll; // "以降、全て同じ動作にする。": Yes or No
    std::function<bool()> save;         // true only when the document was written
};

enum class CloseDecision { Close, Keep };

// For one page whose document is `saved` or not. Keep when the user cancelled, or when a
// save that the answers asked for did not happen (declined or failed): a page is never
// closed with its text unwritten against the user's answer.
CloseDecision decideClose(SaveQuestionState& state, bool saved, const SaveQuestionSteps& steps);

} // namespace Zun
