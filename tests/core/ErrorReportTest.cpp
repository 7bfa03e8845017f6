// Error reporting: the boxed reporters, the silent OhNoItsAnError, the
// fallback text for ids without an entry, and the Abort confirmation.
#include <cstring>
#include <string>

#include "core/QMCErrorReport.h"
#include "core/QMCObList.h"
#include "ReportFixture.h"

using namespace plat;

namespace {

constexpr UINT kBoxStyle = MB_ICONEXCLAMATION | MB_TASKMODAL;
constexpr std::int32_t kNoSuchId = 1999;

using ErrorReportTest = ReportFixture;

TEST_F(ErrorReportTest, BoxedVariantsPutTheIdInFront) {
    struct Case {
        std::int32_t (*report)(std::int32_t, ...);
        UINT style;
        int scripted;
        int expected;
    } cases[] = {
        {&ErrorBoxAbortRetryIgnore, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDIGNORE, IDIGNORE},
        {&ErrorBoxYesNo, MB_YESNO, IDNO, IDNO},
        {&ErrorBoxOk, MB_OK, IDOK, IDOK},
        {&ErrorBoxRetryCancel, MB_RETRYCANCEL, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        ClearMessageBoxLog();
        PushMessageBoxAnswer(c.scripted);
        EXPECT_EQ(c.report(1001, "MAP.DIB"), c.expected);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].style, c.style | kBoxStyle);
        EXPECT_EQ(Boxes()[0].caption, "PW32 World Atlas");
        EXPECT_EQ(Boxes()[0].text.rfind("[1001]: Cannot find the file MAP.DIB.", 0), 0u) << Boxes()[0].text;
    }
    EXPECT_EQ(Quits(), 0);
    EXPECT_GT(BusyClears(), 0);
}

TEST_F(ErrorReportTest, IdsWithoutTextShowTheFallbackInAnOkBox) {
    PushMessageBoxAnswer(IDYES);  // not a button of an OK box
    EXPECT_EQ(ErrorBoxYesNo(kNoSuchId), IDOK);
    EXPECT_EQ(OhNoItsAnError(kNoSuchId, 5), IDOK);
    ASSERT_EQ(Boxes().size(), 2u);
    for (const MessageBoxRecord& box : Boxes()) {
        EXPECT_EQ(box.text, "Unable to load error message. (id = 1999)\n");
        EXPECT_EQ(box.style, MB_OK | kBoxStyle);
    }
    // ErrorBoxWithId shows nothing at all for such an id.
    ErrorBoxWithId(kNoSuchId, "x", 3);
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(ErrorReportTest, OhNoItsAnErrorIsSilentForOrdinaryIds) {
    EXPECT_EQ(OhNoItsAnError(1065), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_STREQ(GetLastReportedText(), "Unable to load page.");
    EXPECT_EQ(MediaStops(), 1);
    EXPECT_EQ(OhNoItsAnError(1001, "A.WAV"), 0);
    EXPECT_EQ(std::string(GetLastReportedText()).rfind("Cannot find the file A.WAV.", 0), 0u);

    // The low-memory message shows the memory guard's box.
    EXPECT_EQ(OhNoItsAnError(1002), IDOK);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1063]: ", 0), 0u);

    // Before WinMain started nothing is shown, though media still stop.
    SetStartedFlag(0);
    EXPECT_EQ(OhNoItsAnError(kNoSuchId), 0);
    EXPECT_EQ(OhNoItsAnError(1002), 0);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(MediaStops(), 5);
}

TEST_F(ErrorReportTest, AbortIsConfirmedBeforeTheProgramEnds) {
    // Abort, then No: the first box comes back; Retry there is the answer.
    SetMessageBoxAnswers({IDABORT, IDNO, IDRETRY});
    EXPECT_EQ(ErrorBoxAbortRetryIgnore(1018, "X"), IDRETRY);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[1].text, "[1064]: Do you really want to quit this application?");
    EXPECT_EQ(Boxes()[1].style, MB_YESNO | kBoxStyle);
    EXPECT_EQ(Boxes()[1].caption, "PW32 World Atlas");
    EXPECT_EQ(Boxes()[2].text, Boxes()[0].text);
    EXPECT_EQ(Quits(), 0);

    // Abort, then Yes: the answer is Abort and the program ends.
    ClearMessageBoxLog();
    SetMessageBoxAnswers({IDABORT, IDYES});
    EXPECT_EQ(ErrorBoxAbortRetryIgnore(1018, "X"), IDABORT);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Quits(), 1);

    // With nothing scripted the first buttons are taken: Abort, then Yes.
    ClearMessageBoxLog();
    EXPECT_EQ(ErrorBoxAbortRetryIgnore(1018, "X"), IDABORT);
    EXPECT_EQ(Quits(), 2);
}

