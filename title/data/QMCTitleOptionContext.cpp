/*
 * Answers the Option action's questions from the running title state, which it finds again on each
 * call through QMCTitleState::Get, so this context holds no state of its own. Each method forwards
 * to the state's option state, one of its option tables, its place table or its narration setter.
 * When no title state runs, each falls back to a fixed answer: a null page, empty pictures, toggle
 * 1, kTitleNoneValue, an empty stem, no narration change or a place count of 0.
 * GetTitleOptionContext hands out a single function-local static instance, built on its first
 * call.
 */
#include "title/data/QMCTitleOptionContext.h"

#include "title/data/QMCTitleState.h"

QMCPageWindow* QMCTitleOptionContext::GetOptionPage() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetOptionState().GetOptionPage() : nullptr;
}

QMCDibSection QMCTitleOptionContext::GetStashedPicture() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetOptionState().GetStashedBitmap() : QMCDibSection();
}

QMCDibSection QMCTitleOptionContext::GetSecondPicture() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetOptionState().GetSecondBitmap() : QMCDibSection();
}

std::int16_t QMCTitleOptionContext::GetToggleForCommand(std::int32_t command) {
    QMCTitleState* state = QMCTitleState::Get();
    // With no title state every command's toggle reads as 1.
    return state != nullptr ? state->GetOptionState().GetToggleForCommand(command) : std::int16_t(1);
}

std::int32_t QMCTitleOptionContext::GetPrintPage(std::uint32_t optionsPage) {
    QMCTitleState* state = QMCTitleState::Get();
    // The print-pages table is keyed by the options page id; the copy-pages lookup below works the
    // same way on its own table.
    return state != nullptr ? state->GetOptionTable(QMCTitleState::kPrintPages).LookupNumber(optionsPage)
                            : kTitleNoneValue;
}

std::int32_t QMCTitleOptionContext::GetCopyPage(std::uint32_t optionsPage) {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetOptionTable(QMCTitleState::kCopyPages).LookupNumber(optionsPage)
                            : kTitleNoneValue;
}

std::int32_t QMCTitleOptionContext::GetNoneValue() {
    QMCTitleState* state = QMCTitleState::Get();
    // The running state answers its own none value, which InstallWatches sets to kTitleNoneValue.
    return state != nullptr ? state->GetNoneValue() : kTitleNoneValue;
}

QMCString QMCTitleOptionContext::GetPictureStem(std::uint32_t optionsPage) {
    QMCString stem;
    // With no title state the stem is returned empty.
    if (QMCTitleState* state = QMCTitleState::Get())
        state->GetOptionTable(QMCTitleState::kPrintPictures).LookupString(stem, optionsPage);
    return stem;
}

std::int32_t QMCTitleOptionContext::GetRenderPageId() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetRenderPageId() : kTitleNoneValue;
}

void QMCTitleOptionContext::SetNarration(QMCFlag on) {
    if (QMCTitleState* state = QMCTitleState::Get()) state->SetNarration(on);
}

std::int32_t QMCTitleOptionContext::GetPlaceCount() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetPlaceTable().GetCount() : 0;
}

QMCTitleOptionContext& GetTitleOptionContext() {
    // A function-local static is built on the first call, and C++11 makes that construction
    // thread-safe; later calls return the same object.
    static QMCTitleOptionContext context;
    return context;
}
