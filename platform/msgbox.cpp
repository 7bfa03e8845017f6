#include "platform/msgbox.h"

#include <algorithm>
#include <deque>

#include "platform/backend.h"

namespace plat {

namespace {

struct MessageBoxState {
    MessageBoxHandler backend = nullptr;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> log;
};

MessageBoxState& State() {
    static MessageBoxState state;
    return state;
}

}  // namespace

std::vector<int> MessageBoxButtons(UINT style) {
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

int MessageBoxA(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT style) {
    MessageBoxState& s = State();
    if (!text) text = "";
    if (!caption) caption = "Error";
    const std::vector<int> buttons = MessageBoxButtons(style);

    int answer = 0;
    MessageBoxHandler box = s.backend;
    if (!box && CurrentBackend() == BackendKind::Sdl) box = &ShowSdlMessageBox;
    if (box) answer = box(text, caption, style);
    if (answer == 0 || std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        answer = buttons.front();
        if (!s.answers.empty()) {
            const int scripted = s.answers.front();
            s.answers.pop_front();
            if (std::find(buttons.begin(), buttons.end(), scripted) != buttons.end()) answer = scripted;
        }
    }
    s.log.push_back(MessageBoxRecord{text, caption, style, answer});
    return answer;
}

void SetMessageBoxBackend(MessageBoxHandler handler) { State().backend = handler; }
MessageBoxHandler GetMessageBoxBackend() { return State().backend; }

void PushMessageBoxAnswer(int answer) { State().answers.push_back(answer); }

void SetMessageBoxAnswers(const std::vector<int>& answers) {
    State().answers.assign(answers.begin(), answers.end());
}

void ClearMessageBoxAnswers() { State().answers.clear(); }
std::size_t PendingMessageBoxAnswers() { return State().answers.size(); }

const std::vector<MessageBoxRecord>& GetMessageBoxLog() { return State().log; }
void ClearMessageBoxLog() { State().log.clear(); }

}  // namespace plat
