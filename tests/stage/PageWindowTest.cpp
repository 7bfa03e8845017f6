// Pages on the sample title's page data: opening the start page in the main
// window, CHANGEPAGE's steps (reused window, surviving template panels, new
// panels, the page already shown, a page that cannot be read), OPENPAGE of
// a child page in its own window, ClosePage, closing children that will not
// close, the child page restoring an open parent only, capture and the busy
// state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCPaletteService.h"
#include "app/QMCCaretService.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCMediaService.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCPageData.h"
#include "app/QMCPageHistory.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCStartupInfo.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCPalette.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCGenericActions.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCPopupWindow.h"
#include "stage/QMCFramedPage.h"
#include "stage/QMCBasePage.h"
#include "stage/QMCButton.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPagePicture.h"
#include "stage/QMCPrinting.h"
#include "stage/QMCPanel.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCTransition.h"
#include "tests/stage/CommandScript.h"
#include "tests/stage/StageSupport.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/MainFrameFixture.h"
#include "tests/support/FakeServices.h"
#include "tests/support/PageDataReading.h"
#include "tests/support/PrintTools.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tests/support/StubMediaPlayer.h"

namespace {

constexpr std::uint32_t kChildPage = 9;

class PageWindowTest : public pwtest::MainFrameTest<pwtest::HeadlessTest> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenMainFrame("pages", false));
        ASSERT_NO_FATAL_FAILURE(LoadSamplePageData());
    }
    void TearDown() override {
        if (paletteSelected_) QMCMainFrame::SetPalette(previousPalette_, 0);
        CloseMainFrame();
        HeadlessTest::TearDown();
    }
    void RegisterClasses() override {
        InstallScriptActions();
        InstallScriptEngine();
        AssignScriptTypeIds();
        RegisterStageDisplayObjects();
        pwtest::RegisterHotspotStandIn();
        pwtest::RegisterNavControlStandIn();
        InstallStagePanels();
        InstallStagePages();
    }
    // A palette of distinct colours, so that a picture's colours tell its
    // entries apart.
    plat::PALETTEENTRY PaletteEntry(int i) const override {
        return {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
    }
    // Makes the test's palette the main frame's; the one before comes back
    // at the end of the test.
    void SelectPalette() {
        previousPalette_ = QMCMainFrame::SetPalette(palette_, 0);
        paletteSelected_ = true;
    }

    QMCPageWindow* OpenStart() {
        EXPECT_EQ(QMCFramePages::OpenPage(1, 0, 0), 1);
        return QMCFramePages::GetFirstPage();
    }

    // Opens the child page (OPENPAGE run at once); its window.
    static QMCPageWindow* OpenChild() {
        QMCOpenPageAction open;
        open.SetTarget(kChildPage, 0);
        EXPECT_EQ(open.Execute(), 1);
        return QMCFramePages::GetLastPage();
    }

    static QMCFlag Change(std::uint32_t page, std::int32_t transition) {
        QMCChangePageAction action;
        action.SetTarget(page, transition);
        return action.Execute();
    }

    plat::HPALETTE previousPalette_ = nullptr;
    bool paletteSelected_ = false;
};

TEST_F(PageWindowTest, TheStartPageOpensInTheMainWindowWithItsTemplatePanels) {
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), page);
    EXPECT_EQ(QMCFramePages::GetActivePage(), page);
    EXPECT_EQ(page->GetHwnd(), main_);
    EXPECT_EQ(QMCFramePages::FindPageByWindow(main_), page);
    EXPECT_EQ(page->GetPageId(), 1u);
    // Panel 1 from the page record, then the navigation bar (template panel
    // 2) built from its data block: its picture, the INDEX hotspot, the
    // ANIMATION and SOUNDS links, the SPRITES hotspot, the MOVIE link, the
    // FACTS link and the ATLAS link.
    ASSERT_EQ(page->GetPage()->GetPanels().GetCount(), 2);
    EXPECT_EQ(page->GetPage()->GetPanels().GetHead()->GetId(), 1);
    EXPECT_EQ(page->FindPanelById(2)->GetObjectList().GetCount(), 8);
    QMCSize size;
    page->GetSize(size);
    EXPECT_EQ(size, pwtools::PageAreaSize());
    // Reopening it with the reuse flag makes nothing new.
    frame_->SetBusy();
    EXPECT_EQ(QMCFramePages::OpenPage(1, 0, 1), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(frame_->IsBusy(), 0);
}

TEST_F(PageWindowTest, ChangePageReusesTheWindowKeepsTemplatePanelsAndReplacesThePagesOwn) {
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    QMCPanel* nav = page->FindPanelById(2);
    QMCPanel* content = page->FindPanelById(1);
    for (std::int32_t transition : {1, 7, 2, 6, -1}) {
        const std::uint32_t next = page->GetPageId() % 8 + 1;
        SCOPED_TRACE(transition);
        ASSERT_EQ(Change(next, transition), 1);
        EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
        EXPECT_EQ(QMCFramePages::GetFirstPage(), page);
        EXPECT_EQ(QMCFramePages::GetCurrentPage(), page);
        EXPECT_EQ(page->GetPageId(), next);
        // The template's navigation bar survives unchanged and stays first;
        // the page's own panel is new and follows it.
        ASSERT_EQ(page->GetPage()->GetPanels().GetCount(), 2);
        EXPECT_EQ(page->GetPage()->GetPanels().GetHead(), nav);
        EXPECT_EQ(page->FindPanelById(2), nav);
        EXPECT_NE(page->FindPanelById(1), content);
        content = page->FindPanelById(1);
        EXPECT_EQ(content->GetPage(), page);
        EXPECT_EQ(content->GetPageObject(), page->GetPage());
        EXPECT_EQ(nav->GetPageObject(), page->GetPage());
        EXPECT_EQ(frame_->IsBusy(), 0);
    }
}

TEST_F(PageWindowTest, ChangePageToThePageShownOrToAMissingPageChangesNothing) {
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    QMCPanel* content = page->FindPanelById(1);
    EXPECT_EQ(Change(1, 1), 1);
    EXPECT_EQ(page->FindPanelById(1), content);
    EXPECT_EQ(frame_->IsBusy(), 0);
    // A page id without a block: 1039, the page stays.
    EXPECT_EQ(Change(500, 1), 0);
    EXPECT_EQ(page->GetPageId(), 1u);
    EXPECT_EQ(page->FindPanelById(1), content);
    EXPECT_EQ(frame_->IsBusy(), 0);
}

TEST_F(PageWindowTest, OpenPageMakesAChildWindowAndClosePageClosesIt) {
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    QMCOpenPageAction open;
    open.SetTarget(kChildPage, 0);
    EXPECT_EQ(open.Execute(), 1);
    ASSERT_EQ(QMCFramePages::GetPageCount(), 2);
    QMCPageWindow* child = QMCFramePages::GetLastPage();
    EXPECT_EQ(child->GetPageId(), kChildPage);
    EXPECT_EQ(child->GetParentPage(), base);
    EXPECT_TRUE(base->HasChild(child));
    // Its own window, inside the main window, at the template's position.
    ASSERT_NE(child->GetHwnd(), nullptr);
    EXPECT_NE(child->GetHwnd(), main_);
    EXPECT_EQ(plat::GetParent(child->GetHwnd()), main_);
    plat::RECT r{};
    plat::GetWindowRect(child->GetHwnd(), &r);
    plat::POINT tl{r.left, r.top};
    plat::ScreenToClient(main_, &tl);
    EXPECT_EQ(tl.x, 400);
    EXPECT_EQ(tl.y, 104);
    EXPECT_EQ(r.right - r.left, 220);
    EXPECT_EQ(r.bottom - r.top, 120);
    // The child page cannot take the keyboard; the base stays current.
    EXPECT_EQ(QMCFramePages::GetActivePage(), base);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
    // Opening it again with the reuse flag opens no second one.
    EXPECT_EQ(open.Execute(), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 2);

    // ClosePage of the first page answers 1 and closes nothing; of the
    // child, closes its window and forgets it as a child.
    const plat::HWND childWindow = child->GetHwnd();
    QMCClosePageAction closeFirst;
    closeFirst.SetPageId(1);
    EXPECT_EQ(closeFirst.Execute(), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 2);
    QMCClosePageAction close;
    close.SetPageId(kChildPage);
    EXPECT_EQ(close.Execute(), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_FALSE(base->HasChild(child));
    EXPECT_FALSE(plat::IsWindow(childWindow));
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
    EXPECT_EQ(close.Execute(), 0);  // no open page has the id
}

// The top page is the page whose window is on top in the first page's
// window: the first page with no child window, the child page while it is
// on top, no page while a window that is no page's is on top of it.
TEST_F(PageWindowTest, TheTopPageIsThePageOfTheTopChildWindow) {
    EXPECT_EQ(QMCFramePages::GetTopPage(), nullptr);  // nothing open
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(plat::GetTopWindow(main_), nullptr);
    EXPECT_EQ(QMCFramePages::GetTopPage(), base);
    QMCPageWindow* child = OpenChild();
    ASSERT_NE(child, base);
    ASSERT_EQ(plat::GetTopWindow(main_), child->GetHwnd());
    EXPECT_EQ(QMCFramePages::GetTopPage(), child);
    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = "TopPageTestOther";
    plat::RegisterClassA(&wc);
    const plat::HWND other = plat::CreateWindowExA(0, "TopPageTestOther", "", plat::WS_CHILD, 0, 0, 10, 10, main_,
                                                   nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(plat::GetTopWindow(main_), other);
    EXPECT_EQ(QMCFramePages::GetTopPage(), nullptr);
    plat::DestroyWindow(other);
    EXPECT_EQ(QMCFramePages::GetTopPage(), child);
}


// What plays for a base page stops when that page window goes, and what it
// queued is dropped; a child page that closes leaves the media playing.
TEST_F(PageWindowTest, TheBasePageWindowStopsWhatPlaysWhenItGoes) {
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    QMCPageWindow* child = OpenChild();
    ASSERT_NE(child, base);
    auto* player = new pwtest::StubMediaPlayer("playing", 1, 1);
    GetMediaPlayerList().AddTail(player);
    QMCClosePageAction close;
    close.SetPageId(kChildPage);
    ASSERT_EQ(close.Execute(), 1);
    EXPECT_EQ(player->playing, 1);

    QMCDeferredQueue queue;
    QMCClosePageAction queued;
    queued.SetPageId(kChildPage);
    ASSERT_EQ(queued.Trigger(), 1);
    ASSERT_EQ(queue.GetPendingCount(), 1);
    ASSERT_EQ(QMCFramePages::RemovePage(base), 1);
    EXPECT_EQ(player->playing, 0);
    EXPECT_EQ(queue.GetPendingCount(), 0);
    GetMediaPlayerList().RemoveAll();
}

TEST_F(PageWindowTest, ChangePageClosesTheChildPagesOfTheWindow) {
    QMCPageWindow* base = OpenStart();
    QMCOpenPageAction open;
    open.SetTarget(kChildPage, 0);
    open.Execute();
    ASSERT_EQ(QMCFramePages::GetPageCount(), 2);
    ASSERT_EQ(Change(2, 2), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_TRUE(base->GetChildList().IsEmpty());
}

TEST_F(PageWindowTest, ClosingChildrenEndsWhenAChildStaysAndAClosedParentIsNotMadeCurrent) {
    QMCPageWindow* base = OpenStart();
    QMCOpenPageAction open;
    open.SetTarget(kChildPage, 0);
    open.Execute();
    QMCPageWindow* child = QMCFramePages::GetLastPage();
    ASSERT_NE(child, base);
    // A stay-open child survives a close without the all flag: the walk ends.
    child->SetStayOpen(1);
    base->CloseChildPages(0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 2);
    EXPECT_TRUE(base->HasChild(child));
    // The close-all actions end even for a child they cannot close by id.
    EXPECT_EQ(CloseChildPagesOf(base), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);

    // A child page whose parent closed first does not make it current again.
    open.Execute();
    child = QMCFramePages::GetLastPage();
    auto* childPage = static_cast<QMCChildPage*>(child);
    EXPECT_EQ(childPage->GetParentPageWindow(), base);
    QMCFramePages::SetCurrentPage(child);
    base->RemoveChildPage(child);  // the parent no longer holds it ...
    QMCFramePages::GetPageList().RemovePage(base);  // ... and goes first
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), child);
    QMCFramePages::RemovePage(child);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), nullptr);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 0);
}

