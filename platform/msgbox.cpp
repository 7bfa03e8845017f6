/*
 * Decides, records and reports the answer of each message box. MessageBoxA asks the handler
 * installed through SetMessageBoxBackend, or else the active backend, for a button; while a quit
 * signal is set, neither is asked. An answer of 0 or one that is not a button of the style is
 * replaced by the first button, or by the front of the scripted queue when that answer is one of
 * the box's buttons. One lazily built MessageBoxState holds the handler, the queue, the record log
 * and the count of unanswered boxes, and every call reads or changes it. Each box then goes to the
 * record log, the log file and standard error.
 */
#include "platform/msgbox.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/backend.h"
#include "platform/codepages.h"
#include "platform/msgbox_log.h"
#include "platform/platform_internal.h"
#include "platform/signal_quit.h"

namespace plat {

namespace {

struct MessageBoxState {
    MessageBoxHandler backend = nullptr;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> log;
    // Reset to 0 by a backend's valid answer, by any scripted answer, on reaching
    // kUnansweredLimit, and by ResetUnansweredMessageBoxes.
    int unansweredInARow = 0;  // boxes that took their first button for want of an answer
};

constexpr int kUnansweredLimit = 1000;

struct ButtonName {
    int id;
    const char* name;
};
// Searched linearly both ways: by name in AnswerByName and by id in MessageBoxButtonName.
constexpr ButtonName kButtonNames[] = {{IDOK, "OK"},         {IDCANCEL, "Cancel"}, {IDABORT, "Abort"}, {IDRETRY, "Retry"},
                                       {IDIGNORE, "Ignore"}, {IDYES, "Yes"},       {IDNO, "No"}};

// A scripted answer: a button's name in any case, or its number.
int AnswerByName(const std::string& word) {
    for (const ButtonName& n : kButtonNames)
        if (strcasecmp(word.c_str(), n.name) == 0) return n.id;
    // A word that is no name gives its leading number or 0, e.g. "6" gives 6 and "later" gives 0;
    // 0 is no button, so that entry is used up while its box takes the first button.
    return std::atoi(word.c_str());
}

MessageBoxState& State() {
    // A function-local static built on the first call of any function here, so the environment
    // script is read before SetMessageBoxAnswers or ClearMessageBoxAnswers can replace or empty
    // it.
    static MessageBoxState state = [] {
        MessageBoxState s;
        // A run of the whole program takes its script from the environment:
        // PW_MSGBOX_ANSWERS="retry,ignore,6" (names or numbers).
        if (const char* script = std::getenv("PW_MSGBOX_ANSWERS")) {
            std::string word;
            for (const char* p = script;; ++p) {
                // Commas and blanks both end a word, and empty words are skipped, so "retry,
                // ignore" queues IDRETRY then IDIGNORE.
                if (*p == ',' || *p == ' ' || *p == '\0') {
                    if (!word.empty()) s.answers.push_back(AnswerByName(word));
                    word.clear();
                    if (!*p) break;
                } else {
                    word += *p;
                }
            }
        }
        return s;
    }();
    return state;
}

}  // namespace

namespace detail {

// Drops every '\r' and indents each line after the first by four spaces unless it is empty, so
// "a\r\nb" becomes "a\n    b".
std::string ReadableText(const std::string& text) {
    std::string out;
    bool lineStart = false;
    for (const char c : text) {
        if (c == '\r') continue;
        if (lineStart && c != '\n') out += "    ";
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Always answers at least one line; a trailing newline adds an empty last line, e.g. "a\r\nb\n"
// gives "a", "b", "".
std::vector<std::string> TextParagraphs(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == text.size()) return lines;
        start = end + 1;
    }
}

}  // namespace detail

const char* MessageBoxButtonName(int id) {
    for (const ButtonName& n : kButtonNames)
        if (n.id == id) return n.name;
    return nullptr;
}

std::string WrapBoxText(const std::string& text, std::size_t columns) {
    // A width of 0 would cut nothing and loop forever.
    if (columns == 0) columns = 1;
    std::string out;
    bool first = true;
    for (std::string line : detail::TextParagraphs(text)) {
        if (!first) out += '\n';
        first = false;
        while (line.size() > columns) {
            // The blank found lies at or before index `columns`, so the piece before it is at most
            // `columns` long; with columns 8, "hello world" gives "hello", and "world" remains. A
            // blank at index 0 is passed over because it would leave an empty piece.
            std::size_t cut = line.rfind(' ', columns);
            const bool atBlank = cut != std::string::npos && cut > 0;
            if (!atBlank) cut = columns;
            out += line.substr(0, cut);
            out += '\n';
            line.erase(0, atBlank ? cut + 1 : cut);
        }
        out += line;
    }
    return out;
}

std::size_t BoxColumns(int screenWidth, int windowWidth) {
    const int width = windowWidth > 0 ? std::min(screenWidth, windowWidth) : screenWidth;
    // A 1024-pixel screen with no window gives (1024 - 80) / 10 = 94 columns; a 320-pixel window
    // gives 24, raised to 30.
    return static_cast<std::size_t>(std::clamp((width - 80) / 10, 30, 120));
}

std::vector<int> MessageBoxButtons(UINT style) {
    // Only the low four bits choose the set, so a value such as 0x6 falls to the default, a lone
    // OK.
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
    // The answer stays 0 and is settled by the fallback below.
    if (QuitSignal() != 0) {
        // The program closes on a signal: no box is shown.
    } else if (s.backend) {
        answer = s.backend(text, caption, style);
    } else {
        answer = detail::ActiveBackend().ShowMessageBox(text, caption, style);
    }
    // The box was modal: what was clicked or typed beneath it meanwhile goes.
    if (QuitSignal() == 0) detail::DropInputTakenByBox();
    // With MB_YESNO and IDRETRY at the queue's front, the entry is popped and the box answers
    // IDYES.
    if (answer == 0 || std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        answer = buttons.front();
        if (!s.answers.empty()) {
            const int scripted = s.answers.front();
            s.answers.pop_front();
            if (std::find(buttons.begin(), buttons.end(), scripted) != buttons.end()) answer = scripted;
            s.unansweredInARow = 0;
        } else if (++s.unansweredInARow >= kUnansweredLimit) {
            // Nobody answers and the program keeps asking (a Retry loop
            // fed by the first button): end the run clearly instead of
            // spinning forever.
            detail::ReportFatal("headless run stalled: " + std::to_string(kUnansweredLimit) +
                                " message boxes in a row had no answer (last: " + std::string(text) +
                                "; see PW_MSGBOX_ANSWERS)");
            s.unansweredInARow = 0;
        }
    } else {
        s.unansweredInARow = 0;
    }
    // The answer recorded is the final one, after any fallback.
    s.log.push_back(MessageBoxRecord{text, caption, style, answer});
    AppendMessageBoxLog(style, answer, caption, text);
    // A headless run of the program also writes the box to standard error.
    const char* answerName = MessageBoxButtonName(answer);
    ReportOnStandardError("message box \"" + detail::ReadableText(AnsiToUtf8(std::string(caption))) + "\": " +
                          detail::ReadableText(AnsiToUtf8(std::string(text))) + " [answered " +
                          (answerName != nullptr ? answerName : "none") + "]");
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
void ResetUnansweredMessageBoxes() { State().unansweredInARow = 0; }

}  // namespace plat
