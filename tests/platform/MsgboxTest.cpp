// Message boxes on the headless backend: scripted answers, the first button
// when the script is empty, the record of every box, and a backend's box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/windows.h"

using namespace plat;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxBackend(nullptr);
        ClearMessageBoxAnswers();
        ClearMessageBoxLog();
        ResetUnansweredMessageBoxes();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MessageBoxTest, EmptyScriptAnswersTheFirstButton) {
    struct Case {
        UINT style;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL, IDOK},
                 {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
                 {MB_YESNOCANCEL, IDYES},
                 {MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL, IDYES},
                 {MB_RETRYCANCEL, IDRETRY},
                 {0xE, IDOK}};
    for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.style), c.answer) << c.style;
}

TEST_F(MessageBoxTest, EachInputOfAManyInputRunStartsTheUnansweredCountAnew) {
    // A run ends as stalled after 1000 unanswered boxes in a row; inputs that
    // each leave fewer than that unanswered never add up to it.
    for (int input = 0; input < 3; ++input) {
        ResetUnansweredMessageBoxes();
        for (int box = 0; box < 999; ++box) ASSERT_EQ(MessageBoxA(nullptr, "t", "c", MB_RETRYCANCEL), IDRETRY);
        ClearMessageBoxLog();
    }
}

TEST_F(MessageBoxTest, ScriptedAnswersAndTheRecord) {
    SetMessageBoxAnswers({IDRETRY, IDYES, IDNO});
    EXPECT_EQ(MessageBoxA(nullptr, "first", "Cap", MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_TASKMODAL), IDRETRY);
    // A scripted answer the box does not have is used up; the box answers its first button.
    EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_OK), IDOK);
    PushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(PendingMessageBoxAnswers(), 2u);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, "Cap", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "fourth", "Cap", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(PendingMessageBoxAnswers(), 0u);

    const auto& log = GetMessageBoxLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].text, "first");
    EXPECT_EQ(log[0].caption, "Cap");
    EXPECT_EQ(log[0].style, MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_TASKMODAL);
    EXPECT_EQ(log[0].answer, IDRETRY);
    EXPECT_EQ(log[1].caption, "Error");
    EXPECT_EQ(log[2].text, "");
    ClearMessageBoxLog();
    EXPECT_TRUE(GetMessageBoxLog().empty());
}

int g_backendCalls = 0;
int BackendBox(LPCSTR, LPCSTR, UINT style) {
    ++g_backendCalls;
    return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : 0;  // fails to show anything else
}

TEST_F(MessageBoxTest, BackendBoxAnswersFirst) {
    g_backendCalls = 0;
    SetMessageBoxBackend(&BackendBox);
    PushMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO), IDNO);        // the backend's answer
    EXPECT_EQ(PendingMessageBoxAnswers(), 1u);                        // script untouched
    EXPECT_EQ(MessageBoxA(nullptr, "r", "c", MB_RETRYCANCEL), IDRETRY);  // backend failed: the script
    EXPECT_EQ(g_backendCalls, 2);
    EXPECT_EQ(GetMessageBoxLog().size(), 2u);
}

}  // namespace