TEST_F(PageWindowTest, CaptureIsReleasedWhenThePageGoesAndBusyStateNests) {
    QMCPageWindow* base = OpenStart();
    QMCPanel* content = base->FindPanelById(1);
    base->SetCapturePanel(content);
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), base);
    EXPECT_EQ(base->GetCapturePanel(), content);
    QMCFramePages::ReleaseCaptureObject();
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), nullptr);
    EXPECT_EQ(base->GetCapturePanel(), nullptr);

    // A page change lets the capture go.
    base->SetCapturePanel(content);
    ASSERT_EQ(Change(2, -1), 1);
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), nullptr);
    EXPECT_EQ(base->GetCapturePanel(), nullptr);

    // Busy: two levels and one end leave it busy; the simple bit alone ends.
    EXPECT_EQ(frame_->IsBusy(), 0);
    frame_->BeginBusy();
    frame_->BeginBusy();
    frame_->EndBusy();
    EXPECT_EQ(frame_->IsBusy(), 1);
    frame_->EndBusy();
    EXPECT_EQ(frame_->IsBusy(), 0);
    frame_->SetBusyCount(1);
    frame_->EndBusy();
    EXPECT_EQ(frame_->IsBusy(), 0);
    // While busy the cursor name changes nothing.
    frame_->SetBusy();
    EXPECT_NE(QMCFramePages::SetCursorByName("Hand"), 0);
    frame_->ClearBusy();
    EXPECT_EQ(QMCFramePages::IsValidPage(nullptr), 0);
    // A saved current page that closed is forgotten on restore.
    QMCOpenPageAction open;
    open.SetTarget(kChildPage, 0);
    open.Execute();
    QMCPageWindow* child = QMCFramePages::GetLastPage();
    QMCFramePages::SaveCurrentPage(child);
    QMCClosePageAction close;
    close.SetPageId(kChildPage);
    close.Execute();
    QMCFramePages::RestoreCurrentPage();
    EXPECT_EQ(QMCFramePages::GetSavedCurrentPage(), nullptr);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
}

TEST_F(PageWindowTest, PaintDrawsEveryPanelAndAClickReachesTheButtonsAction) {
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    // The first redraw posts the page's open message once.
    EXPECT_EQ(base->Redraw(), 1);
    plat::MSG msg{};
    EXPECT_TRUE(plat::PeekMessageA(&msg, main_, 0x0401, 0x0401, plat::PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<QMCPageWindow*>(msg.lParam), base);
    EXPECT_EQ(base->Redraw(), 1);
    EXPECT_FALSE(plat::PeekMessageA(&msg, main_, 0x0401, 0x0401, plat::PM_REMOVE));
    EXPECT_EQ(base->OnMouseMove(QMCPoint(320, 200)), 1);
    EXPECT_EQ(base->GetRollOverPanel(), base->FindPanelById(1));

    // A click on the Next button: on_click triggers CHANGEPAGE, whose copy
    // waits in the deferred queue and changes the page when the queue runs.
    auto* queue = new QMCDeferredQueue();
    base->OnLButtonDown(QMCPoint(575, 405));
    base->OnLButtonUp(QMCPoint(575, 405));
    EXPECT_EQ(base->GetPageId(), 1u);
    EXPECT_EQ(queue->GetPendingCount(), 1);
    queue->Run();
    EXPECT_EQ(base->GetPageId(), 2u);
    EXPECT_EQ(queue->GetPendingCount(), 0);
    // The HOME hotspot goes back to the start page through the title
    // state's fade (here a plain page change).
    struct FadeHome : pwtest::FakeTitleState {
        QMCFlag FadeToPage(QMCObject&, std::uint32_t pageId) override {
            QMCFramePages::GoToPage(pageId, 0);
            return 1;
        }
    } fadeHome;
    QMCServiceScope<QMCTitleStateService> fadeScope(fadeHome);
    frame_->SetAppState(new QMCObject());
    base->OnLButtonDown(QMCPoint(320, 200));
    base->OnLButtonUp(QMCPoint(320, 200));
    queue->Run();
    queue->Run();
    EXPECT_EQ(base->GetPageId(), 1u);
    delete queue;
}

// A Display panel that records, at each Draw, the panel it slides from and
// whether that panel is still alive.
std::vector<const void*> g_Alive;
struct DrawSeen {
    std::int32_t transition;
    const void* from;
    bool fromAlive;
};
std::vector<DrawSeen> g_Draws;

class SpyPanel : public QMCDisplay {
public:
    SpyPanel() { g_Alive.push_back(this); }
    ~SpyPanel() override { std::erase(g_Alive, static_cast<const void*>(this)); }
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override {
        const void* from = GetPreviousPanel();
        const bool alive = from != nullptr && std::find(g_Alive.begin(), g_Alive.end(), from) != g_Alive.end();
        g_Draws.push_back({GetTransition(), from, alive});
        return QMCScriptPanel::Draw(canvas, rect, useSlate);
    }
};

TEST_F(PageWindowTest, ASlideDrawsFromTheOldPanelOfTheSameIdOthersGoFirst) {
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new SpyPanel(); });
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    g_Draws.clear();
    QMCPanel* old = page->FindPanelById(1);
    ASSERT_EQ(Change(2, 7), 1);  // slideleft
    // The new panel's draw (the old panel then draws itself into the slate).
    ASSERT_GE(g_Draws.size(), 1u);
    EXPECT_EQ(g_Draws[0].transition, kEffectSlideLeft);
    EXPECT_EQ(g_Draws[0].from, old);
    EXPECT_TRUE(g_Draws[0].fromAlive);
    // Deleted once the new panel is drawn.
    EXPECT_EQ(std::find(g_Alive.begin(), g_Alive.end(), static_cast<const void*>(old)), g_Alive.end());

    g_Draws.clear();
    old = page->FindPanelById(1);
    ASSERT_EQ(Change(3, 2), 1);  // dissolve: nothing is kept to slide from
    ASSERT_EQ(g_Draws.size(), 1u);
    EXPECT_EQ(g_Draws[0].transition, kEffectDissolve);
    EXPECT_EQ(g_Draws[0].from, nullptr);

    // With effects suppressed no panel is kept even for a slide.
    g_Draws.clear();
    QMCFramePages::SuppressEffects();
    ASSERT_EQ(Change(4, 3), 1);
    QMCFramePages::AllowEffects();
    ASSERT_EQ(g_Draws.size(), 1u);
    EXPECT_EQ(g_Draws[0].from, nullptr);
}

// A Display panel that notes, as it closes, the page its window shows then:
// the page whose handlers its close events reach.
std::vector<std::uint32_t> g_ClosedUnder;

class ClosingSpy : public QMCDisplay {
public:
    void OnClosing() override {
        if (GetPage() != nullptr) g_ClosedUnder.push_back(GetPage()->GetPageId());
        QMCDisplay::OnClosing();
    }
};

// The panels a page change replaces close while their window still shows
// the page they belong to, once each; the panels of the new page do not
// close.
TEST_F(PageWindowTest, ThePanelsAChangeReplacesCloseWhileTheirPageIsShown) {
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new ClosingSpy(); });
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    g_ClosedUnder.clear();
    for (std::uint32_t next : {2u, 3u, 4u}) {
        const std::uint32_t shown = page->GetPageId();
        SCOPED_TRACE(next);
        ASSERT_EQ(Change(next, 2), 1);
        EXPECT_EQ(g_ClosedUnder, std::vector<std::uint32_t>({shown}));
        g_ClosedUnder.clear();
    }
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new QMCDisplay(); });
}

// A Display panel that refuses one step of a page change.
enum class Refusal { Create, Draw, Open };
Refusal g_Refusal = Refusal::Create;
std::vector<const void*> g_Opened;

class RefusingPanel : public QMCDisplay {
public:
    RefusingPanel() { g_Alive.push_back(this); }
    ~RefusingPanel() override { std::erase(g_Alive, static_cast<const void*>(this)); }
    QMCFlag Create() override { return g_Refusal == Refusal::Create ? 0 : QMCDisplay::Create(); }
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override {
        return g_Refusal == Refusal::Draw ? 0 : QMCDisplay::Draw(canvas, rect, useSlate);
    }
    QMCFlag OnOpen() override {
        g_Opened.push_back(this);
        return g_Refusal == Refusal::Open ? 0 : QMCDisplay::OnOpen();
    }
};

TEST_F(PageWindowTest, AChangeThatFailsEndsTheBusyStateAndLeavesNoPanelOfTheNewPage) {
    struct Case {
        Refusal refusal;
        bool opened;
    };
    // A panel that cannot be created fails the change before anything is
    // drawn: the window shows the page it showed, with the very panels it
    // had. One that refuses to draw or open fails the change after the
    // window took the new page, which is emptied of its panels.
    for (const Case& c : {Case{Refusal::Create, false}, Case{Refusal::Draw, false}, Case{Refusal::Open, true}}) {
        SCOPED_TRACE(static_cast<int>(c.refusal));
        QMCFramePages::Reset();
        QMCPageWindow* page = OpenStart();
        ASSERT_NE(page, nullptr);
        std::vector<QMCPanel*> before;
        for (QMCPanel* p = page->GetPage()->GetPanels().GetHead(); p != nullptr;
             p = page->GetPage()->GetPanels().GetNext(p))
            before.push_back(p);
        ASSERT_FALSE(before.empty());
        QMCPage* oldPage = page->GetPage();
        RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new RefusingPanel(); });
        g_Refusal = c.refusal;
        g_Opened.clear();
        g_Alive.clear();
        EXPECT_EQ(Change(2, 2), 0);
        EXPECT_EQ(frame_->IsBusy(), 0);
        // The new page's own panel is gone whichever step refused it.
        EXPECT_TRUE(g_Alive.empty());
        EXPECT_EQ(!g_Opened.empty(), c.opened);
        EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
        if (c.refusal == Refusal::Create) {
            EXPECT_EQ(page->GetPageId(), 1u);
            EXPECT_EQ(page->GetPage(), oldPage);
            std::vector<QMCPanel*> after;
            for (QMCPanel* p = page->GetPage()->GetPanels().GetHead(); p != nullptr;
                 p = page->GetPage()->GetPanels().GetNext(p)) {
                after.push_back(p);
                EXPECT_EQ(p->GetPage(), page);
                EXPECT_EQ(p->GetPageObject(), oldPage);
            }
            EXPECT_EQ(after, before);
            EXPECT_EQ(page->Paint(nullptr, 1), 1);
        } else {
            EXPECT_EQ(page->GetPageId(), 2u);
            EXPECT_TRUE(page->GetPage()->GetPanels().IsEmpty());
        }
        RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new QMCDisplay(); });
    }
    // After the refusal the same change goes through.
    QMCFramePages::Reset();
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new RefusingPanel(); });
    g_Refusal = Refusal::Create;
    EXPECT_EQ(Change(2, 2), 0);
    g_Refusal = Refusal::Open;
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new QMCDisplay(); });
    EXPECT_EQ(Change(2, 2), 1);
    EXPECT_EQ(page->GetPageId(), 2u);
    EXPECT_FALSE(page->GetPage()->GetPanels().IsEmpty());
}

