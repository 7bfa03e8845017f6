// The data-path conversations with the real dialogs: the CD error dialog
// and the drive chooser, scripted through the platform's dialog actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCDataPath.h"
#include "app/QMCDialogRunner.h"
#include "app/QMCWindowClass.h"
#include "core/QMCProfileSettings.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "tests/app/StartupSupport.h"

using namespace plat;

namespace {

class ChooserConversationTest : public pwtest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        SetDialogRunner(RunPlatformDialog);  // the real dialogs
        WriteFile("cd/DATA/QMMMDAT.VER", pwtest::VersionFileBytes({"OTHERTTL", "10", "", "", "UK", "Other", "Title"}));
        WriteFile("cd2/DATA/A.DIB", "x");
        WriteIni("Data=D:\\DATA", "D=cdrom,OTHERTTL,cd\r\nE=cdrom,QMVRPLW,cd2");
        ReadProfileSettings();
        SetMessageBoxAnswers({IDNO});  // never a second round of questions
    }
};

TEST_F(ChooserConversationTest, SelectNewDriveInTheCdErrorDialogStoresTheDrive) {
    std::string shownText;
    PushDialogCall(
        [&](HWND dialog) {
            char text[512] = {};
            GetWindowTextA(GetDlgItem(dialog, kIdCdErrorText), text, sizeof text);
            shownText = text;
        },
        "#1106");
    PushDialogPress(kIdCdSelectDrive, "#1106");
    PushDialogSelect(1100, 2, "#1107");  // C:, D:, E:
    PushDialogPress(1, "#1107");
    EXPECT_EQ(CheckCdData(), 1);
    // The label looked for is named beside the one found.
    EXPECT_EQ(shownText, "Drive D:\\DATA on Volume OTHERTTL\nOther\nTitle\nThe title looks for Volume QMVRPLW.");
    EXPECT_STREQ(GetDataPath().CStr(), "e:");
    EXPECT_NE(ReadIni().find("Data=e:"), std::string::npos) << ReadIni();
    EXPECT_TRUE(GetMessageBoxLog().empty());
}

TEST_F(ChooserConversationTest, CancelInTheChooserLeavesTheCdDialogOpenAndAbortEndsIt) {
    PushDialogPress(kIdCdSelectDrive, "#1106");
    PushDialogPress(2, "#1107");  // Cancel: the CD dialog stays
    PushDialogPress(kIdCdAbort, "#1106");
    EXPECT_EQ(CheckCdData(), 0);
    EXPECT_STREQ(GetDataPath().CStr(), "D:\\DATA");
    EXPECT_EQ(PendingDialogActions(), 0u);
}

TEST_F(ChooserConversationTest, AnUnansweredCdDialogEndsTheCheck) {
    // Nothing scripted: the headless run gives up on the dialog, which
    // fails the check as Abort does.
    EXPECT_EQ(CheckCdData(), 0);
}

// Escape and the close box are not answers: the CD error dialog stays open
// until one of its three buttons is pressed.
TEST_F(ChooserConversationTest, EscapeAndTheCloseBoxLeaveTheCdDialogOpen) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } cases[] = {{"Escape", WM_KEYDOWN, VK_ESCAPE}, {"close box", WM_CLOSE, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDialogLog();
        PushDialogCall([&](HWND dialog) { PostMessageA(dialog, c.message, c.wParam, 0); }, "#1106");
        PushDialogPress(kIdCdRetry, "#1106");
        PushDialogPress(kIdCdAbort, "#1106");
        EXPECT_EQ(CheckCdData(), 0);
        EXPECT_EQ(PendingDialogActions(), 0u);
        EXPECT_EQ(GetDialogLog(), (std::vector<std::string>{"#1106", "#1106"}));
        ClearDialogActions();
    }
}

}  // namespace
