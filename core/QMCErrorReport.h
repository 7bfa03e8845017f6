// Error reporting by message id. A message id names an entry of the string
// table whose text is a printf format; the reporters load it, format it with
// the caller's arguments (plain C values: pass texts as const char*), and
// show it in a task-modal exclamation box captioned with the title's name
// (string 1200). An Abort answer is confirmed (string 1064) and, on Yes, ends
// the program through QuitProgram. Box answers are the message box's:
// 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"

// Ids this family itself uses.
enum : std::int32_t {
    kMsgLowMemory = 1002,          // OhNoItsAnError runs the low-memory handler
    kMsgOutOfMemoryRetry = 1063,   // the memory guard's box
    kMsgQuitConfirm = 1064,        // "Do you really want to quit this application?"
    kMsgTitleName = 1200,          // the caption of every box
};

// The started flag: 0 until WinMain starts; while it is 0 OhNoItsAnError
// shows nothing and answers 0.
void SetStartedFlag(QMCFlag started);
QMCFlag GetStartedFlag();

// Formats the message; shows the low-memory box for 1002 and the fallback
// box for an id without text, nothing otherwise. Answers the box's answer,
// 0 when nothing was shown.
std::int32_t OhNoItsAnError(std::int32_t id, ...);
// Formats the message as OhNoItsAnError does and keeps it as the last
// reported text, and no more: no box, no media stopped, while the program
// goes on. Nothing is kept before the started flag is set.
void RecordErrorText(std::int32_t id, ...);
// "[id]: " and the message in a box with Abort/Retry/Ignore (Retry the
// default), Yes/No, OK or Retry/Cancel. An id without text shows the
// fallback text in an OK box, whatever the variant, and answers 1.
std::int32_t ErrorBoxAbortRetryIgnore(std::int32_t id, ...);
std::int32_t ErrorBoxYesNo(std::int32_t id, ...);
std::int32_t ErrorBoxOk(std::int32_t id, ...);
std::int32_t ErrorBoxRetryCancel(std::int32_t id, ...);
// "[id]: " and the message formatted with (text, number) in an OK box;
// nothing at all for an id without text.
void ErrorBoxWithId(std::int32_t id, const char* text, std::int16_t number);
// The message as stored (no prefix, no formatting; empty when the id has
// no text) in a box with the given flags. Answers the box's answer.
std::int32_t StoredMessageBox(std::int32_t id, plat::UINT flags);
// StoredMessageBox, then QuitProgram whatever the answer.
void FatalErrorBox(std::int32_t id, plat::UINT flags);
// OhNoItsAnError with one 32-bit argument.
std::int32_t ReportErrorArg(std::int32_t id, std::int32_t argument);
// Shows a ready text; QuitProgram when the answer is Abort.
std::int32_t ShowErrorText(plat::UINT flags, const char* text);
// The box itself, with the confirmation that follows an Abort.
std::int32_t ErrorMessageBox(const char* text, plat::UINT flags);
// ErrorMessageBox with an OK box.
std::int32_t ErrorBoxText(const char* text);
// The message id of a file or drive error code, 0 when none.
std::int32_t FileErrorStringId(std::int32_t code);
// Shows one of the sound-system faults (1087, 1058, 1088, 1089; any other
// id shows 1090). Answers the box's answer.
std::int32_t ShowFileError(std::int32_t id);
// Empties the error record list. Answers 1.
QMCFlag ClearMessageList();

// The error record list (nothing in the program adds to it).
class QMCObList;
QMCObList& GetErrorRecordList();
class QMCErrorRecord : public QMCObject {
public:
    QMCErrorRecord(std::int32_t code, const char* text);
    ~QMCErrorRecord() override;
    std::int32_t m_Code;
    char m_Text[256];
};

// The two global message strings.
extern QMCString g_ErrorFallbackText;  // "Unable to load error message."
extern QMCString g_QuitConfirmText;    // "Are you sure you want to quit?", then string 1064

// The text OhNoItsAnError formatted last and its id (shown or not), for
// diagnostics and tests.
const char* GetLastReportedText();
std::int32_t GetLastReportedId();

// Tests: load message texts through this instead of the string table
// (null: the string table again). Answers 1 and sets the text when found.
using QMCMessageLoader = QMCFlag (*)(plat::UINT id, QMCString& text);
void SetMessageLoader(QMCMessageLoader loader);
