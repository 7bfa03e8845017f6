/*
 * Loads numbered messages, through an installed loader or else the string resources, formats them
 * with the caller's arguments and shows them in task-modal exclamation boxes. Every box passes
 * through ErrorMessageBox, which asks for confirmation before letting Abort through; ShowErrorText
 * and OhNoItsAnError then quit on IDABORT. OhNoItsAnError and RecordErrorText do nothing until
 * SetStartedFlag sets a nonzero flag. They keep the last id and formatted text for
 * GetLastReportedText, and they show a box only for a missing message or a low-memory report. The
 * ErrorBox functions prefix "[id]: " and show the box at once.
 */
#include "core/QMCErrorReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/QMCCoreServices.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCMemoryGuard.h"
#include "core/QMCObList.h"
#include "platform/msgbox.h"

QMCString g_ErrorFallbackText("Unable to load error message.");
// ErrorMessageBox loads the confirm message into this string; when that load fails it shows what
// the string holds, without the id prefix.
QMCString g_QuitConfirmText("Are you sure you want to quit?");

namespace {

// Messages with their arguments stay below this size; longer ones are cut.
constexpr std::size_t kMessageBuffer = 512;
// Larger than kMessageBuffer; fallback text copied into g_LastText is cut to 511 characters.
constexpr std::size_t kFallbackBuffer = 1024;

QMCFlag g_Started = 0;
QMCMessageLoader g_Loader = nullptr;
char g_LastText[kMessageBuffer] = "";
std::int32_t g_LastId = 0;

QMCFlag LoadMessage(std::int32_t id, QMCString& text) {
    // An installed loader replaces the string resources entirely.
    if (g_Loader) return g_Loader(static_cast<plat::UINT>(id), text);
    return text.LoadString(static_cast<plat::UINT>(id));
}

void ClearBusyState() { MainFrameService().ClearBusy(); }

// Formats the fallback text for an id without an entry.
void FormatFallback(char* buffer, std::size_t size, std::int32_t id) {
    // For id 42 with the default text this gives "Unable to load error message. (id = 42)" and a
    // newline.
    std::snprintf(buffer, size, "%s (id = %d)\n", g_ErrorFallbackText.CStr(), static_cast<int>(id));
}

// "[id]: " and the message formatted with the caller's arguments.
void FormatWithId(char* buffer, std::size_t size, std::int32_t id, const QMCString& format, va_list args) {
    int n = std::snprintf(buffer, size, "[%d]: ", static_cast<int>(id));
    // snprintf answers the length it wanted to write; when the "[id]: " prefix already fills the
    // buffer, the message is skipped.
    if (n < 0) n = 0;
    if (static_cast<std::size_t>(n) < size) std::vsnprintf(buffer + n, size - static_cast<std::size_t>(n), format.CStr(), args);
}

// Keeps the message formatted with the caller's arguments as the last
// reported text; for an id without text the fallback text, formatted into
// `fallback` too, and false.
bool RecordMessage(std::int32_t id, va_list args, char* fallback, std::size_t size) {
    // The id is recorded even when its message is missing.
    g_LastId = id;
    QMCString format;
    if (!LoadMessage(id, format)) {
        FormatFallback(fallback, size, id);
        // Capped at 511 so the copy and its terminator fit g_LastText.
        const std::size_t n = ::strnlen(fallback, sizeof g_LastText - 1);
        std::memcpy(g_LastText, fallback, n);
        g_LastText[n] = '\0';
        return false;
    }
    std::vsnprintf(g_LastText, sizeof g_LastText, format.CStr(), args);
    return true;
}

std::int32_t BoxedReport(std::int32_t id, plat::UINT flags, va_list args) {
    QMCString format;
    // A missing message drops the caller's flags and shows a plain OK box with the fallback text.
    if (!LoadMessage(id, format)) {
        char text[kFallbackBuffer];
        FormatFallback(text, sizeof text, id);
        return ShowErrorText(plat::MB_OK, text);
    }
    char text[kMessageBuffer];
    FormatWithId(text, sizeof text, id, format, args);
    return ShowErrorText(flags, text);
}

}  // namespace

void SetStartedFlag(QMCFlag started) { g_Started = started; }
QMCFlag GetStartedFlag() { return g_Started; }

std::int32_t OhNoItsAnError(std::int32_t id, ...) {
    MainFrameService().StopAllMedia(0);
    // Media stop even before start-up is flagged; only the rest waits for it.
    if (!g_Started) return 0;
    ClearBusyState();
    std::int32_t answer = 0;
    char fallback[kFallbackBuffer];
    va_list args;
    va_start(args, id);
    const bool found = RecordMessage(id, args, fallback, sizeof fallback);
    va_end(args);
    // Found messages other than low memory show no box and answer 0.
    if (!found) {
        answer = ErrorBoxText(fallback);
    } else if (id == kMsgLowMemory) {
        answer = LowMemoryHandler();
    }
    // ErrorBoxText goes straight to ErrorMessageBox, so Abort is acted on here.
    if (answer == plat::IDABORT) QuitProgram();
    return answer;
}

void RecordErrorText(std::int32_t id, ...) {
    if (!g_Started) return;
    char fallback[kFallbackBuffer];
    va_list args;
    va_start(args, id);
    RecordMessage(id, args, fallback, sizeof fallback);
    va_end(args);
}

std::int32_t ErrorBoxAbortRetryIgnore(std::int32_t id, ...) {
    va_list args;
    va_start(args, id);
    // MB_DEFBUTTON2 makes Retry the default button.
    const std::int32_t answer = BoxedReport(id, plat::MB_ABORTRETRYIGNORE | plat::MB_DEFBUTTON2, args);
    va_end(args);
    return answer;
}