// A page whose panel cannot be created does not open; the panel refuses
// without a box of its own, so the page data is named as holding a value it
// refuses. A later page leaves the page shown current; the first page,
// without which the title cannot start, ends with the memory message.
TEST_F(PageWindowTest, APageWhosePanelCannotBeCreatedDoesNotOpen) {
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new RefusingPanel(); });
    g_Refusal = Refusal::Create;
    g_Alive.clear();
    plat::ClearMessageBoxLog();
    EXPECT_EQ(QMCFramePages::OpenPage(1, 0, 0), 0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 0);
    EXPECT_EQ(frame_->IsBusy(), 0);
    EXPECT_TRUE(g_Alive.empty());
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 2u);
    EXPECT_EQ(plat::GetMessageBoxLog()[0].text.rfind("[1136]: ", 0), 0u) << plat::GetMessageBoxLog()[0].text;
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("page 1 holds a value its object refuses"), std::string::npos)
        << plat::GetMessageBoxLog()[0].text;
    EXPECT_EQ(plat::GetMessageBoxLog()[1].text.rfind("[1063]: ", 0), 0u) << plat::GetMessageBoxLog()[1].text;

    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new QMCDisplay(); });
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new RefusingPanel(); });
    plat::ClearMessageBoxLog();
    EXPECT_EQ(QMCFramePages::OpenPage(kChildPage, 0, 0), 0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
    EXPECT_EQ(QMCFramePages::GetActivePage(), base);
    EXPECT_TRUE(base->GetChildList().IsEmpty());
    EXPECT_EQ(frame_->IsBusy(), 0);
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("page " + std::to_string(kChildPage) +
                                                    " holds a value its object refuses"),
              std::string::npos)
        << plat::GetMessageBoxLog()[0].text;
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new QMCDisplay(); });
}

// A page change in a window of its own whose new panel cannot be created
// closes that window: the user sees the page below it, which is current
// again, and nothing of either page is left behind.
TEST_F(PageWindowTest, AChangeWhosePanelCannotBeCreatedClosesItsOwnWindow) {
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    QMCPageWindow* child = OpenChild();
    ASSERT_NE(child, base);
    const plat::HWND childWindow = child->GetHwnd();
    ASSERT_TRUE(plat::IsWindow(childWindow));
    // The window shows another page of its type, which the change to the
    // child page replaces.
    child->GetPage()->SetPageId(999);
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new RefusingPanel(); });
    g_Refusal = Refusal::Create;
    g_Alive.clear();
    EXPECT_EQ(Change(kChildPage, 2), 0);
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new QMCDisplay(); });
    EXPECT_TRUE(g_Alive.empty());
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(QMCFramePages::FindPageById(kChildPage), nullptr);
    EXPECT_EQ(QMCFramePages::FindPageById(999), nullptr);
    EXPECT_FALSE(plat::IsWindow(childWindow));
    EXPECT_TRUE(base->GetChildList().IsEmpty());
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
    EXPECT_EQ(base->GetPageId(), 1u);
    EXPECT_EQ(frame_->IsBusy(), 0);
    EXPECT_EQ(base->Paint(nullptr, 1), 1);
}

// A window activated makes its page current by the frame's rule: with
// one page open the page state goes back to 0 and the templates' working
// values come back.
TEST_F(PageWindowTest, ActivatingTheOnlyPagesWindowMakesItCurrentAndClearsThePageState) {
    ResetMainWindowState();
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    QMCFramePages::SetCurrentPage(nullptr);
    QMCFramePages::SetPageState(1);
    plat::SendMessageA(main_, plat::WM_ACTIVATE, plat::WA_ACTIVE, 0);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
    EXPECT_EQ(QMCFramePages::GetPageState(), 0);
}

TEST_F(PageWindowTest, AChangeWithoutAWindowOfItsTypeFailsAndTheShownPageStays) {
    // No page open at all: no window to reuse.
    EXPECT_EQ(Change(2, 1), 0);
    EXPECT_EQ(frame_->IsBusy(), 0);
    // A child page while only the base page is open: the active window is of
    // another page type, which is reported.
    QMCPageWindow* page = OpenStart();
    ASSERT_NE(page, nullptr);
    QMCPanel* content = page->FindPanelById(1);
    EXPECT_EQ(Change(kChildPage, 1), 0);
    EXPECT_EQ(GetLastReportedId(), 1013);
    EXPECT_EQ(frame_->IsBusy(), 0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(page->GetPageId(), 1u);
    EXPECT_EQ(page->FindPanelById(1), content);
}

TEST_F(PageWindowTest, AnOpenPageWithoutATemplateIsSkippedQuietlyWhenAChangeLooksForItsWindow) {
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    QMCPageWindow* child = OpenChild();
    ASSERT_NE(child, base);
    // The child's template goes missing: looking for the window to reuse
    // only probes each open page, so the change still finds the base page
    // and nothing is reported.
    child->GetPage()->SetTemplateIdValue(12345);
    OhNoItsAnError(kMsgTitleName);
    EXPECT_EQ(Change(2, 1), 1);
    EXPECT_EQ(base->GetPageId(), 2u);
    EXPECT_EQ(GetLastReportedId(), kMsgTitleName);
    // A lookup that needs the template still reports the miss.
    EXPECT_EQ(store_->FindTemplate(12345), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgTemplateNotFound);
}

TEST_F(PageWindowTest, CloseAllPopupsClosesEveryChildOfTheFirstPage) {
    QMCPageWindow* base = OpenStart();
    for (int i = 0; i < 3; ++i) {
        QMCFramePages::SetCurrentPage(base);
        ASSERT_EQ(QMCFramePages::OpenPage(kChildPage, 0, 0), 1);
    }
    EXPECT_EQ(base->GetChildList().GetCount(), 3);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 4);
    QMCCloseAllPopupsAction closeAll;
    EXPECT_EQ(closeAll.Execute(), 1);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_TRUE(base->GetChildList().IsEmpty());
    EXPECT_EQ(closeAll.Execute(), 1);  // nothing left: still 1
    QMCFramePages::Reset();
    EXPECT_EQ(closeAll.Execute(), 0);  // no page open
}

TEST_F(PageWindowTest, OpenPageQueuesAFreshCopyOfItsOwnTypeAndOpenAsChildOfPrevNeedsTwoPages) {
    QMCPageWindow* base = OpenStart();
    auto* queue = new QMCDeferredQueue();
    QMCAction* made = CreateActionById(QMCActionTypeId(KwAct::OpenAsChildOfPrev));
    ASSERT_NE(made, nullptr);
    auto* asChild = static_cast<QMCOpenAsChildOfPrevAction*>(made);
    asChild->SetTarget(kChildPage, 1);
    // With one open page there is no previous page to open it under.
    EXPECT_EQ(asChild->Execute(), 0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    // Trigger queues a copy that keeps its own type and target.
    EXPECT_EQ(asChild->Trigger(), 1);
    ASSERT_EQ(queue->GetPendingCount(), 1);
    // Run from the queue, the copy is still OpenAsChildOfPrev: with one
    // page open it opens nothing.
    queue->Run();
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(queue->GetPendingCount(), 0);
    DeleteAction(made);

    // A plain OPENPAGE run from the queue opens the child under the base.
    // While OPENPAGE and ClosePage are suppressed their copies are queued
    // all the same, and the queue drops them without running them.
    QMCOpenPageAction open;
    open.SetTarget(kChildPage, 0);
    DisableActionType(g_Act_OPENPAGE);
    EXPECT_EQ(open.Trigger(), 1);
    EXPECT_EQ(queue->GetPendingCount(), 1);
    queue->Run();
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EnableActionType(g_Act_OPENPAGE);
    EXPECT_EQ(open.Trigger(), 1);
    queue->Run();
    ASSERT_EQ(QMCFramePages::GetPageCount(), 2);
    EXPECT_EQ(QMCFramePages::GetLastPage()->GetParentPage(), base);
    QMCClosePageAction close;
    close.SetPageId(kChildPage);
    DisableActionType(g_Act_ClosePage);
    EXPECT_EQ(close.Trigger(), 1);
    EXPECT_EQ(queue->GetPendingCount(), 1);
    queue->Run();
    EXPECT_EQ(QMCFramePages::GetPageCount(), 2);
    EnableActionType(g_Act_ClosePage);
    EXPECT_EQ(close.Trigger(), 1);
    queue->Run();
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    delete queue;
}

// A script action that only reports when the script reaches it.
class ScriptProbe : public QMCAction {
public:
    explicit ScriptProbe(std::function<void()> reached) : m_Reached(std::move(reached)) {}
    QMCFlag Execute() override { return 1; }
    QMCFlag Trigger() override {
        m_Reached();
        return 1;
    }

private:
    std::function<void()> m_Reached;
};

// A Command action run from the queue whose script closes or changes the
// page that owns it: the page action is only queued, so the rest of the
// script still runs on a live page and owner, and the page goes after the
// script has ended.
TEST_F(PageWindowTest, AScriptThatRemovesItsOwnPageEndsBeforeThePageGoes) {
    enum class Act { CloseOwnPage, ChangeOwnPage };
    for (Act act : {Act::CloseOwnPage, Act::ChangeOwnPage}) {
        SCOPED_TRACE(static_cast<int>(act));
        QMCPageWindow* base = OpenStart();
        ASSERT_NE(base, nullptr);
        auto queue = std::make_unique<QMCDeferredQueue>();
        QMCPageWindow* child = OpenChild();
        ASSERT_NE(child, base);
        QMCPageWindow* owner = act == Act::CloseOwnPage ? child : base;
        QMCPanel* ownerPanel = owner->GetPage()->GetPanels().GetHead();
        ASSERT_NE(ownerPanel, nullptr);

        QMCAction* pageAction = nullptr;
        if (act == Act::CloseOwnPage) {
            auto* close = new QMCClosePageAction();
            close->SetPageId(kChildPage);
            pageAction = close;
        } else {
            auto* change = new QMCChangePageAction();
            change->SetTarget(2, -1);
            pageAction = change;
        }
        int reached = 0;
        auto* probe = new ScriptProbe([&] {
            // Still open, and the owner is still one of its page's panels.
            ++reached;
            EXPECT_EQ(QMCFramePages::IsPageOpen(owner), 1);
            EXPECT_EQ(owner->GetPage()->FindPanelById(ownerPanel->GetId()), ownerPanel);
            EXPECT_EQ(owner->GetPageId(), act == Act::CloseOwnPage ? kChildPage : 1u);
        });
        std::unique_ptr<QMCAction> command = pwtest::MakeCommandScript(ownerPanel, {pageAction, probe});

        ASSERT_EQ(PostToDeferredQueue(command.get()), 1);
        queue->Run();
        EXPECT_EQ(reached, 1);
        EXPECT_EQ(command->IsDone(), 1);
        // The page action ran once the script was over.
        queue->Run();
        if (act == Act::CloseOwnPage) {
            EXPECT_EQ(QMCFramePages::IsPageOpen(child), 0);
            EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
        } else {
            EXPECT_EQ(base->GetPageId(), 2u);
        }
        // The action goes before the queue that watches it.
        command.reset();
        queue.reset();
        QMCFramePages::Reset();
    }
}

// The pages layer records the first page as it opens; the page changes
// after it are recorded by whoever watches the end of the change (the title
// state), never by the change itself. Going back changes to the older page
// through the deferred queue.
TEST_F(PageWindowTest, TheFirstPageIsRecordedAndGoingBackChangesToTheOlderPage) {
    QMCPageHistory history;
    QMCPageHistory::SetRecording(&history);
    QMCPageWindow* base = OpenStart();
    ASSERT_EQ(history.GetCount(), 1);
    ASSERT_EQ(Change(2, 1), 1);
    ASSERT_EQ(Change(3, 3), 1);
    EXPECT_EQ(history.GetCount(), 1);
    history.Push(new QMCPageRecord(2));
    history.Push(new QMCPageRecord(3));
    auto* queue = new QMCDeferredQueue();
    EXPECT_EQ(history.GoBack(1), 1);
    queue->Run();
    EXPECT_EQ(base->GetPageId(), 2u);
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetAt(0)->m_PageId, 1u);
    delete queue;
    QMCPageHistory::SetRecording(nullptr);
}

