#include "app/core/savequestions.h"

namespace Zun {

CloseDecision decideClose(SaveQuestionState& state, bool saved, const SaveQuestionSteps& steps)
{
    if (saved)
        return CloseDecision::Close;
    if (state.SaveAllAnswer == kSaveAllAsk) {
        state.LastSaveAnswer = steps.askSave();
        if (state.LastSaveAnswer == AnswerCancel)
            return CloseDecision::Keep;
        if (!state.ClosingAll && state.LastSaveAnswer == AnswerYes && !steps.save())
            return CloseDecision::Keep;
    }
    if (state.ClosingAll) {
        // The second question only decides whether the following pages are asked again;
        // this page follows the first answer whatever it says.
        if (state.SaveAllAnswer == kSaveAllAsk)
            state.SaveAllAnswer =
                steps.askApplyToAll() == AnswerYes ? kSaveAllApply : kSaveAllAsk;
        if (state.LastSaveAnswer == AnswerYes && !steps.save())
            return CloseDecision::Keep;
    }
    return CloseDecision::Close;
}

} // namespace Zun