QMCFlag LoaderWithout1064(UINT id, QMCString& text) {
    if (id == 1064 || id == 1200) return 0;
    return text.LoadString(id);
}

TEST_F(ErrorReportTest, ConfirmationWithoutItsEntry) {
    const QMCString saved = g_QuitConfirmText;
    g_QuitConfirmText = "Are you sure you want to quit?";
    SetMessageLoader(&LoaderWithout1064);
    SetMessageBoxAnswers({IDABORT, IDYES});
    EXPECT_EQ(ErrorBoxAbortRetryIgnore(1018, "X"), IDABORT);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Are you sure you want to quit?");
    EXPECT_EQ(Boxes()[1].caption, "Error");  // no title name either: the box's own caption
    g_QuitConfirmText = saved;
}

TEST_F(ErrorReportTest, FatalBoxShowsTheTextAsStoredAndQuits) {
    FatalErrorBox(1093, MB_OK);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("Your system has %5dk", 0), 0u);
    EXPECT_EQ(Quits(), 1);
    FatalErrorBox(kNoSuchId, MB_OK);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "");
    EXPECT_EQ(Quits(), 2);
}

TEST_F(ErrorReportTest, FileErrorsAndSoundFaults) {
    struct {
        std::int32_t code, id;
    } codes[] = {{2, 1066}, {3, 1066}, {101, 1075}, {102, 1078}, {103, 1077}, {104, 1076}, {100, 0}, {5, 0}};
    for (auto c : codes) EXPECT_EQ(FileErrorStringId(c.code), c.id) << c.code;

    struct {
        std::int32_t id;
        const char* shown;
        UINT buttons;
    } faults[] = {{1087, "1087", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2}, {1058, "1058", MB_OK},
                  {1088, "1088", MB_OK}, {1089, "1089", MB_OK}, {1060, "1090", MB_OK}};
    for (auto f : faults) {
        ClearMessageBoxLog();
        PushMessageBoxAnswer(IDIGNORE);
        ShowFileError(f.id);
        ASSERT_EQ(Boxes().size(), 1u);
        // The sound messages may or may not be in this build's table: either
        // way the id shows in the text.
        EXPECT_NE(Boxes()[0].text.find(f.shown), std::string::npos) << Boxes()[0].text;
        if (Boxes()[0].text[0] == '[') {
            EXPECT_EQ(Boxes()[0].style & MB_TYPEMASK, f.buttons & MB_TYPEMASK);
        }
    }
}

TEST_F(ErrorReportTest, LongArgumentsAreCutToTheBuffer) {
    const std::string name(4000, 'N');
    ErrorBoxOk(1001, name.c_str());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.size(), 511u);
    OhNoItsAnError(1001, name.c_str());
    EXPECT_EQ(std::strlen(GetLastReportedText()), 511u);
}

TEST_F(ErrorReportTest, MessageListStaysEmptyWhenCleared) {
    GetErrorRecordList().AddTail(new QMCErrorRecord(7, std::string(300, 'x').c_str()));
    auto* record = static_cast<QMCErrorRecord*>(GetErrorRecordList().GetHead());
    EXPECT_EQ(std::strlen(record->m_Text), 255u);
    EXPECT_EQ(ClearMessageList(), 1);
    EXPECT_EQ(GetErrorRecordList().GetCount(), 0);
}

}  // namespace