TEST_F(PageWindowTest, TheEventRoadAndTheActionsSeeTheOpenPages) {
    QMCPageWindow* base = OpenStart();
    QMCPanel* content = base->FindPanelById(1);
    QMCDisplayObject* picture = content->FindObjectById(1);
    ASSERT_NE(picture, nullptr);
    // The current page window, still open.
    EXPECT_EQ(PageWindows().CurrentOpenPage(), base);
    EXPECT_EQ(base->GetPageTarget(), base->GetPage());
    std::int32_t templateId = 0;
    EXPECT_EQ(base->GetPage()->GetTemplateId(templateId), 1);
    EXPECT_EQ(templateId, 1);
    QMCScriptStageService& a = ScriptStage();
    EXPECT_EQ(a.IsTargetOpen(base), 1);
    EXPECT_EQ(a.IsTargetOpen(content), 1);
    EXPECT_EQ(a.IsTargetOpen(picture), 1);
    EXPECT_EQ(a.FindNamedObject(content, picture->GetKey()), picture);
    // A target that is no panel (a page window) searches every open page,
    // and holds no bitmaps of its own.
    EXPECT_EQ(a.FindNamedObject(base, picture->GetKey()), picture);
    QMCRect none;
    EXPECT_EQ(a.FindBitmapRect(base, 1, none), 0);
    EXPECT_EQ(a.RemapPanelArea(base, QMCRect(0, 0, 1, 1), nullptr), 0);
    QMCRect rect;
    EXPECT_EQ(a.FindBitmapRect(content, 1, rect), 1);
    EXPECT_EQ(rect, QMCRect(0, 0, 640, 440));
    EXPECT_EQ(a.FindBitmapRect(content, 3, rect), 0);  // the Button is no Bitmap
    EXPECT_EQ(ScriptStage().FindPageWindow(1), base);
    EXPECT_EQ(ScriptStage().FindPanel(base, 2), base->FindPanelById(2));
    // After a page change the old page's panel and objects are gone.
    ASSERT_EQ(Change(2, -1), 1);
    EXPECT_EQ(a.IsTargetOpen(base), 1);
    EXPECT_EQ(QMCFramePages::IsPanelOpen(base->FindPanelById(1)), 1);
    // Asked about the freed panel and object (an action's owner gone with
    // the page), the stage answers 0 without reading them.
    EXPECT_EQ(a.IsTargetOpen(content), 0);
    EXPECT_EQ(a.IsTargetOpen(picture), 0);
    EXPECT_EQ(ScriptStage().FindPageWindow(1), nullptr);
    EXPECT_EQ(ScriptStage().FindPageWindow(2), base);
}

}  // namespace

namespace {

// Page classes that record what the main window procedure asks of them.
std::vector<std::string> g_PageCalls;

template <class Base>
class RecordingPage : public Base {
public:
    explicit RecordingPage(const char* name) : m_Name(name) {}
    QMCFlag OnMove(plat::HWND) override { return Note("move"); }
    QMCFlag OnMouseEnter() override { return Note("enter"); }
    QMCFlag ResetRollOver() override {
        Note("roll-over reset");
        return Base::ResetRollOver();
    }
    QMCFlag OnActivationChanged() override { return Note("activation"); }
    QMCFlag CanActivate() override { return 1; }

private:
    QMCFlag Note(const char* what) {
        g_PageCalls.push_back(m_Name + ":" + what);
        return 1;
    }
    std::string m_Name;
};

// Vetoes the closing once when on_close starts.
class CloseVeto : public QMCReceiver {
public:
    void OnWatchStart(QMCWatch*, std::intptr_t) override {
        ++heard;
        if (QMCPageWindow* first = QMCFramePages::GetFirstPage(); first != nullptr && heard == 1) first->SetCloseVeto(1);
    }
    int heard = 0;
};

class PageWindowMessagesTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        ResetMainWindowState();
        g_PageCalls.clear();
        RegisterPageClass(KwPage::BASE_PAGE, []() -> QMCPageWindow* { return new RecordingPage<QMCBasePage>("base"); });
        RegisterPageClass(KwPage::CHILD_PAGE,
                          []() -> QMCPageWindow* { return new RecordingPage<QMCChildPage>("child"); });
        base = OpenStart();
        ASSERT_NE(base, nullptr);
        QMCOpenPageAction open;
        open.SetTarget(kChildPage, 0);
        ASSERT_EQ(open.Execute(), 1);
        child = QMCFramePages::GetLastPage();
        ASSERT_NE(child, base);
        plat::headless::PumpMessages();
        frame_->SetBusyCount(0);  // the openings' busy state, which start-up would end
        g_PageCalls.clear();
    }
    QMCPageWindow* base = nullptr;
    QMCPageWindow* child = nullptr;
};

TEST_F(PageWindowMessagesTest, MovesMouseCrossingsClicksAndEnablingReachThePageWindows) {
    // Moving the main window moves every open page; a page's own window only itself.
    plat::SendMessageA(main_, plat::WM_MOVE, 0, 0);
    plat::SendMessageA(child->GetHwnd(), plat::WM_MOVE, 0, 0);
    EXPECT_EQ(g_PageCalls, (std::vector<std::string>{"base:move", "child:move", "child:move"}));

    // The mouse going from one page window to another: the one it left
    // resets its roll-over, the one it entered hears of it.
    g_PageCalls.clear();
    plat::SendMessageA(main_, plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(5, 5));
    plat::SendMessageA(child->GetHwnd(), plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(5, 5));
    plat::SendMessageA(main_, plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(6, 6));
    EXPECT_EQ(g_PageCalls,
              (std::vector<std::string>{"base:roll-over reset", "child:enter", "child:roll-over reset", "base:enter"}));

    // A click makes the clicked page window the active page.
    plat::SendMessageA(child->GetHwnd(), plat::WM_LBUTTONDOWN, 0, plat::MAKELPARAM(5, 5));
    plat::SendMessageA(child->GetHwnd(), plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(5, 5));
    EXPECT_EQ(QMCFramePages::GetActivePage(), child);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), child);

    // Disabling the main window disables the other page windows; the active
    // page hears that its activation changed.
    g_PageCalls.clear();
    plat::EnableWindow(main_, 0);
    EXPECT_FALSE(plat::IsWindowEnabled(child->GetHwnd()));
    plat::EnableWindow(main_, 1);
    EXPECT_TRUE(plat::IsWindowEnabled(child->GetHwnd()));
    EXPECT_EQ(g_PageCalls, (std::vector<std::string>{"child:activation", "child:activation"}));
}

TEST_F(PageWindowMessagesTest, ClosingTheMainWindowFiresOnCloseFirstAndHonoursAVeto) {
    CloseVeto veto;
    ASSERT_NE(veto.AddEventStartWatch(KwEvt::on_close, 0, 0), nullptr);
    plat::SendMessageA(main_, plat::WM_CLOSE, 0, 0);
    EXPECT_EQ(veto.heard, 1);
    EXPECT_TRUE(plat::IsWindow(main_));
    EXPECT_EQ(QMCFramePages::GetPageCount(), 2);
    EXPECT_EQ(base->GetCloseVeto(), 0);  // used up
    // Without a veto the pages close and the main window goes.
    plat::SendMessageA(main_, plat::WM_CLOSE, 0, 0);
    EXPECT_GE(veto.heard, 2);  // the child page's window closing is heard as well
    EXPECT_FALSE(plat::IsWindow(main_));
    EXPECT_EQ(QMCFramePages::GetPageCount(), 0);
    RemoveReceiverWatches(&veto);
}

TEST_F(PageWindowMessagesTest, OnlyTheMainWindowCanVetoItsClosing) {
    // A child page window with its veto flag set closes all the same, and
    // the flag plays no part.
    child->SetCloseVeto(1);
    const plat::HWND childWindow = child->GetHwnd();
    plat::SendMessageA(childWindow, plat::WM_CLOSE, 0, 0);
    EXPECT_FALSE(plat::IsWindow(childWindow));
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_TRUE(plat::IsWindow(main_));
}

// ---- the page picture, the clipboard and printing -----------------------------