namespace {

// What a window beneath a box was sent: "down", "up", "key", "char".
std::vector<std::string> g_beneath;
LRESULT NoteBeneath(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: g_beneath.push_back("down"); return 0;
        case WM_LBUTTONUP: g_beneath.push_back("up"); return 0;
        case WM_KEYDOWN: g_beneath.push_back("key"); return 0;
        case WM_KEYUP: g_beneath.push_back("keyup"); return 0;
        case WM_CHAR: g_beneath.push_back("char"); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The user, while a box waits: what they do on the page beneath it.
void (*g_whileUp)() = nullptr;
int UserAtTheBox(LPCSTR, LPCSTR, UINT) {
    if (g_whileUp != nullptr) g_whileUp();
    return IDOK;
}

// A box that waits for an answer takes the clicks, keys and typing made on
// the window beneath it meanwhile and drops them: nothing of them runs once
// it is answered. A button or key held since before the box is let go.
TEST_F(MessageBoxTest, InputMadeBeneathAWaitingBoxIsDropped) {
    struct Case {
        const char* name;
        bool pressedBefore;  // the left button went down on the window before the box
        void (*whileUp)();
        std::vector<std::string> after;  // what the window gets once the box is answered
    };
    const Case cases[] = {
        {"a click", false, [] { headless::InjectClick(50, 50); }, {}},
        {"a double click", false, [] { headless::InjectDoubleClick(50, 50); }, {}},
        {"a key and its character", false, [] { headless::InjectKey(VK_RETURN); }, {}},
        {"typing", false, [] { headless::InjectText("ab"); }, {}},
        {"a release of a press made before", true, [] { headless::InjectMouseRelease(50, 50); }, {"up"}},
        {"a release and a new click", true,
         [] {
             headless::InjectMouseRelease(50, 50);
             headless::InjectClick(60, 60);
         },
         {"up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset(0);
        WNDCLASSA wc;
        wc.lpfnWndProc = NoteBeneath;
        wc.lpszClassName = "Beneath";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND w = CreateWindowExA(0, "Beneath", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(w, nullptr);
        SetFocus(w);
        headless::PumpMessages();
        if (c.pressedBefore) {
            headless::InjectMousePress(40, 40);
            headless::PumpMessages();
        }
        g_beneath.clear();
        g_whileUp = c.whileUp;
        SetMessageBoxBackend(UserAtTheBox);
        EXPECT_EQ(MessageBoxA(w, "Saved.", "Box", MB_OK), IDOK);
        headless::PumpMessages();
        EXPECT_EQ(g_beneath, c.after);
        EXPECT_EQ(GetKeyState(static_cast<int>(VK_LBUTTON)) & 0x8000, 0) << "a button stays held";
        // What is done after the box reaches the window again.
        g_beneath.clear();
        headless::InjectClick(50, 50);
        headless::PumpMessages();
        EXPECT_EQ(g_beneath, (std::vector<std::string>{"down", "up"}));
    }
    g_whileUp = nullptr;
    headless::Reset(0);
}

TEST_F(MessageBoxTest, EnvironmentLogFile) {
    char path[] = "/tmp/pw_msgbox_log_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    setenv("PW_MSGBOX_LOG", path, 1);
    PushMessageBoxAnswer(IDNO);
    MessageBoxA(nullptr, "line one\nC:\\x\tend", "Cap", MB_YESNO | MB_ICONEXCLAMATION);
    unsetenv("PW_MSGBOX_LOG");
    MessageBoxA(nullptr, "not logged", "Cap", MB_OK);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "0x0034\t7\tCap\tline one\\nC:\\\\x\\tend\n");
    std::remove(path);
}

TEST_F(MessageBoxTest, AHeadlessRunWritesEveryBoxToStandardError) {
    SetReportOnStandardError(true);
    testing::internal::CaptureStderr();
    PushMessageBoxAnswer(IDRETRY);
    MessageBoxA(nullptr, "[1084]: No drive\r\nfound in C:\\x", "Atlas", MB_RETRYCANCEL);
    MessageBoxA(nullptr, "second", nullptr, MB_YESNO);
    SetReportOnStandardError(false);
    MessageBoxA(nullptr, "not written", "Atlas", MB_OK);
    // Real line breaks (the lines after the first indented) and the text's
    // own backslashes, once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pw32: message box \"Atlas\": [1084]: No drive\n    found in C:\\x [answered Retry]\n"
              "pw32: message box \"Error\": second [answered Yes]\n");
}

}  // namespace

// A program that asks again while the answer is Retry, with nobody to answer,
// ends the run with a clear message instead of spinning.
TEST(MessageBoxDeathTest, EndlessUnansweredPromptEndsTheRun) {
    EXPECT_EXIT(
        {
            plat::ClearMessageBoxAnswers();
            while (plat::MessageBoxA(nullptr, "Insert the disc", "Title", plat::MB_RETRYCANCEL) == plat::IDRETRY) {
                plat::ClearMessageBoxLog();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "message boxes in a row had no answer");
}

// A box's text is broken to fit a screen: at blanks, inside a word longer
// than a line, keeping its own line breaks.
TEST(MessageBoxWrap, LinesAreBrokenAtBlanksToTheWidthGiven) {
    const struct {
        const char* text;
        std::size_t columns;
        const char* wrapped;
    } cases[] = {
        {"short", 10, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"[1134]: Unable to open /a/very/long/path.png", 12, "[1134]:\nUnable to\nopen\n/a/very/long\n/path.png"},
        {"first line\r\nsecond line here", 11, "first line\nsecond line\nhere"},
        {"ends\n\nafter a gap", 20, "ends\n\nafter a gap"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapBoxText(c.text, c.columns), c.wrapped) << c.text;
}

// A box's lines fit the screen and the program's window, the narrower of
// the two: a 640-pixel window on a wide screen takes 56 characters, so
// that message 1043 (79 characters) goes on two lines inside the window.
TEST(MessageBoxWrap, TheWidthIsTheScreensOrTheWindowsWhicheverIsNarrower) {
    const struct {
        int screen, window;
        std::size_t columns;
    } cases[] = {
        {1600, 0, 120},   {1600, 640, 56}, {1600, 1280, 120}, {1024, 0, 94},
        {1024, 1280, 94}, {640, 0, 56},    {300, 0, 30},      {1600, 200, 30},
    };
    for (const auto& c : cases) EXPECT_EQ(BoxColumns(c.screen, c.window), c.columns) << c.screen << " " << c.window;
}