std::int32_t ErrorBoxYesNo(std::int32_t id, ...) {
    va_list args;
    va_start(args, id);
    const std::int32_t answer = BoxedReport(id, plat::MB_YESNO, args);
    va_end(args);
    return answer;
}

std::int32_t ErrorBoxOk(std::int32_t id, ...) {
    va_list args;
    va_start(args, id);
    const std::int32_t answer = BoxedReport(id, plat::MB_OK, args);
    va_end(args);
    return answer;
}

std::int32_t ErrorBoxRetryCancel(std::int32_t id, ...) {
    va_list args;
    va_start(args, id);
    const std::int32_t answer = BoxedReport(id, plat::MB_RETRYCANCEL, args);
    va_end(args);
    return answer;
}

namespace {
// Formats with a va_list built from the two arguments of ErrorBoxWithId.
// The format comes by pointer: va_start after a reference parameter is
// undefined.
void FormatTwo(char* buffer, std::size_t size, std::int32_t id, const QMCString* format, ...) {
    va_list args;
    va_start(args, format);
    FormatWithId(buffer, size, id, *format, args);
    va_end(args);
}
}  // namespace

void ErrorBoxWithId(std::int32_t id, const char* text, std::int16_t number) {
    QMCString format;
    // A missing message shows no box at all; the format is given a text and then an int, the
    // 16-bit number widened for varargs.
    if (!LoadMessage(id, format)) return;
    char buffer[kMessageBuffer];
    FormatTwo(buffer, sizeof buffer, id, &format, text ? text : "", static_cast<int>(number));
    ShowErrorText(plat::MB_OK, buffer);
}

std::int32_t StoredMessageBox(std::int32_t id, plat::UINT flags) {
    QMCString text;
    // The load result is ignored, so a failed load shows whatever text holds.
    LoadMessage(id, text);
    return ShowErrorText(flags, text.CStr());
}

void FatalErrorBox(std::int32_t id, plat::UINT flags) {
    StoredMessageBox(id, flags);
    // Quits whatever the user answered.
    QuitProgram();
}

std::int32_t ReportErrorArg(std::int32_t id, std::int32_t argument) { return OhNoItsAnError(id, argument); }

std::int32_t ShowErrorText(plat::UINT flags, const char* text) {
    const std::int32_t answer = ErrorMessageBox(text, flags);
    // ErrorMessageBox answers IDABORT only after the user has confirmed quitting.
    if (answer == plat::IDABORT) QuitProgram();
    return answer;
}

std::int32_t ErrorMessageBox(const char* text, plat::UINT flags) {
    const plat::UINT style = flags | plat::MB_ICONEXCLAMATION | plat::MB_TASKMODAL;
    std::int32_t answer = 0;
    // Abort opens a yes/no question; No shows the first box again with the caption reloaded, and
    // any other answer lets IDABORT through.
    for (;;) {
        ClearBusyState();
        QMCString caption;
        LoadMessage(kMsgTitleName, caption);
        answer = plat::MessageBoxA(nullptr, text ? text : "", caption.GetText(), style);
        if (answer != plat::IDABORT) break;
        char question[kMessageBuffer];
        // The "[id]: " prefix appears only when the confirm message was loaded.
        if (LoadMessage(kMsgQuitConfirm, g_QuitConfirmText))
            std::snprintf(question, sizeof question, "[%d]: %s", static_cast<int>(kMsgQuitConfirm),
                          g_QuitConfirmText.CStr());
        else
            std::snprintf(question, sizeof question, "%s", g_QuitConfirmText.CStr());
        const int confirm = plat::MessageBoxA(nullptr, question, caption.GetText(),
                                              plat::MB_YESNO | plat::MB_ICONEXCLAMATION | plat::MB_TASKMODAL);
        if (confirm != plat::IDNO) break;
    }
    return answer;
}

std::int32_t ErrorBoxText(const char* text) { return ErrorMessageBox(text, plat::MB_OK); }

std::int32_t FileErrorStringId(std::int32_t code) {
    // Codes 2 and 3 share one message id; any code not listed answers 0.
    switch (code) {
        case 2:
        case 3: return 1066;
        case 101: return 1075;
        case 102: return 1078;
        case 103: return 1077;
        case 104: return 1076;
        default: return 0;
    }
}

std::int32_t ShowFileError(std::int32_t id) {
    switch (id) {
        case 1087: return ErrorBoxAbortRetryIgnore(1087);
        case 1058:
        case 1088:
        case 1089: return ErrorBoxOk(id);
        // Ids other than the four listed show message 1090 instead of their own.
        default: return ErrorBoxOk(1090);
    }
}

QMCObList& GetErrorRecordList() {
    static QMCObList list;
    return list;
}

QMCErrorRecord::QMCErrorRecord(std::int32_t code, const char* text) : m_Code(code), m_Text{} {
    // The text is cut to fit m_Text and stays terminated; a null text leaves m_Text zero-filled.
    if (text) std::snprintf(m_Text, sizeof m_Text, "%s", text);
}

QMCErrorRecord::~QMCErrorRecord() = default;

QMCFlag ClearMessageList() {
    GetErrorRecordList().RemoveAll();
    return 1;
}

const char* GetLastReportedText() { return g_LastText; }
std::int32_t GetLastReportedId() { return g_LastId; }

// Null goes back to the string resources.
void SetMessageLoader(QMCMessageLoader loader) { g_Loader = loader; }