// The RGB of a page picture's pixel (its own colour table).
std::uint32_t PictureRgb(const QMCDibSection& picture, int x, int y) {
    plat::BITMAPINFOHEADER header{};
    const plat::BYTE* bits = GetDibBits(picture, &header);
    const int h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int row = header.biHeight < 0 ? y : h - 1 - y;
    const plat::BYTE index = bits[static_cast<std::size_t>(row) * DibStride(header.biWidth, 8) + x];
    plat::RGBQUAD q{};
    GetDibColorTable(picture, index, 1, &q);
    return (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// The RGB the screen shows at a point.
std::uint32_t ScreenRgb(int x, int y) {
    const plat::Screen& screen = plat::GetScreen();
    const plat::PALETTEENTRY& e = screen.palette[screen.pixels[static_cast<std::size_t>(y) * plat::kScreenWidth + x]];
    return (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
}

class PagePictureTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        plat::ClearFinishedPrintJobs();
        plat::SetPrintFolder(folder_.Path());
        SelectPalette();
    }
    void TearDown() override {
        plat::SetPrintFolder("");
        plat::ClearFinishedPrintJobs();
        ForgetPrinterChoice();
        PageWindowTest::TearDown();
    }
    // The start page, drawn on the screen.
    QMCPageWindow* ShownStart() {
        QMCPageWindow* page = OpenStart();
        if (page != nullptr) {
            plat::ShowWindow(main_, plat::SW_SHOWNORMAL);
            plat::UpdateWindow(main_);
            page->Redraw();
            plat::headless::PumpMessages();
        }
        return page;
    }
    pwtest::PrintFolder folder_;
};

TEST_F(PagePictureTest, ThePagePictureIsThePageAsTheScreenShowsIt) {
    QMCPageWindow* page = ShownStart();
    ASSERT_NE(page, nullptr);
    // The sample's template lists its panels: the picture is their union,
    // not the window.
    QMCTemplateDef* def = store_->FindTemplate(page->GetTemplateIdValue());
    ASSERT_NE(def, nullptr);
    ASSERT_GT(def->m_PanelIds.GetCount(), 0);
    QMCRect area;
    for (std::int32_t i = 0; i < def->m_PanelIds.GetCount(); ++i) {
        QMCPanel* panel = page->FindPanelById(def->m_PanelIds.GetAt(i));
        ASSERT_NE(panel, nullptr);
        area = i == 0 ? panel->GetRect() : area.Union(panel->GetRect());
    }
    QMCDibSection picture = RenderPagePicture(page);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(BitmapWidth(picture), area.Width());
    EXPECT_EQ(BitmapHeight(picture), area.Height());
    plat::POINT origin{area.left, area.top};
    plat::ClientToScreen(page->GetHwnd(), &origin);
    int differing = 0;
    for (int y = 0; y < BitmapHeight(picture); y += 7) {
        for (int x = 0; x < BitmapWidth(picture); x += 7) {
            if (PictureRgb(picture, x, y) != ScreenRgb(origin.x + x, origin.y + y)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    picture.Delete();
    // No page, no picture.
    EXPECT_TRUE(RenderPagePicture(nullptr).IsNull());
    EXPECT_EQ(CopyPageToClipboard(nullptr), 0);
    EXPECT_EQ(PrintPage(nullptr), 0);
}

TEST_F(PagePictureTest, CopyPutsThePictureAndThePaletteOnTheClipboard) {
    QMCPageWindow* page = ShownStart();
    ASSERT_NE(page, nullptr);
    QMCDibSection picture = RenderPagePicture(page);
    ASSERT_FALSE(picture.IsNull());
    const std::size_t blocks = plat::GlobalBlockCount();
    ASSERT_EQ(CopyPageToClipboard(page), 1);
    const std::vector<plat::BYTE> dib = plat::GetClipboardDibForTest();
    ASSERT_GE(dib.size(), 40u);
    plat::BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_GT(h.biHeight, 0);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biHeight, BitmapHeight(picture) + 40);  // the notice band below
    ASSERT_EQ(dib.size(), 40 + 1024 + static_cast<std::size_t>(DibStride(h.biWidth, 8)) * h.biHeight);
    ASSERT_TRUE(plat::OpenClipboard(nullptr));
    plat::HPALETTE clipPalette = plat::GetClipboardPalette();
    ASSERT_NE(clipPalette, nullptr);
    plat::PALETTEENTRY a[256];
    plat::PALETTEENTRY b[256];
    ASSERT_EQ(plat::GetPaletteEntries(clipPalette, 0, 256, a), 256u);
    ASSERT_EQ(plat::GetPaletteEntries(palette_, 0, 256, b), 256u);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    plat::CloseClipboard();

    // With a 14-byte file header ImageMagick reads the same pixels.
    pwtest::PrintFolder dir;
    plat::BITMAPFILEHEADER file;
    file.bfType = 0x4D42;
    file.bfSize = static_cast<plat::DWORD>(sizeof file + dib.size());
    file.bfOffBits = static_cast<plat::DWORD>(sizeof file + 40 + 1024);
    {
        std::ofstream out(dir.File("clip.bmp"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
    }
    ASSERT_TRUE(pwtest::RunCapture("convert '" + dir.File("clip.bmp") + "' -depth 8 ppm:'" + dir.File("clip.ppm") + "'", nullptr));
    pwtest::Raster raster;
    ASSERT_TRUE(pwtest::ReadPpm(dir.File("clip.ppm"), &raster));
    ASSERT_EQ(raster.width, h.biWidth);
    int differing = 0;
    for (int y = 0; y < BitmapHeight(picture); y += 5) {
        for (int x = 0; x < BitmapWidth(picture); x += 5) differing += raster.At(x, y) != PictureRgb(picture, x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // The desktop form of the same picture.
    const std::vector<plat::BYTE> png = plat::PackedDibToPng(dib.data(), dib.size());
    ASSERT_FALSE(png.empty());
    {
        std::ofstream out(dir.File("clip.png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    ASSERT_TRUE(pwtest::RunCapture("convert '" + dir.File("clip.png") + "' -depth 8 ppm:'" + dir.File("png.ppm") + "'", nullptr));
    pwtest::Raster fromPng;
    ASSERT_TRUE(pwtest::ReadPpm(dir.File("png.ppm"), &fromPng));
    ASSERT_EQ(fromPng.width, h.biWidth);
    differing = 0;
    for (int y = 0; y < BitmapHeight(picture); y += 5) {
        for (int x = 0; x < BitmapWidth(picture); x += 5) differing += fromPng.At(x, y) != PictureRgb(picture, x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    picture.Delete();
    // Another copy replaces the first without leaking.
    ASSERT_EQ(CopyPageToClipboard(page), 1);
    EXPECT_EQ(plat::GlobalBlockCount(), blocks + 1);
    // A clipboard held elsewhere: nothing changes, nothing leaks.
    ASSERT_TRUE(plat::OpenClipboard(nullptr));
    EXPECT_EQ(CopyPageToClipboard(page), 0);
    plat::CloseClipboard();
    EXPECT_EQ(plat::GlobalBlockCount(), blocks + 1);
}

TEST_F(PagePictureTest, PrintPrintsThePagePictureAcrossThePrintableArea) {
    QMCPageWindow* page = ShownStart();
    ASSERT_NE(page, nullptr);
    QMCDibSection picture = RenderPagePicture(page);
    ASSERT_FALSE(picture.IsNull());
    // The answer is 0 whether or not the job printed; the job tells.
    EXPECT_EQ(PrintPage(page), 0);
    ASSERT_EQ(plat::FinishedPrintJobs().size(), 1u);
    const std::string pdf = plat::FinishedPrintJobs()[0].file;
    EXPECT_EQ(pwtest::PdfPageCount(pdf), 1);
    EXPECT_NE(pdf.find("PW32 World Atlas"), std::string::npos);  // named after the title
    // The picture spans the paper's width but the printer's margins (a
    // quarter of an inch each, 10 pixels at 40 dpi): sample it at the page
    // picture's scale from the printable area's corner.
    pwtest::Raster raster;
    ASSERT_TRUE(pwtest::RasterisePdfPage(pdf, 1, 40, &raster));
    const pwtest::InkBox ink = pwtest::InkBounds(raster);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 10);
    EXPECT_NEAR(ink.right, raster.width - 10, 1);
    const double scale = static_cast<double>(raster.width - 20) / BitmapWidth(picture);
    int differing = 0;
    int samples = 0;
    for (int y = 4; y < BitmapHeight(picture) - 4; y += 23) {
        for (int x = 4; x < BitmapWidth(picture) - 4; x += 23) {
            // Only where the picture is flat around the point (no edge inside a pixel of print).
            const std::uint32_t c = PictureRgb(picture, x, y);
            if (PictureRgb(picture, x - 2, y) != c || PictureRgb(picture, x + 2, y) != c ||
                PictureRgb(picture, x, y - 2) != c || PictureRgb(picture, x, y + 2) != c) {
                continue;
            }
            ++samples;
            const std::uint32_t got =
                raster.At(10 + static_cast<int>((x + 0.5) * scale), 10 + static_cast<int>((y + 0.5) * scale));
            differing += pwtest::NearColour(got, c) ? 0 : 1;
        }
    }
    EXPECT_GT(samples, 50);
    EXPECT_EQ(differing, 0);
    picture.Delete();
    // Nowhere to print: the same answer, and no job.
    plat::SetPrintFolder("");
    EXPECT_EQ(PrintPage(page), 0);
    EXPECT_EQ(plat::FinishedPrintJobs().size(), 1u);
}

// ---- pop-up pages --------------------------------------------------------------------------

// The sample's pop-up page: 300 x 180 with a 17-pixel title bar, an 8-pixel
// shadow and a grip band (client rows 17-57, short of the X) to drag by.
constexpr std::uint32_t kPopupPage = 14;

class PopupPageTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        ResetMainWindowState();
        plat::ShowWindow(main_, plat::SW_SHOW);
        SelectPalette();  // the shadow's remap table is made for it
        base = OpenStart();
        ASSERT_NE(base, nullptr);
        plat::headless::PumpMessages();
        frame_->SetBusyCount(0);
        before = ScreenPixels();
    }
    // Opens the pop-up (OPENPAGE with the zoom) and lets it paint.
    QMCPopupPage* OpenPopup() {
        QMCOpenPageAction open;
        open.SetTarget(kPopupPage, 1);
        EXPECT_EQ(open.Execute(), 1);
        plat::headless::PumpMessages();
        frame_->SetBusyCount(0);
        return dynamic_cast<QMCPopupPage*>(QMCFramePages::GetLastPage());
    }
    static std::vector<std::uint8_t> ScreenPixels() {
        const plat::Screen& s = plat::GetScreen();
        return std::vector<std::uint8_t>(s.pixels.begin(), s.pixels.end());
    }
    static std::uint8_t At(const std::vector<std::uint8_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * plat::kScreenWidth + static_cast<std::size_t>(x)];
    }
    static plat::RECT WindowRect(QMCPageWindow* page) {
        plat::RECT r{};
        plat::GetWindowRect(page->GetHwnd(), &r);
        return r;
    }
    plat::RECT MainClient() const {
        plat::RECT r{};
        plat::GetClientRect(main_, &r);
        plat::POINT tl{0, 0};
        plat::ClientToScreen(main_, &tl);
        plat::OffsetRect(&r, tl.x, tl.y);
        return r;
    }
    // A press, moves and a release as the user makes them (screen points).
    void Drag(int x, int y, const std::vector<std::pair<int, int>>& moves) {
        plat::headless::InjectMouseMove(x, y);
        plat::headless::InjectMousePress(x, y);
        plat::headless::PumpMessages();
        int lastX = x;
        int lastY = y;
        for (const auto& [mx, my] : moves) {
            plat::headless::InjectMouseMove(mx, my);
            plat::headless::PumpMessages();
            lastX = mx;
            lastY = my;
        }
        plat::headless::InjectMouseRelease(lastX, lastY);
        plat::headless::PumpMessages();
    }
    QMCPageWindow* base = nullptr;
    std::vector<std::uint8_t> before;
    QMCServiceScope<QMCPaletteService> palettes_{GetGraphicsPalettes()};
};

TEST_F(PopupPageTest, OpensWithTheZoomCentredWithTitleBarAndShadowAndClosesBack) {
    const plat::DWORD start = plat::headless::Clock();
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(plat::headless::Clock() - start, 550u);  // the zoom box ran its twelve steps
    EXPECT_EQ(popup->GetParentPage(), base);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), popup);
    EXPECT_EQ(QMCFramePages::GetActivePage(), popup);
    EXPECT_EQ(base->GetOpenPopupCount(), 1);
    EXPECT_EQ(popup->GetTopInset(), 17);
    EXPECT_TRUE(plat::IsWindowVisible(popup->GetHwnd()));

    // The page size plus the shadow (and the title bar), centred with the
    // arithmetic shift in the opener's client area.
    const plat::RECT r = WindowRect(popup);
    const plat::RECT client = MainClient();
    EXPECT_EQ(r.right - r.left, 308);
    EXPECT_EQ(r.bottom - r.top, 205);
    EXPECT_EQ(r.left, client.left + ((client.right - client.left - 300) >> 1));
    EXPECT_EQ(r.top, client.top + ((client.bottom - client.top - 180) >> 1));

    // The title bar moves the window; the shadow band closes the page.
    EXPECT_EQ(popup->NcHitTest(QMCPoint(r.left + 100, r.top + 5)), 2);
    EXPECT_EQ(popup->NcHitTest(QMCPoint(r.left + 5, r.top + 5)), 3);
    EXPECT_EQ(popup->NcHitTest(QMCPoint(r.left + 100, r.bottom - 2)), 3);
    EXPECT_EQ(popup->NcHitTest(QMCPoint(r.left + 100, r.top + 100)), 1);

    // The shadow shows the page beneath, darkened s in from the edge.
    const std::uint16_t* table = frame_->GetPaletteIndexTable();
    ASSERT_NE(table, nullptr);
    const std::vector<std::uint8_t> shown = ScreenPixels();
    const int y = r.bottom - 3;
    ASSERT_NE(table[At(before, r.left + 150, y)], At(before, r.left + 150, y));
    EXPECT_EQ(At(shown, r.left + 3, y), At(before, r.left + 3, y));
    EXPECT_EQ(At(shown, r.left + 150, y), table[At(before, r.left + 150, y)]);
    EXPECT_EQ(At(shown, r.right - 3, r.top + 100), table[At(before, r.right - 3, r.top + 100)]);

    // ClosePage closes it with the zoom back to the press; the base page is
    // current again and shows where the pop-up was.
    const plat::HWND window = popup->GetHwnd();
    const plat::DWORD closing = plat::headless::Clock();
    QMCClosePageAction close;
    close.SetPageId(kPopupPage);
    EXPECT_EQ(close.Execute(), 1);
    EXPECT_GE(plat::headless::Clock() - closing, 550u);
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), base);
    EXPECT_EQ(QMCFramePages::GetActivePage(), base);
    EXPECT_EQ(base->GetOpenPopupCount(), 0);
    plat::headless::PumpMessages();
    EXPECT_TRUE(ScreenPixels() == before);
}

// The template's shadow width and title-bar height size the pop-up's window
// as they are (the page's 300 x 180 plus the shadow, and the bar's height
// less one above it), and the caption drag's outline is inset by the same
// shadow the window has: one number for every reader. The largest values a
// template holds open a window all the same; the smallest leave none to see.
TEST_F(PopupPageTest, TheShadowAndTitleBarAreTakenAsTheTemplateGivesThem) {
    QMCTemplateDef* popupTemplate = store_->FindTemplate(4);
    ASSERT_NE(popupTemplate, nullptr);
    const std::int32_t shadowWas = popupTemplate->m_EdgeValue;
    const std::int32_t titleWas = popupTemplate->m_MiscValue;
    const struct {
        std::int32_t shadow;
        std::int32_t title;
        int width;
        int height;
        std::int32_t inset;
    } cases[] = {
        {80, 230, 380, 489, 229},
        {8, 18, 308, 205, 17},
        {0, 1, 300, 180, 0},
        {-5, 18, 295, 192, 17},
        {32767, 32767, 33067, 65713, 32766},
        {-32768, -32768, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shadow);
        popupTemplate->m_EdgeValue = c.shadow;
        popupTemplate->m_MiscValue = c.title;
        QMCPopupPage* popup = OpenPopup();
        ASSERT_NE(popup, nullptr);
        const plat::RECT r = WindowRect(popup);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(popup->GetTopInset(), c.inset);
        EXPECT_EQ(popup->GetShadowWidth(), c.shadow);
        EXPECT_EQ(PageWindows().DragInset(popup), c.shadow);
        QMCClosePageAction close;
        close.SetPageId(kPopupPage);
        EXPECT_EQ(close.Execute(), 1);
        plat::headless::PumpMessages();
        frame_->SetBusyCount(0);
    }
    popupTemplate->m_EdgeValue = shadowWas;
    popupTemplate->m_MiscValue = titleWas;
}

TEST_F(PopupPageTest, DraggingByTheGripMovesTheWindowInsideTheBasePanel) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    const plat::RECT start = WindowRect(popup);
    const plat::RECT client = MainClient();

    // A press on the picture below the grip is an ordinary press.
    Drag(start.left + 150, start.top + 150, {{start.left + 200, start.top + 170}});
    EXPECT_EQ(WindowRect(popup).left, start.left);
    EXPECT_FALSE(popup->IsDragging());

    // By the grip: the window follows the moves (one step per move).
    Drag(start.left + 20, start.top + 30, {{start.left + 40, start.top + 40}, {start.left + 70, start.top + 70}});
    plat::RECT r = WindowRect(popup);
    EXPECT_EQ(r.left, start.left + 50);
    EXPECT_EQ(r.top, start.top + 40);
    EXPECT_FALSE(popup->IsDragging());
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), nullptr);

    // Far to the right and down: held inside the base page's display panel
    // (640 x 440 at the client's top-left).
    Drag(r.left + 20, r.top + 30, {{r.left + 270, r.top + 130}});
    r = WindowRect(popup);
    EXPECT_EQ(r.right, client.left + 640);
    EXPECT_EQ(r.bottom, client.top + 440);
    // The picture came along, and the base page shows where it was.
    plat::headless::PumpMessages();
    const std::vector<std::uint8_t> now = ScreenPixels();
    EXPECT_EQ(At(now, start.left + 5, start.top + 5), At(before, start.left + 5, start.top + 5));
    // Its grip band's colour is at the same place of the moved window.
    const int gx = r.left + 5;
    const int gy = r.top + 17 + 20;
    EXPECT_NE(At(now, gx, gy), At(before, gx, gy));
}

// A pop-up whose template gives no origin opens at the page's own stored
// origin from its centred place; one whose template gives an origin opens
// at that origin.
TEST_F(PopupPageTest, APopupOpensAtItsPagesOwnOriginFromItsCentredPlace) {
    const plat::RECT client = MainClient();
    const int centredLeft = client.left + ((client.right - client.left - 300) >> 1);
    const int centredTop = client.top + ((client.bottom - client.top - 180) >> 1);
    QMCTemplateDef* popupTemplate = nullptr;
    for (const bool templateOrigin : {false, true}) {
        SCOPED_TRACE(templateOrigin);
        std::unique_ptr<QMCPage> page(NewPageObject());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->ReadDefinition(kPopupPage), 1);
        page->SetPageId(kPopupPage);
        page->SetOrigin(QMCPoint(24, -16));
        popupTemplate = store_->FindTemplate(page->GetTemplateIdValue());
        ASSERT_NE(popupTemplate, nullptr);
        popupTemplate->m_PositionFlag = templateOrigin ? 1 : 0;
        popupTemplate->m_Position = QMCPoint(30, 40);
        ASSERT_EQ(QMCFramePages::OpenPageWindow(std::move(page)), 1);
        plat::headless::PumpMessages();
        QMCPageWindow* popup = QMCFramePages::GetLastPage();
        ASSERT_NE(popup, base);
        const plat::RECT r = WindowRect(popup);
        if (templateOrigin) {
            EXPECT_EQ(r.left, client.left + 30);
            EXPECT_EQ(r.top, client.top + 40);
        } else {
            EXPECT_EQ(r.left, centredLeft + 24);
            EXPECT_EQ(r.top, centredTop - 16);
            EXPECT_EQ(popup->GetPage()->GetOrigin(), QMCPoint(24, -16));
        }
        QMCClosePageAction close;
        close.SetPageId(kPopupPage);
        EXPECT_EQ(close.Execute(), 1);
        plat::headless::PumpMessages();
    }
    popupTemplate->m_PositionFlag = 0;
    frame_->SetBusyCount(0);
}

// A transparent panel on the pop-up shows the pages beneath exactly as the
// screen had them there: through the pop-up's client area, below its title
// bar, not shifted by the main window's caption.
TEST_F(PopupPageTest, ATransparentPanelOnThePopupShowsThePageBeneathInPlace) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    const std::int32_t inset = popup->GetTopInset();
    ASSERT_GT(inset, 0);
    QMCTransparentPanel glass;
    const QMCRect area(20, 10, 200, 150);
    glass.SetRect(area);
    glass.BindPage(popup);
    EXPECT_EQ(glass.Draw(nullptr, nullptr, 1), 1);
    plat::POINT origin{0, 0};
    plat::ClientToScreen(popup->GetHwnd(), &origin);
    const std::vector<std::uint8_t> shown = ScreenPixels();
    int wrong = 0;
    int shiftedAlike = 0;  // the page beneath is not the same a few rows off
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const int sx = origin.x + x;
            const int sy = origin.y + inset + y;
            wrong += At(shown, sx, sy) != At(before, sx, sy) ? 1 : 0;
            shiftedAlike += At(before, sx, sy) == At(before, sx, sy + 3) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(shiftedAlike, area.Width() * area.Height());
}

// When the main window moves, a following pop-up moves with it, and so does
// a following pop-up opened from it, by the same distance and only once.
TEST_F(PopupPageTest, APopupOverAPopupMovesOnceWithTheMainWindow) {
    QMCTemplateDef* popupTemplate = store_->FindTemplate(4);
    ASSERT_NE(popupTemplate, nullptr);
    popupTemplate->m_AnchorFlag = 1;
    const std::int16_t single = popupTemplate->m_SingleInstance;
    popupTemplate->m_SingleInstance = 0;
    QMCPopupPage* rear = OpenPopup();
    ASSERT_NE(rear, nullptr);
    ASSERT_EQ(QMCFramePages::OpenPage(kPopupPage, 0, 0), 1);  // a second one, from the first
    plat::headless::PumpMessages();
    QMCPageWindow* front = QMCFramePages::GetLastPage();
    ASSERT_NE(front, rear);
    ASSERT_EQ(front->GetParentPage(), rear);
    const plat::RECT rearWas = WindowRect(rear);
    const plat::RECT frontWas = WindowRect(front);
    plat::RECT main{};
    plat::GetWindowRect(main_, &main);
    for (const auto& [dx, dy] : {std::pair{30, 20}, std::pair{-50, 10}}) {
        plat::GetWindowRect(main_, &main);
        plat::MoveWindow(main_, main.left + dx, main.top + dy, main.right - main.left, main.bottom - main.top, 1);
        plat::headless::PumpMessages();
    }
    const plat::RECT rearNow = WindowRect(rear);
    const plat::RECT frontNow = WindowRect(front);
    EXPECT_EQ(rearNow.left - rearWas.left, -20);
    EXPECT_EQ(rearNow.top - rearWas.top, 30);
    EXPECT_EQ(frontNow.left - frontWas.left, -20);
    EXPECT_EQ(frontNow.top - frontWas.top, 30);
    popupTemplate->m_AnchorFlag = 0;
    popupTemplate->m_SingleInstance = single;
}

// A following pop-up opened from a page inside the main window (a child
// page away from the main window's corner) moves by the main window's own
// distance, not by how far the main window's client area lies from where
// that page's was.
TEST_F(PopupPageTest, APopupFromAChildPageMovesWithTheMainWindowByItsDistance) {
    QMCTemplateDef* popupTemplate = store_->FindTemplate(4);
    ASSERT_NE(popupTemplate, nullptr);
    popupTemplate->m_AnchorFlag = 1;
    QMCPageWindow* child = OpenChild();
    ASSERT_NE(child, nullptr);
    plat::headless::PumpMessages();
    QMCFramePages::SetCurrentPage(child);
    plat::POINT childCorner{0, 0};
    plat::ClientToScreen(child->GetHwnd(), &childCorner);
    const plat::RECT mainClient = MainClient();
    ASSERT_TRUE(childCorner.x != mainClient.left || childCorner.y != mainClient.top);
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetParentPage(), child);
    const plat::RECT was = WindowRect(popup);
    for (const auto& [dx, dy] : {std::pair{30, 20}, std::pair{-50, 10}}) {
        plat::RECT main{};
        plat::GetWindowRect(main_, &main);
        plat::MoveWindow(main_, main.left + dx, main.top + dy, main.right - main.left, main.bottom - main.top, 1);
        plat::headless::PumpMessages();
    }
    const plat::RECT now = WindowRect(popup);
    EXPECT_EQ(now.left - was.left, -20);
    EXPECT_EQ(now.top - was.top, 30);
    EXPECT_EQ(now.right - now.left, was.right - was.left);
    popupTemplate->m_AnchorFlag = 0;
}

// A following pop-up opened over the first page (whose window is the main
// window) and kept on the page stack moves with the main window; once a
// child page adopts it, the next move of the main window carries it by that
// move alone, not by every move since it opened.
TEST_F(PopupPageTest, ARetainedPopupAdoptedByAChildPageMovesOnlyByTheLatestMove) {
    QMCTemplateDef* popupTemplate = store_->FindTemplate(4);
    ASSERT_NE(popupTemplate, nullptr);
    popupTemplate->m_AnchorFlag = 1;
    const std::int16_t retainedWas = popupTemplate->m_FrameSettings[3];
    popupTemplate->m_FrameSettings[3] = 1;
    auto moveMain = [this](int dx, int dy) {
        plat::RECT main{};
        plat::GetWindowRect(main_, &main);
        plat::MoveWindow(main_, main.left + dx, main.top + dy, main.right - main.left, main.bottom - main.top, 1);
        plat::headless::PumpMessages();
    };
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetParentPage(), base);
    ASSERT_EQ(base->GetHwnd(), main_);
    ASSERT_TRUE(QMCFramePages::GetPageStack().Contains(popup));
    const plat::RECT opened = WindowRect(popup);
    moveMain(30, 20);
    moveMain(-50, 10);
    plat::RECT was = WindowRect(popup);
    EXPECT_EQ(was.left - opened.left, -20);
    EXPECT_EQ(was.top - opened.top, 30);

    QMCFramePages::SetCurrentPage(base);
    QMCPageWindow* child = OpenChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetHwnd(), main_);
    child->AdoptPageStack();
    ASSERT_EQ(popup->GetParentPage(), child);
    was = WindowRect(popup);
    moveMain(40, 15);
    const plat::RECT now = WindowRect(popup);
    EXPECT_EQ(now.left - was.left, 40);
    EXPECT_EQ(now.top - was.top, 15);
    popupTemplate->m_AnchorFlag = 0;
    popupTemplate->m_FrameSettings[3] = retainedWas;
}

TEST_F(PopupPageTest, AQuitDuringADragEndsItAndIsPostedAgain) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    const plat::RECT start = WindowRect(popup);
    plat::headless::InjectMouseMove(start.left + 20, start.top + 30);
    plat::headless::InjectMousePress(start.left + 20, start.top + 30);
    plat::headless::PumpMessages();
    ASSERT_TRUE(popup->IsDragging());
    plat::PostQuitMessage(5);
    popup->OnMouseMove(QMCPoint(40, 40));  // the drag loop meets the quit
    EXPECT_FALSE(popup->IsDragging());
    plat::MSG m{};
    ASSERT_TRUE(plat::PeekMessageA(&m, nullptr, 0, 0, plat::PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<plat::UINT>(plat::WM_QUIT));
    EXPECT_EQ(m.wParam, 5u);
}

// The drag's own message loop runs what comes meanwhile: a wait that the
// pop-up's data queued ends while the button is held, and the action queued
// after it closes the pop-up under its own drag. The drag ends there, and
// the rest of the user's drag reaches no page that is gone.
TEST_F(PopupPageTest, APopupClosedByItsQueuedActionsDuringADragEndsTheDrag) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMCAction>()> closing;
    };
    const Case cases[] = {
        {"ClosePage of the pop-up",
         [] {
             auto close = std::make_unique<QMCClosePageAction>();
             close->SetPageId(kPopupPage);
             return std::unique_ptr<QMCAction>(std::move(close));
         }},
        {"CloseAllPopups", [] { return std::unique_ptr<QMCAction>(std::make_unique<QMCCloseAllPopupsAction>()); }},
    };
    // The queue runs when its request reaches the main window.
    const auto queue = std::make_unique<QMCDeferredQueue>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMCPopupPage* popup = OpenPopup();
        ASSERT_NE(popup, nullptr);
        // What the pop-up's on_open may queue: a wait of one second, then
        // the action that closes it.
        QMCTimedAction wait;
        wait.SetDuration(1);
        ASSERT_EQ(wait.Trigger(), 1);
        ASSERT_EQ(c.closing()->Trigger(), 1);
        plat::headless::PumpMessages();  // the wait starts
        frame_->SetBusyCount(0);
        ASSERT_EQ(QMCFramePages::IsPageOpen(popup), 1);
        const plat::RECT start = WindowRect(popup);
        plat::headless::InjectMouseMove(start.left + 20, start.top + 30);
        plat::headless::InjectMousePress(start.left + 20, start.top + 30);
        plat::headless::PumpMessages();
        ASSERT_TRUE(popup->IsDragging());
        // The button held, the mouse moves on while the second runs out.
        plat::headless::InjectMouseMove(start.left + 40, start.top + 40);
        plat::headless::AdvanceClock(1100);
        plat::headless::PumpMessages();
        EXPECT_EQ(QMCFramePages::FindPageById(kPopupPage), nullptr);
        EXPECT_EQ(QMCFramePages::GetCaptureObject(), nullptr);
        plat::headless::InjectMouseMove(start.left + 60, start.top + 50);
        plat::headless::InjectMouseRelease(start.left + 60, start.top + 50);
        plat::headless::PumpMessages();
        EXPECT_EQ(QMCFramePages::GetLastPage(), base);
        EXPECT_EQ(queue->GetPendingCount(), 0);
        frame_->SetBusyCount(0);
    }
}

// A pop-up's zoom runs the messages that wait meanwhile; the program's
// closing among them (the user closing the window while the zoom plays)
// closes every page, the pop-up being made or closed and the page beneath it
// too. The opening then fails, and the closing (of the one pop-up or of all
// of them) leaves no page current; no page that is gone is read or kept.
TEST_F(PopupPageTest, TheProgramClosedDuringAPopupsZoomLeavesNoPageBehind) {
    struct Case {
        const char* name;
        bool openFirst;
        std::function<void()> zoom;
    };
    const Case cases[] = {
        {"opening",
         false,
         [] {
             QMCOpenPageAction open;
             open.SetTarget(kPopupPage, 1);
             open.Execute();
         }},
        {"closing",
         true,
         [] {
             QMCClosePageAction close;
             close.SetPageId(kPopupPage);
             close.Execute();
         }},
        {"CloseAllPopups",
         true,
         [] {
             QMCCloseAllPopupsAction close;
             close.Execute();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QMCFramePages::GetPageCount() == 0) {
            // The case before closed the main window: a new one.
            main_ = CreateMainWindow("pages", 640, 480);
            ASSERT_NE(main_, nullptr);
            QMCMainFrame::SetMainWindow(main_);
            ResetMainWindowState();
            plat::ShowWindow(main_, plat::SW_SHOW);
            base = OpenStart();
            ASSERT_NE(base, nullptr);
            plat::headless::PumpMessages();
            frame_->SetBusyCount(0);
        }
        if (c.openFirst) {
            ASSERT_NE(OpenPopup(), nullptr);
        }
        plat::PostMessageA(main_, plat::WM_CLOSE, 0, 0);
        c.zoom();
        EXPECT_EQ(QMCFramePages::GetPageCount(), 0);
        EXPECT_EQ(plat::IsWindow(main_), 0);
        EXPECT_EQ(QMCFramePages::GetCurrentPage(), nullptr);
        EXPECT_EQ(QMCFramePages::GetActivePage(), nullptr);
        plat::headless::PumpMessages();
        frame_->SetBusyCount(0);
    }
}

// The system-menu box follows the mouse with its own message loop, which
// runs what waits meanwhile: the program closed there takes the pop-up with
// it, and the release that ends the tracking finds no page to read.
TEST_F(PopupPageTest, TheProgramClosedWhileThePopupsMenuBoxIsHeldLeavesNoPageBehind) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    const plat::RECT r = WindowRect(popup);
    const plat::HWND window = popup->GetHwnd();
    ASSERT_EQ(popup->NcHitTest(QMCPoint(r.left + 3, r.top + 3)), plat::HTSYSMENU);
    plat::PostMessageA(main_, plat::WM_CLOSE, 0, 0);
    plat::headless::InjectMouseRelease(r.left + 3, r.top + 3);
    EXPECT_EQ(plat::SendMessageA(window, plat::WM_NCLBUTTONDOWN, plat::HTSYSMENU,
                                 static_cast<plat::LPARAM>((r.top + 3) << 16 | (r.left + 3))),
              0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 0);
    EXPECT_EQ(plat::IsWindow(window), 0);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), nullptr);
    plat::headless::PumpMessages(100000, true);
    frame_->SetBusyCount(0);
}

TEST_F(PopupPageTest, TheOpenPopupCountNeverGoesBelowZero) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(base->GetOpenPopupCount(), 1);
    base->DecrementOpenPopupCount();
    base->DecrementOpenPopupCount();
    EXPECT_EQ(base->GetOpenPopupCount(), 0);
    QMCClosePageAction close;
    close.SetPageId(kPopupPage);
    EXPECT_EQ(close.Execute(), 1);
    EXPECT_EQ(base->GetOpenPopupCount(), 0);
    // Closing a window that is gone already answers 0 and does nothing.
    EXPECT_EQ(ClosePopupWindow(nullptr, 1, nullptr), 0);
}

TEST_F(PopupPageTest, OpeningAdoptsThePageStackAndAClosingPopupHandsItBack) {
    // A kept page on the page stack: the child page, a child of the base.
    QMCPageWindow* kept = OpenChild();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetParentPage(), base);
    kept->SetRetained(1);
    kept->SetMarked();
    QMCFramePages::GetPageStack().AddTail(kept);
    QMCFramePages::GetRetainedPageList().AddTail(kept);
    QMCFramePages::SetCurrentPage(base);

    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(kept->GetParentPage(), popup);
    EXPECT_TRUE(popup->HasChild(kept));
    EXPECT_FALSE(base->HasChild(kept));
    EXPECT_FALSE(QMCFramePages::GetRetainedPageList().Contains(kept));

    // Closing the pop-up hands the kept page to the pop-up's parent.
    QMCClosePageAction close;
    close.SetPageId(kPopupPage);
    EXPECT_EQ(close.Execute(), 1);
    ASSERT_TRUE(QMCFramePages::IsPageOpen(kept));
    EXPECT_EQ(kept->GetParentPage(), base);
    EXPECT_TRUE(base->HasChild(kept));
    EXPECT_FALSE(QMCFramePages::GetRetainedPageList().Contains(kept));
}

TEST_F(PopupPageTest, ReparentMakesTheWindowAgainInPlaceWithoutAZoomAndKeepsItsChildWindows) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    QMCPageWindow* note = OpenChild();  // the child page opens inside the pop-up's window
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->GetParentPage(), popup);
    plat::SetParent(note->GetHwnd(), popup->GetHwnd());
    const plat::HWND old = popup->GetHwnd();
    const plat::RECT was = WindowRect(popup);
    const plat::DWORD start = plat::headless::Clock();

    popup->Reparent(base);
    EXPECT_EQ(plat::headless::Clock(), start);  // no zoom ran
    EXPECT_EQ(QMCFramePages::AreEffectsSuppressed(), 0);
    EXPECT_EQ(popup->GetParentPage(), base);
    ASSERT_NE(popup->GetHwnd(), old);
    EXPECT_FALSE(plat::IsWindow(old));
    EXPECT_TRUE(plat::IsWindowVisible(popup->GetHwnd()));
    EXPECT_EQ(plat::GetParent(popup->GetHwnd()), base->GetHwnd());
    const plat::RECT now = WindowRect(popup);
    EXPECT_EQ(now.left, was.left);
    EXPECT_EQ(now.top, was.top);
    EXPECT_EQ(now.right, was.right);
    EXPECT_EQ(now.bottom, was.bottom);
    EXPECT_EQ(QMCFramePages::FindPageByWindow(popup->GetHwnd()), popup);
    // The child page's window came along into the new window.
    ASSERT_TRUE(plat::IsWindow(note->GetHwnd()));
    EXPECT_EQ(plat::GetParent(note->GetHwnd()), popup->GetHwnd());

    // With effects suppressed by the caller, they stay suppressed.
    QMCFramePages::SuppressEffects();
    popup->Reparent(base);
    EXPECT_EQ(QMCFramePages::AreEffectsSuppressed(), 1);
    QMCFramePages::AllowEffects();
}

TEST_F(PopupPageTest, TheGrabRectMovesWhereADragStartsAndTheCaptionHeightIsTheMainWindows) {
    QMCPopupPage* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->IsInGrabArea(QMCPoint(20, 30)), 1);
    EXPECT_EQ(popup->SetGrabRect(0, 100, 300, 160), 1);
    EXPECT_EQ(popup->IsInGrabArea(QMCPoint(20, 30)), 0);
    EXPECT_EQ(popup->IsInGrabArea(QMCPoint(20, 120)), 1);
    const plat::RECT start = WindowRect(popup);
    Drag(start.left + 20, start.top + 30, {{start.left + 60, start.top + 60}});
    EXPECT_EQ(WindowRect(popup).left, start.left);
    Drag(start.left + 20, start.top + 120, {{start.left + 30, start.top + 125}});
    EXPECT_EQ(WindowRect(popup).left, start.left + 10);

    std::int32_t caption = -1;
    EXPECT_EQ(popup->GetFrameCaptionHeight(caption), 1);
    EXPECT_EQ(caption, plat::GetSystemMetrics(plat::SM_CYCAPTION));
    EXPECT_GT(caption, 0);
}

}  // namespace

namespace {

// Tests on page data of their own, written for each test, with the sample's
// pictures: every page is one Display panel (id 1) holding one object.
class OwnPageDataTest : public PageWindowTest {
protected:
    static constexpr std::uint32_t kBase = 1;

    void SetUp() override {
        PageWindowTest::SetUp();
        w_.size = QMCSize(640, 480);
        w_.startPageIds = {kBase};
    }
    // Writes the page data to a file of that name and reads it.
    void LoadWritten(const char* name) {
        path_ = testing::TempDir() + name;
        ASSERT_TRUE(w_.Write(path_));
        ASSERT_NO_FATAL_FAILURE(LoadPageData(path_, std::string(PW_SAMPLE_DIR) + "/cd/DATA"));
    }
    void AddPage(std::uint32_t id, std::int16_t type, std::int32_t templateId, pwtools::PanelObjectRecord object) {
        pwtools::PageRecord page;
        page.pageType = type;
        page.templateId = templateId;
        pwtools::PanelInstanceRecord panel;
        panel.id = 1;
        panel.objects = {std::move(object)};
        page.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
        ASSERT_TRUE(
            w_.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { pwtools::WritePage(out, page); }));
    }
    pwtools::PanelObjectRecord Picture(const char* name, QMCSize size) {
        pwtools::BitmapRecord bitmap;
        bitmap.common = pwtools::Common(w_, 1, QMCRect(0, 0, size.width, size.height), 0, nullptr);
        bitmap.image = w_.AddString(name);
        return pwtools::BitmapObject(bitmap);
    }

    pwtools::PageDataWriter w_;
    std::string path_;
};

// A base page with a child window over it, and two child pages of one page
// type: a large one and a smaller one. Changing the child window to the
// smaller page shrinks the window in place.
class ShrinkingChildTest : public OwnPageDataTest {
protected:
    static constexpr std::uint32_t kLarge = 2, kSmall = 3;

    void SetUp() override {
        OwnPageDataTest::SetUp();
        if (HasFatalFailure()) return;
        w_.templates.push_back(OnePanel(KwPage::BASE_PAGE, 1, QMCSize(640, 480), QMCPoint(0, 0), QMCColour(0, 0, 128)));
        w_.templates.push_back(
            OnePanel(KwPage::CHILD_PAGE, 3, QMCSize(220, 120), QMCPoint(400, 40), QMCColour(128, 0, 0)));
        w_.templates.push_back(
            OnePanel(KwPage::CHILD_PAGE, 6, QMCSize(100, 60), QMCPoint(400, 40), QMCColour(0, 128, 0)));
        // The sample's pictures: the first page's under a note, a picture
        // that differs from it everywhere.
        AddPage(0, KwPage::BASE_PAGE, 1, Picture("page1", QMCSize(640, 440)));
        AddPage(kBase, KwPage::BASE_PAGE, 1, Picture("page1", QMCSize(640, 440)));
        AddPage(kLarge, KwPage::CHILD_PAGE, 3, Picture("note", QMCSize(220, 120)));
        AddPage(kSmall, KwPage::CHILD_PAGE, 6, Picture("note", QMCSize(100, 60)));
        ASSERT_NO_FATAL_FAILURE(LoadWritten("shrinking_child.png"));
        SelectPalette();
    }

    static pwtools::TemplateRecord OnePanel(std::int16_t type, std::int32_t id, QMCSize size, QMCPoint at,
                                            QMCColour colour) {
        pwtools::TemplateRecord t;
        t.pageType = type;
        t.id = id;
        t.size = size;
        t.positionFlag = 1;
        t.position = at;
        t.panelIds = {1};
        pwtools::PanelRecord panel;
        panel.type = KwPanel::Display;
        panel.id = 1;
        panel.colour = colour;
        panel.size = size;
        t.panels = {panel};
        return t;
    }

    // The screen's pixels inside the rectangle (main window client coordinates).
    std::vector<std::uint8_t> Pixels(const plat::RECT& r) const {
        plat::POINT o{0, 0};
        plat::ClientToScreen(main_, &o);
        std::vector<std::uint8_t> out;
        const plat::Screen& s = plat::GetScreen();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(s.Row(o.y + y)[o.x + x]);
        return out;
    }
};

TEST_F(ShrinkingChildTest, TheUncoveredAreaShowsThePageBelowAtOnceAndNothingIsLeftToPaint) {
    QMCPageWindow* base = OpenStart();
    ASSERT_NE(base, nullptr);
    plat::ShowWindow(main_, plat::SW_SHOWNORMAL);
    plat::UpdateWindow(main_);
    plat::headless::PumpMessages();
    // The base page alone: what the child will uncover.
    const plat::RECT uncoveredRight{500, 40, 620, 160};
    const plat::RECT uncoveredBelow{400, 100, 500, 160};
    const std::vector<std::uint8_t> right = Pixels(uncoveredRight), below = Pixels(uncoveredBelow);

    QMCOpenPageAction open;
    open.SetTarget(kLarge, 0);
    ASSERT_EQ(open.Execute(), 1);
    QMCPageWindow* child = QMCFramePages::GetLastPage();
    ASSERT_NE(child, base);
    plat::InvalidateRect(child->GetHwnd(), nullptr, plat::FALSE);
    plat::headless::PumpMessages();
    if (const char* out = std::getenv("PW_SHRINK_PNG")) plat::SaveScreenPng(plat::GetScreen(), out);
    ASSERT_NE(Pixels(uncoveredRight), right) << "the large child covers the base page";

    ASSERT_EQ(Change(kSmall, 0), 1);
    EXPECT_EQ(child->GetPageId(), kSmall);
    plat::RECT now{};
    plat::GetWindowRect(child->GetHwnd(), &now);
    EXPECT_EQ(now.right - now.left, 100);
    EXPECT_EQ(now.bottom - now.top, 60);
    // Before any paint message: the old area the child left is the base
    // page again, and no window waits to be painted.
    EXPECT_EQ(Pixels(uncoveredRight), right);
    EXPECT_EQ(Pixels(uncoveredBelow), below);
    EXPECT_FALSE(plat::GetUpdateRect(main_, nullptr, plat::FALSE));
    EXPECT_FALSE(plat::GetUpdateRect(child->GetHwnd(), nullptr, plat::FALSE));
}

// Child pages over a base page whose records read whole, each holding one
// object, and how a page that cannot be put up is told: a record that does
// not read, or holds a value its object refuses, names the page data as
// damaged (1136); an object whose own message says why shows that message
// alone; an animated hotspot that is to play in its parent page's panel and
// is loaded with its definition cannot be had while the page is being read,
// for no fault of the data: the page cannot be loaded (1065), and nothing
// is called damaged; where a page change shows the page without the
// template panel that holds it, the page opens and nothing is said. A page
// id whose block holds a template's panel, or no block at all, names no
// page: there is no data for it (1039, shown in no box), which is no damage
// either.
class PageSetUpTest : public OwnPageDataTest {
protected:
    static constexpr std::uint32_t kIntact = 2, kDeclining = 3, kOnDemand = 4, kRefusedRepeat = 5, kMissingStyle = 6,
                                   kUnknownType = 7, kDecliningBar = 8;
    static constexpr std::int32_t kBarBlock = 20;

    void SetUp() override {
        OwnPageDataTest::SetUp();
        if (HasFatalFailure()) return;
        w_.templates.push_back(pwtools::OnePanelTemplate(KwPage::BASE_PAGE, 1, QMCSize(640, 480)));
        pwtools::TemplateRecord note = pwtools::OnePanelTemplate(KwPage::CHILD_PAGE, 3, QMCSize(220, 120));
        note.positionFlag = 1;
        note.position = QMCPoint(400, 40);
        w_.templates.push_back(note);
        AddPage(0, KwPage::BASE_PAGE, 1, Picture("page1", QMCSize(640, 440)));
        AddPage(kBase, KwPage::BASE_PAGE, 1, Picture("page1", QMCSize(640, 440)));
        AddPage(kIntact, KwPage::CHILD_PAGE, 3, pwtools::WordBoxObject(pwtools::Common(w_, 2, Area(), 0, nullptr)));

        pwtools::AnimHotspotRecord hotspot;
        hotspot.common = pwtools::Common(w_, 3, Area(), 0, nullptr);
        hotspot.animation = w_.AddString("anim");
        hotspot.target = 1;  // the base page's panel
        AddPage(kDeclining, KwPage::CHILD_PAGE, 3, pwtools::AnimHotspotObject(hotspot));
        // The same hotspot on a template's panel whose definition is a block
        // of its own.
        pwtools::TemplateRecord barred = note;
        barred.id = 5;
        barred.panels[0].valueFlag = 1;
        barred.panels[0].value = kBarBlock;
        w_.templates.push_back(barred);
        pwtools::PanelInstanceRecord bar;
        bar.id = 1;
        bar.objects = {pwtools::AnimHotspotObject(hotspot)};
        ASSERT_TRUE(w_.SetBlock(kBarBlock,
                                [bar](QMCOutArchive& out) { pwtools::WritePanelBlock(out, KwPanel::Display, bar); }));
        pwtools::PageRecord barPage;
        barPage.pageType = KwPage::CHILD_PAGE;
        barPage.templateId = 5;
        ASSERT_TRUE(w_.SetBlock(static_cast<std::int32_t>(kDecliningBar),
                                [barPage](QMCOutArchive& out) { pwtools::WritePage(out, barPage); }));
        hotspot.common.style = kStyleLoadOnDemand;
        AddPage(kOnDemand, KwPage::CHILD_PAGE, 3, pwtools::AnimHotspotObject(hotspot));

        pwtools::ScrollBarRecord scroll;
        scroll.client.id = 4;
        scroll.client.rect = QMCRect(0, 0, 16, 100);
        scroll.client.maximum = 10;
        scroll.repeat = {1, 2, 1, 1};  // p1 below p2
        AddPage(kRefusedRepeat, KwPage::CHILD_PAGE, 3,
                pwtools::PanelObjectRecord{KwObj::ScrollBar,
                                           [scroll](QMCOutArchive& out) { pwtools::WriteScrollBar(out, scroll); }});

        pwtools::EditBoxRecord box;
        box.common = pwtools::Common(w_, 5, Area(), 0, nullptr);
        box.textStyleId = 77;  // in no style sheet
        AddPage(kMissingStyle, KwPage::CHILD_PAGE, 3, pwtools::EditBoxObject(box));

        AddPage(kUnknownType, KwPage::CHILD_PAGE, 3, pwtools::PanelObjectRecord{0x7FFE, [](QMCOutArchive&) {}});
        ASSERT_NO_FATAL_FAILURE(LoadWritten("page_set_up.png"));
    }

    static QMCRect Area() { return QMCRect(10, 10, 110, 40); }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : plat::GetMessageBoxLog()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(PageSetUpTest, APageThatCannotBePutUpIsToldAsDamageOnlyWhenItsDataIsAtFault) {
    const std::string damaged = "[1136]: Unable to open file " + path_ + ", which is damaged: ";
    // A change to another template goes on without a template panel that
    // cannot be had; a page opened in a window of its own does not.
    const struct {
        const char* name;
        std::uint32_t page;
        bool opens;
        bool changes;
        std::vector<std::string> boxes;
        bool toldOnChange;  // the boxes come with the page change too
    } cases[] = {
        {"an intact page", kIntact, true, true, {}, true},
        {"a hotspot loaded on demand to play in the parent's panel", kOnDemand, true, true, {}, true},
        {"a hotspot loaded with its definition to play in the parent's panel",
         kDeclining,
         false,
         false,
         {"[1065]: Unable to load page."},
         true},
        {"that hotspot on a template's panel", kDecliningBar, false, true, {"[1065]: Unable to load page."}, false},
        {"a scroll bar whose repeat parameters are refused",
         kRefusedRepeat,
         false,
         false,
         {damaged + "page 5 holds a value its object refuses."},
         true},
        {"an edit box whose text style is in no style sheet",
         kMissingStyle,
         false,
         false,
         {"[1068]: Temporary Error QMCEditBox::Character style specified was not defined"},
         true},
        {"an object type no class answers", kUnknownType, false, false, {damaged + "page 7 cannot be read."}, true},
        {"the block of a template's panel", kBarBlock, false, false, {}, true},
        {"an id with no block", kBarBlock - 1, false, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened in a window of its own over the base page.
        QMCFramePages::Reset();
        QMCPageWindow* base = OpenStart();
        ASSERT_NE(base, nullptr);
        plat::ClearMessageBoxLog();
        EXPECT_EQ(QMCFramePages::OpenPage(c.page, 0, 0), c.opens ? 1 : 0);
        EXPECT_EQ(QMCFramePages::FindPageById(c.page) != nullptr, c.opens);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(frame_->IsBusy(), 0);
        if (c.page == kBarBlock) {
            EXPECT_EQ(GetLastReportedId(), kMsgNoPageData);
        }

        // Changed to, in the window of an intact page of its type.
        QMCFramePages::Reset();
        ASSERT_NE(OpenStart(), nullptr);
        ASSERT_EQ(QMCFramePages::OpenPage(kIntact, 0, 0), 1);
        if (c.page == kIntact) continue;
        plat::ClearMessageBoxLog();
        EXPECT_EQ(Change(c.page, 0), c.changes ? 1 : 0);
        EXPECT_EQ(QMCFramePages::FindPageById(c.page) != nullptr, c.changes);
        EXPECT_EQ(Boxes(), c.toldOnChange ? c.boxes : std::vector<std::string>{});
        EXPECT_EQ(frame_->IsBusy(), 0);
    }
}

}  // namespace
