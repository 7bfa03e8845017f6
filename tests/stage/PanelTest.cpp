// Panels: reading from the page data with a template's panel definitions,
// input from a page point to the object under it (content coordinates,
// topmost hit, capture, focus, roll-over), the script panel's click, slate
// composition order as golden index bytes, the first slate Draw playing the
// transition once, properties, and a missing panel definition.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCKeyMessage.h"
#include "app/QMCPageData.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCCanvasEffects.h"
#include "platform/gdi.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCTransition.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"
#include "tests/support/StubMediaPlayer.h"

namespace {

using pwtest::Bytes;
using pwtest::Rec;

constexpr std::int32_t kTemplate = 7;
constexpr int kScreenW = 64;

// The colour of palette index i in the tests' palette.
QMCColour Index(int i) {
    return QMCColour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13));
}

std::vector<std::string> g_Events;

// A display object that logs what the panel gives it and draws itself as
// a rectangle of one palette index.
class Probe : public QMCDisplayObject {
public:
    Probe(std::string name, const QMCRect& rect, std::int32_t z, int colour, std::uint32_t style = 0)
        : m_Name(std::move(name)), m_Colour(colour) {
        m_Rect = rect;
        m_ZOrder = z;
        m_Style = style;
        m_Id = 100 + colour;
        m_Key = 200 + colour;
    }
    void Log(const std::string& what, const QMCPoint& p) {
        g_Events.push_back(m_Name + ":" + what + ":" + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    QMCFlag OnMouseDown(const QMCPoint& p) override {
        Log("down", p);
        if (TestStyleFlags(kStyleOwnCapture)) m_Panel->SetCaptureObject(this);
        return 1;
    }
    QMCFlag OnClick(const QMCPoint& p, std::int32_t) override {
        Log("click", p);
        return 1;
    }
    QMCFlag OnDoubleClick(const QMCPoint& p) override {
        Log("dbl", p);
        return 1;
    }
    QMCFlag OnMouseMove(const QMCPoint& p) override {
        Log("move", p);
        return 1;
    }
    QMCFlag OnRollOn() override {
        g_Events.push_back(m_Name + ":on");
        return 1;
    }
    QMCFlag OnRollOff() override {
        g_Events.push_back(m_Name + ":off");
        return 1;
    }
    QMCFlag OnKey(const QMCKeyMessage&) override {
        g_Events.push_back(m_Name + ":key");
        return 1;
    }
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override {
        const plat::RECT r = canvas->ToDevice(*clip).ToRECT();
        plat::HBRUSH brush = plat::CreateSolidBrush(Index(m_Colour).GetPaletteRGB());
        plat::FillRect(canvas->GetDC(), &r, brush);
        plat::DeleteObject(brush);
        return 1;
    }

private:
    std::string m_Name;
    int m_Colour;
};

// A script panel with an overlay square of index 60 at its content origin.
class OverlayPanel : public QMCScriptPanel {
public:
    QMCFlag DrawOverlay(QMCCanvas* canvas, const QMCRect&) override {
        const plat::RECT r = canvas->ToDevice(QMCRect(0, 0, 3, 3)).ToRECT();
        plat::HBRUSH brush = plat::CreateSolidBrush(Index(60).GetPaletteRGB());
        plat::FillRect(canvas->GetDC(), &r, brush);
        plat::DeleteObject(brush);
        return 1;
    }
};

// A panel definition record of the template.
Rec PanelDef(std::int32_t id, int colour, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
             std::int16_t flag = 0) {
    Rec r;
    r.I16(KwPanel::Display).I32(id).I16(flag);
    if (flag != 0) r.I32(0x12345678);
    const QMCColour c = Index(colour);
    r.Raw({c.red, c.green, c.blue}).I16(w).I16(h).I16(x).I16(y);
    return r;
}

// The template block: one base-page template with the panel definitions.
Rec TemplateBlock(const std::vector<std::pair<std::int32_t, Rec>>& panels) {
    Rec r;
    r.I32(0).I16(640).I16(480).I32(0).I32(0).Raw({0, 0, 0}).I16(0);
    r.I32(0).I32(0).I32(0).I32(0);  // empty script tables
    r.I32(255).I32(0).I32(1);       // transparent colour, no start pages, one template
    r.I16(KwPage::BASE_PAGE).I32(kTemplate).I16(0).I16(0).I16(640).I16(480).I16(0).I16(0).I32(0);
    for (int i = 0; i < 6; ++i) r.I16(0);
    r.I16(0).I32(0).I16(0).I16(0).I16(0).I32(0);
    r.I32(static_cast<std::int64_t>(panels.size()));
    for (const auto& p : panels) r.I32(p.first);
    r.I32(static_cast<std::int64_t>(panels.size()));
    for (const auto& p : panels) r.Append(p.second);
    r.I32(0);  // template handlers
    r.I32(0);  // global handlers
    return r;
}

std::vector<std::string> g_PageCalls;

// The page of the template, the panels' page window and a child page window.
pwtest::FakePageWindow* g_Window = nullptr;
pwtest::FakePageWindow* g_Child = nullptr;

QMCPage* PageToken() {
    static QMCPage* page = new QMCPage();
    return page;
}
QMCPageWindow* WindowToken() { return g_Window; }
QMCPageWindow* ChildToken() { return g_Child; }

struct Frames {
    int count = 0;
};
void CountFrame(QMCCanvas*, void* context) { ++static_cast<Frames*>(context)->count; }

class PanelTest : public pwtest::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        g_Events.clear();
        g_PageCalls.clear();
        PageToken()->SetTemplateIdValue(kTemplate);
        pageWindow = std::make_unique<pwtest::FakePageWindow>();
        childWindow = std::make_unique<pwtest::FakePageWindow>();
        g_Window = pageWindow.get();
        g_Child = childWindow.get();
        g_Window->ShowPage(PageToken());
        g_Window->calls = &g_PageCalls;
        pwtest::SetOpenPages({WindowToken()});
        const Rec block = TemplateBlock({{1, PanelDef(1, 30, 8, 4, 16, 14)},
                                         {2, PanelDef(2, 31, 4, 6, 0, 0)},
                                         {3, PanelDef(3, 32, 0, 0, 20, 10, 1)}});
        QMCArchive archive(block.Get().data(), static_cast<std::uint32_t>(block.Get().size()));
        store = ReadTemplateStoreBlock(archive);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(GetCurrentTemplateStore(), store.get());

        g_Window->canvas = screen.get();
        ClearScreen(20);
    }
    void TearDown() override {
        sp.reset();
        bp.reset();
        pwtest::SetOpenPages({});
        g_Window = g_Child = nullptr;
        store.reset();
        SetEffectFrameObserver(nullptr, nullptr);
        StageTest::TearDown();
        pageWindow.reset();
        childWindow.reset();
    }

    // A panel of the definition, bound to the page window.
    template <class P>
    std::unique_ptr<P> Make(std::int32_t id) {
        auto p = std::make_unique<P>();
        EXPECT_EQ(p->InitFromDefinition(id, PageToken()), 1);
        p->BindPage(WindowToken());
        return p;
    }

    Probe* Add(QMCPanel& panel, Probe* probe, QMCObjectTypeId type = g_Obj_Hotspot) {
        probe->SetTypeAndPanel(type, &panel);
        panel.AddObject(probe);
        return probe;
    }

    std::unique_ptr<pwtest::FakePageWindow> pageWindow;
    std::unique_ptr<pwtest::FakePageWindow> childWindow;
    std::unique_ptr<QMCObject> store;
    std::unique_ptr<QMCScriptPanel> sp;
    std::unique_ptr<QMCPanel> bp;
};

// ---- reading ----------------------------------------------------------------------

TEST_F(PanelTest, ReadsItsRectangleFromTheDefinitionAndItsObjectsAndHandlersFromThePage) {
    pwtest::Common common;
    common.id = 9;
    common.rect = QMCRect(1, 2, 11, 12);
    common.handlers = pwtest::Handlers({{static_cast<std::int16_t>(g_Evt_on_open.GetValue()), {4}}});
    Rec record;
    record.I32(3).I32(1).I16(KwObj::Hotspot).Append(pwtest::CommonRecord(common)).I32(0).I32(0).I16(0);
    record.Append(pwtest::Handlers({{static_cast<std::int16_t>(g_Evt_on_click.GetValue()), {5}}})).I16(0);
    QMCArchive archive(record.Get().data(), static_cast<std::uint32_t>(record.Get().size()));
    QMCScriptPanel panel;
    ASSERT_EQ(panel.ReadDefinition(archive, PageToken()), 1);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(panel.GetId(), 3);
    EXPECT_EQ(panel.GetRect(), QMCRect(0, 0, 20, 10));
    EXPECT_EQ(panel.GetDefFlag(), 0);  // the definition carries a value
    EXPECT_TRUE(panel.IsTransitionArmed());
    ASSERT_EQ(panel.GetObjectList().GetCount(), 1);
    EXPECT_EQ(panel.FindObjectById(9), panel.GetObjectList().GetHead());
    EXPECT_EQ(panel.FindObjectById(-1), nullptr);
    EXPECT_EQ(panel.GetExtent(), QMCPoint(11, 12));
    EXPECT_EQ(panel.GetHandlers().GetCount(), 1);
}

TEST_F(PanelTest, ThePanelsDataPathIsItsPagesFolderUnderTheDataDirectory) {
    auto* templates = static_cast<QMCTemplateStore*>(store.get());
    QMCString before;
    templates->GetDataDirectory(before);
    struct Case {
        const char* directory;
        const char* page;
        const char* path;
    } cases[] = {{"C:\\ATLAS", "PARIS", "C:\\ATLAS\\PARIS\\"},
                 {"E:\\", "ROME", "E:\\ROME\\"},
                 {"C:\\ATLAS", "", "C:\\ATLAS\\"}};
    const QMCBaseString name = PageToken()->GetName();
    for (const Case& c : cases) {
        templates->SetDataDirectory(QMCBaseString(c.directory));
        PageToken()->SetName(QMCBaseString(c.page));
        auto panel = Make<QMCPanel>(1);
        QMCString path;
        panel->GetDataPath(path);
        EXPECT_STREQ(path.CStr(), c.path) << c.directory << " " << c.page;
    }
    PageToken()->SetName(name);
    templates->SetDataDirectory(before);
}

TEST_F(PanelTest, AMissingPanelDefinitionIsReportedAndTheReadFails) {
    Rec record;
    record.I32(99).I32(0).I32(0).I16(0);
    QMCArchive archive(record.Get().data(), static_cast<std::uint32_t>(record.Get().size()));
    QMCScriptPanel panel;
    EXPECT_EQ(panel.ReadDefinition(archive, PageToken()), 0);
    EXPECT_EQ(GetLastReportedId(), kMsgPanelDefNotFound);
    EXPECT_TRUE(panel.GetRect().IsEmpty());
    // Nothing that looks the definition up again dereferences it.
    EXPECT_EQ(panel.DrawBackground(screen.get(), QMCRect(0, 0, 4, 4), 1), 0);
    EXPECT_EQ(panel.Create(), 1);
    EXPECT_EQ(panel.Draw(screen.get(), nullptr, 1), 1);
}

TEST_F(PanelTest, AnUnknownObjectTypeFailsTheReadWithItsMessage) {
    Rec record;
    record.I32(1).I32(1).I16(KwObj::LAST_OBJ).I32(0);
    QMCArchive archive(record.Get().data(), static_cast<std::uint32_t>(record.Get().size()));
    QMCScriptPanel panel;
    EXPECT_EQ(panel.ReadDefinition(archive, PageToken()), 0);
    EXPECT_EQ(GetLastReportedId(), kMsgNoDisplayObjectId);
}

TEST_F(PanelTest, APanelWithoutASizeTakesTheSizeOfItsContent) {
    sp = Make<QMCScriptPanel>(2);
    Add(*sp, new Probe("a", QMCRect(0, 0, 30, 5), 0, 40));
    Add(*sp, new Probe("b", QMCRect(10, 10, 12, 25), 0, 41));
    EXPECT_EQ(sp->Create(), 1);
    EXPECT_EQ(sp->GetRect(), QMCRect(4, 6, 34, 31));
}

// An object that cannot be made fails the panel's Create: the objects after
// it are not made, none is taken out of the panel, and a panel without a
// size still takes the size of what it read.
TEST_F(PanelTest, AnObjectThatCannotBeMadeFailsThePanelAndStaysInIt) {
    class Maker : public Probe {
    public:
        Maker(std::string name, const QMCRect& rect, int colour, QMCFlag result)
            : Probe(name, rect, 0, colour), m_What(std::move(name)), m_Result(result) {}
        QMCFlag Create() override {
            g_Events.push_back(m_What + ":create");
            return m_Result;
        }

    private:
        std::string m_What;
        QMCFlag m_Result;
    };
    sp = Make<QMCScriptPanel>(2);
    Add(*sp, new Maker("a", QMCRect(0, 0, 30, 5), 40, 1));
    Add(*sp, new Maker("b", QMCRect(10, 10, 12, 25), 41, 0));
    Add(*sp, new Maker("c", QMCRect(0, 0, 50, 50), 42, 1));
    EXPECT_EQ(sp->Create(), 0);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"a:create", "b:create"}));
    EXPECT_EQ(sp->GetObjectList().GetCount(), 3);
    EXPECT_NE(sp->FindObjectById(141), nullptr);
    EXPECT_EQ(sp->GetRect(), QMCRect(4, 6, 54, 56));
}

// ---- input ----------------------------------------------------------------------------

TEST_F(PanelTest, PagePointsBecomeContentPoints) {
    bp = Make<QMCPanel>(1);  // rect (8, 4, 24, 18)
    struct Case {
        QMCPoint page, scroll;
        std::int32_t offset;
        QMCPoint content;
    } cases[] = {
        {{8, 4}, {0, 0}, 0, {0, 0}},
        {{20, 10}, {0, 0}, 0, {12, 6}},
        {{20, 10}, {3, 5}, 0, {15, 11}},
        {{20, 10}, {3, 5}, 2, {15, 9}},
    };
    Probe* p = Add(*bp, new Probe("p", QMCRect(-100, -100, 100, 100), 0, 40));
    for (const Case& c : cases) {
        bp->SetScrollPosition(c.scroll);
        g_Window->topInset = c.offset;
        EXPECT_EQ(bp->ToContent(c.page), c.content);
        g_Events.clear();
        QMCPoint point = c.page;
        bp->OnDoubleClick(point);
        ASSERT_EQ(g_Events.size(), 1u);
        EXPECT_EQ(g_Events[0], "p:dbl:" + std::to_string(c.content.x) + "," + std::to_string(c.content.y));
    }
    (void)p;
    EXPECT_TRUE(bp->HitTest(QMCPoint(24, 18)));  // edges included
    EXPECT_FALSE(bp->HitTest(QMCPoint(25, 18)));
}

TEST_F(PanelTest, ScrollingToAFractionMovesTheViewAndLeavesTheObjectsWhereTheyStand) {
    bp = Make<QMCPanel>(1);  // rect (8, 4, 24, 18): 16 x 14
    Add(*bp, new Probe("wide", QMCRect(0, 0, 100, 100), 0, 40));
    Probe* fixed = Add(*bp, new Probe("fixed", QMCRect(1, 2, 5, 6), 0, 41, kStyleFixedPosition));
    bp->ScrollToFraction(500, 1000);
    EXPECT_EQ(bp->GetScrollPosition(), QMCPoint(42, 86));
    EXPECT_EQ(fixed->GetRect(), QMCRect(1, 2, 5, 6));
}

TEST_F(PanelTest, TheTopmostObjectOfAnEnabledTypeTakesThePoint) {
    bp = Make<QMCPanel>(1);
    Probe* a = Add(*bp, new Probe("a", QMCRect(0, 0, 10, 10), 0, 40));
    Probe* b = Add(*bp, new Probe("b", QMCRect(0, 0, 10, 10), 0, 41), g_Obj_Button);
    Add(*bp, new Probe("c", QMCRect(0, 0, 10, 10), -1, 42));
    // Equal Z orders: the later one is above.
    EXPECT_EQ(bp->FindObjectAt(QMCPoint(5, 5)), b);
    EXPECT_EQ(bp->GetObjectList().GetTail(), b);
    DisableObjectType(g_Obj_Button);
    EXPECT_EQ(bp->FindObjectAt(QMCPoint(5, 5)), a);
    EnableObjectType(g_Obj_Button);
    EXPECT_EQ(bp->FindObjectAt(QMCPoint(11, 5)), nullptr);
    EXPECT_EQ(bp->FindObjectByKey(241), b);
}

TEST_F(PanelTest, TheMouseDownObjectHoldsTheCaptureAndOwnCaptureObjectsGetTheirClickOutside) {
    bp = Make<QMCPanel>(1);
    Probe* plain = Add(*bp, new Probe("plain", QMCRect(0, 0, 4, 4), 0, 40));
    Probe* own = Add(*bp, new Probe("own", QMCRect(6, 0, 10, 4), 0, 41, kStyleOwnCapture));
    QMCPoint down(8 + 1, 4 + 1);
    EXPECT_EQ(bp->OnMouseDown(down), 1);
    EXPECT_EQ(bp->GetCaptureObject(), plain);
    // The page window holds the capture for the panel.
    EXPECT_EQ(g_Window->GetCapturePanel(), bp.get());
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), WindowToken());
    // Moves go to the capture object only, wherever they are.
    QMCPoint far(8 + 8, 4 + 2);
    bp->OnMouseMove(far);
    EXPECT_EQ(g_Events.back(), "plain:move:8,2");
    // Released outside: no click for it, none for the object under the point.
    g_Events.clear();
    QMCPoint empty(8 + 5, 4 + 10);
    bp->OnClick(empty);
    EXPECT_TRUE(g_Events.empty());

    bp->ClearCaptureObject();
    QMCPoint onOwn(8 + 7, 4 + 1);
    EXPECT_EQ(bp->OnMouseDown(onOwn), 1);
    EXPECT_EQ(bp->GetCaptureObject(), own);
    g_Events.clear();
    bp->OnClick(empty);
    EXPECT_EQ(g_Events, std::vector<std::string>({"own:click:5,10"}));
    // A press on nothing is not handled.
    bp->ClearCaptureObject();
    EXPECT_EQ(bp->OnMouseDown(empty), 0);
    EXPECT_EQ(bp->GetCaptureObject(), nullptr);
}

// A list (Collage) takes no press while its page has a child page that
// closes on a click there; a child page that stays open leaves it the
// press. (Any child page at all kept the press from the list.)
TEST_F(PanelTest, AListTakesNoPressWhileAChildPageThatAClickClosesIsOpen) {
    bp = Make<QMCPanel>(1);
    Probe* list = Add(*bp, new Probe("list", QMCRect(0, 0, 4, 4), 0, 40), g_Obj_Collage);
    struct Case {
        bool child;
        std::int16_t stayOpen;
        bool pressed;
    };
    const Case cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child ? "a child page" : "no child page") + ", stay-open " +
                     std::to_string(c.stayOpen));
        g_Events.clear();
        bp->ClearCaptureObject();
        g_Child->SetStayOpen(c.stayOpen);
        if (c.child) {
            ASSERT_EQ(g_Window->AddChildPage(g_Child), 1);
        }
        QMCPoint on(8 + 1, 4 + 1);
        EXPECT_EQ(bp->OnMouseDown(on), 1);
        EXPECT_EQ(g_Events, c.pressed ? std::vector<std::string>{"list:down:1,1"} : std::vector<std::string>{});
        EXPECT_EQ(bp->GetCaptureObject(), c.pressed ? list : nullptr);
        g_Window->RemoveChildPage(g_Child);
    }
    bp->ClearCaptureObject();
}

TEST_F(PanelTest, KeysGoToTheFocusThenTheCaptureThenEveryObject) {
    bp = Make<QMCPanel>(1);
    Probe* a = Add(*bp, new Probe("a", QMCRect(0, 0, 4, 4), 0, 40));
    Probe* b = Add(*bp, new Probe("b", QMCRect(5, 0, 9, 4), 1, 41));
    QMCKeyMessage key(plat::WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(bp->SetFocusObject(b), bp.get());
    bp->OnKey(key);
    EXPECT_EQ(g_Events, std::vector<std::string>({"b:key"}));
    bp->SetFocusObject(nullptr);
    bp->SetCaptureObject(a);
    g_Events.clear();
    bp->OnKey(key);
    EXPECT_EQ(g_Events, std::vector<std::string>({"a:key"}));
    bp->ClearCaptureObject();
    g_Events.clear();
    bp->OnKey(key);
    EXPECT_EQ(g_Events, std::vector<std::string>({"a:key", "b:key"}));
}

TEST_F(PanelTest, RollOverFollowsTheMouseAndTheArrowComesOverNothing) {
    bp = Make<QMCPanel>(1);
    Probe* a = Add(*bp, new Probe("a", QMCRect(0, 0, 4, 4), 0, 40));
    Probe* b = Add(*bp, new Probe("b", QMCRect(5, 0, 9, 4), 0, 41));
    QMCPoint overA(8 + 1, 4 + 1), overB(8 + 6, 4 + 1), nothing(8 + 1, 4 + 10);
    bp->OnMouseMove(overA);
    // The probes override OnRollOn and OnRollOff without the base: the
    // panel's routing still keeps their OverButton state.
    EXPECT_EQ(a->TestStateFlags(kStateOverButton), 1);
    bp->OnMouseMove(overA);
    bp->OnMouseMove(overB);
    EXPECT_EQ(a->TestStateFlags(kStateOverButton), 0);
    EXPECT_EQ(b->TestStateFlags(kStateOverButton), 1);
    cursors.clear();
    bp->OnMouseMove(nothing);
    EXPECT_EQ(g_Events, std::vector<std::string>({"a:on", "a:move:1,1", "a:move:1,1", "a:off", "b:on", "b:move:6,1"}));
    EXPECT_EQ(cursors, std::vector<std::string>({"Arrow"}));
    EXPECT_EQ(b->TestStateFlags(kStateOverButton), 1);
    bp->ResetRollOver();
    EXPECT_EQ(g_Events.back(), "b:off");
    EXPECT_EQ(b->TestStateFlags(kStateOverButton), 0);
    EXPECT_EQ(bp->GetRollOverObject(), nullptr);
}

TEST_F(PanelTest, TheBaseRollOnAndRollOffOnlyAnswerOne) {
    QMCDisplayObject plain;
    EXPECT_EQ(plain.OnRollOn(), 1);
    EXPECT_EQ(plain.GetStateFlags(), 0U);
    plain.SetStateFlags(kStateOverButton);
    EXPECT_EQ(plain.OnRollOff(), 1);
    EXPECT_EQ(plain.TestStateFlags(kStateOverButton), 1);
}

TEST_F(PanelTest, AClickRunsTheObjectsHandlersThroughTheDeferredQueue) {
    pwtest::Common common;
    common.id = 9;
    common.rect = QMCRect(2, 2, 10, 10);
    common.handlers = pwtest::Handlers({{static_cast<std::int16_t>(g_Evt_on_click.GetValue()), {5}}});
    Rec record;
    record.I32(1).I32(1).I16(KwObj::Hotspot).Append(pwtest::CommonRecord(common)).I32(0).I32(0).I16(0);
    record.I32(0).I16(0);
    QMCArchive archive(record.Get().data(), static_cast<std::uint32_t>(record.Get().size()));
    auto panel = std::make_unique<QMCPanel>();
    ASSERT_EQ(panel->ReadDefinition(archive, PageToken()), 1);
    panel->BindPage(WindowToken());
    QMCPoint at(8 + 4, 4 + 4);
    panel->OnMouseDown(at);
    panel->OnClick(at);
    EXPECT_TRUE(pwtest::Log().empty());  // queued, not run
    EXPECT_TRUE(QueuePosted());
    PumpQueue();
    EXPECT_EQ(pwtest::Log(), std::vector<std::string>({"run:5"}));
}

// ---- the script panel's click ----------------------------------------------------------

TEST_F(PanelTest, AScriptPanelClickOnNothingClosesChildPagesAndSendsNoEvent) {
    sp = Make<QMCScriptPanel>(1);
    Add(*sp, new Probe("a", QMCRect(0, 0, 4, 4), 0, 40));
    QMCPoint onA(8 + 1, 4 + 1);
    EXPECT_EQ(sp->OnClick(onA), 1);  // no mouse-down took it
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ(g_PageCalls, std::vector<std::string>({"close:0"}));
}

// A page window that counts the redraws of its frame.
class FramedWindow : public pwtest::FakePageWindow {
public:
    QMCFlag DrawFrame() override {
        ++frames;
        return 1;
    }
    int frames = 0;
};

TEST_F(PanelTest, AfterAScriptPanelClickTheActivePageRedrawsItsFrameWhileItIsOpen) {
    sp = Make<QMCScriptPanel>(1);
    FramedWindow active;
    pwtest::SetOpenPages({&active});
    QMCFramePages::SetActivePage(&active);
    QMCPoint nowhere(8 + 1, 4 + 1);
    sp->OnClick(nowhere);
    EXPECT_EQ(active.frames, 1);
    // Closed: no longer told.
    pwtest::SetOpenPages({});
    sp->OnClick(nowhere);
    EXPECT_EQ(active.frames, 1);
    QMCFramePages::SetActivePage(nullptr);
}

// A caret that logs when panels hide and restore it.
class LoggingCaret : public QMCCaretService {
public:
    void HideForPaint(QMCPageWindow* window, const QMCRect* rect) override {
        log.push_back(window == WindowToken() ? "hide" : "hide?");
        if (rect != nullptr) {
            log.push_back(std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                          std::to_string(rect->right) + "," + std::to_string(rect->bottom));
        }
    }
    void RestoreAfterPaint(QMCPageWindow* window) override {
        log.push_back(window == WindowToken() ? "restore" : "restore?");
    }
    QMCFlag Focus(plat::HWND, QMCFlag) override { return 0; }
    void Forget(plat::HWND) override {}
    std::vector<std::string> log;
};

TEST_F(PanelTest, APanelHidesItsWindowsCaretWhileItDraws) {
    LoggingCaret caret;
    QMCServiceScope<QMCCaretService> scope(caret);
    bp = Make<QMCPanel>(1);
    bp->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(caret.log, std::vector<std::string>({"hide", "restore"}));
    caret.log.clear();
    const QMCRect outside(100, 100, 110, 110);  // nothing to draw
    bp->Draw(nullptr, &outside, 1);
    EXPECT_EQ(caret.log, std::vector<std::string>({"hide", "108,104,118,114", "restore"}));
    // The rectangle goes to the caret in the window's client coordinates:
    // the panel's place, less its scroll, below the page's top inset.
    caret.log.clear();
    bp->SetScrollPosition(QMCPoint(2, 3));
    g_Window->topInset = 5;
    const QMCRect part(2, 3, 6, 7);
    bp->Draw(nullptr, &part, 1);
    ASSERT_GE(caret.log.size(), 2u);
    EXPECT_EQ(caret.log[1], "8,9,12,13");
}

TEST_F(PanelTest, AScriptPanelClickGoesToItsMouseDownObjectUnlessAChildPageClosed) {
    sp = Make<QMCScriptPanel>(1);
    Add(*sp, new Probe("a", QMCRect(0, 0, 4, 4), 0, 40));
    QMCPoint onA(8 + 1, 4 + 1);
    sp->OnMouseDown(onA);
    QMCPoint up = onA;
    sp->OnClick(up);
    EXPECT_EQ(g_Events, std::vector<std::string>({"a:down:1,1", "a:click:1,1"}));
    EXPECT_EQ(sp->GetCaptureObject(), nullptr);
    // With a child page open, the click closes it and goes no further.
    pwtest::SetOpenPages({WindowToken(), ChildToken()});
    g_Events.clear();
    sp->OnMouseDown(onA);
    up = onA;
    sp->OnClick(up);
    EXPECT_EQ(g_Events, std::vector<std::string>({"a:down:1,1"}));
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    // Released outside, without OwnCapture: no click.
    g_Events.clear();
    sp->OnMouseDown(onA);
    QMCPoint outside(8 + 10, 4 + 10);
    sp->OnClick(outside);
    EXPECT_EQ(g_Events, std::vector<std::string>({"a:down:1,1"}));
}

// ---- slate composition --------------------------------------------------------------------

// The expected screen: background 20, the panel's area in its colour,
// then each rectangle (screen coordinates, right and bottom excluded) in
// the order given.
Bytes Golden(const std::vector<std::pair<QMCRect, int>>& layers) {
    Bytes b(static_cast<std::size_t>(kScreenW) * 48, 20);
    for (const auto& [r, colour] : layers)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) b[static_cast<std::size_t>(y) * kScreenW + x] = static_cast<std::uint8_t>(colour);
    return b;
}

TEST_F(PanelTest, TheSlateComposesBackgroundObjectsInAscendingZOrderAndOverlay) {
    auto panel = Make<OverlayPanel>(1);  // (8, 4, 24, 18), colour 30
    Add(*panel, new Probe("a", QMCRect(2, 2, 10, 8), 5, 40));
    Add(*panel, new Probe("b", QMCRect(6, 4, 14, 12), 1, 50));
    Add(*panel, new Probe("c", QMCRect(12, 10, 30, 30), 3, 70));  // runs past the panel
    Add(*panel, new Probe("d", QMCRect(40, 40, 50, 50), -2, 80));  // outside: not asked
    EXPECT_EQ(panel->Draw(nullptr, nullptr, 1), 1);
    const Bytes golden = Golden({{QMCRect(8, 4, 24, 18), 30},
                                 {QMCRect(14, 8, 22, 16), 50},
                                 {QMCRect(20, 14, 24, 18), 70},
                                 {QMCRect(10, 6, 18, 12), 40},
                                 {QMCRect(8, 4, 11, 7), 60}});
    EXPECT_EQ(Screen(), golden);

    // A part only: the rest of the screen stays as it was.
    ClearScreen(20);
    const QMCRect part(4, 6, 12, 12);
    panel->Draw(nullptr, &part, 1);
    EXPECT_EQ(Screen(), Golden({{QMCRect(12, 10, 20, 16), 30},
                                {QMCRect(14, 10, 20, 16), 50},
                                {QMCRect(12, 10, 18, 12), 40}}));
    // A rectangle that misses the panel draws nothing.
    ClearScreen(20);
    const QMCRect miss(100, 100, 120, 120);
    EXPECT_EQ(panel->Draw(nullptr, &miss, 1), 1);
    EXPECT_EQ(Screen(), Golden({}));
    // Scrolled by (2, 1): the content moves up and left under the panel.
    ClearScreen(20);
    panel->SetScrollPosition(QMCPoint(2, 1));
    panel->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 30},
                                {QMCRect(12, 7, 20, 15), 50},
                                {QMCRect(18, 13, 24, 18), 70},
                                {QMCRect(8, 5, 16, 11), 40},
                                {QMCRect(8, 4, 9, 6), 60}}));  // the slate holds only the panel
}

TEST_F(PanelTest, OnlyTheFirstSlateDrawPlaysTheTransition) {
    sp = Make<QMCScriptPanel>(1);
    sp->SetTransition(kEffectZoom);
    Frames frames;
    SetEffectFrameObserver(CountFrame, &frames);
    sp->Draw(nullptr, nullptr, 0);  // straight to the screen: the effect waits
    EXPECT_EQ(frames.count, 0);
    EXPECT_TRUE(sp->IsTransitionArmed());
    sp->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(frames.count, 12);  // 11 zoom frames and the final copy
    EXPECT_FALSE(sp->IsTransitionArmed());
    EXPECT_EQ(sp->GetTransition(), kEffectZoom);
    sp->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(frames.count, 13);
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 30}}));
}

TEST_F(PanelTest, ASlideRequestedWithoutAPreviousPanelPlaysAsNone) {
    sp = Make<QMCScriptPanel>(1);
    sp->SetTransition(kEffectSlideLeft);
    Frames frames;
    SetEffectFrameObserver(CountFrame, &frames);
    sp->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(frames.count, 1);
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 30}}));
}

TEST_F(PanelTest, ASlideDrawsThePreviousPanelIntoTheDoubledSlate) {
    auto previous = Make<QMCScriptPanel>(1);
    Add(*previous, new Probe("old", QMCRect(0, 0, 16, 14), 0, 90));
    sp = Make<QMCScriptPanel>(1);
    sp->SetPreviousPanel(previous.get());
    sp->SetTransition(kEffectSlideDown);
    // 13 frames, fewer than the panel's 14 rows, so the slide moves row by
    // row (more frames than rows would show the new picture at once).
    SetTransitionPace(260000);
    struct Capture {
        std::vector<Bytes> frames;
        pwtest::StageTest* test;
    };
    static std::vector<std::uint8_t> firstPixel;
    firstPixel.clear();
    SetEffectFrameObserver([](QMCCanvas* c, void*) {
        auto* o = static_cast<QMCOffscreenCanvas*>(c);
        plat::BITMAPINFOHEADER h{};
        plat::BYTE* bits = GetDibBits(o->GetBitmap(), &h);
        const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        const int row = h.biHeight < 0 ? 4 : height - 1 - 4;
        firstPixel.push_back(bits[row * ((h.biWidth + 3) & ~3) + 8]);
    }, nullptr);
    sp->Draw(nullptr, nullptr, 1);
    SetTransitionPace(256);
    ASSERT_GE(firstPixel.size(), 3u);
    EXPECT_EQ(firstPixel.front(), 90);  // the previous picture first
    EXPECT_EQ(firstPixel.back(), 30);   // the new one last
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 30}}));
}

// ---- properties -----------------------------------------------------------------------------

TEST_F(PanelTest, Properties) {
    sp = Make<QMCScriptPanel>(1);
    std::int32_t value = 0;
    EXPECT_EQ(sp->GetNumberProperty(kPanelPropLeft, value), 0);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(sp->GetNumberProperty(kPanelPropWidth, value), 0);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(sp->SetNumberProperty(kPanelPropLeft, -1), 3);
    EXPECT_EQ(sp->SetNumberProperty(kPanelPropWidth, 700), 3);
    EXPECT_EQ(sp->GetRect(), QMCRect(8, 4, 24, 18));
    EXPECT_EQ(sp->SetNumberProperty(kPanelPropLeft, 8), 0);  // unchanged
    EXPECT_EQ(sp->SetNumberProperty(kPanelPropTop, 10), 0);
    EXPECT_EQ(sp->GetRect(), QMCRect(8, 10, 24, 24));
    QMCFlag flag = 1;
    EXPECT_EQ(sp->SetLogicalProperty(kPanelPropPageCloseIfClicked, 2), 0);
    EXPECT_EQ(sp->GetLogicalProperty(kPanelPropPageCloseIfClicked, flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(sp->SetLogicalProperty(kPanelPropPageCloseIfClicked, 1), 0);
    EXPECT_TRUE(sp->GetPageCloseIfClicked());
    QMCString name;
    EXPECT_EQ(sp->GetStringProperty(kPanelPropName, name), 0);
    EXPECT_STREQ(name.GetText(), "m_Name");
    EXPECT_EQ(sp->SetStringProperty(kPanelPropName, QMCString("x")), 5);
    std::int32_t nameId = 0;
    EXPECT_EQ(sp->GetPropertyInfo(kPanelPropPageCloseIfClicked, nameId), 2);
    EXPECT_EQ(nameId, 1321);
    EXPECT_EQ(sp->GetKind(), kPanelKind);
}

// ---- the transparent panel ---------------------------------------------------------------

std::vector<std::string> g_BelowCalls;

// The page window below the transparent panel's: it logs its button-ups and
// paints itself in index 90 over the port rectangle.
class PageBelow : public pwtest::FakePageWindow {
public:
    QMCFlag OnLButtonUp(QMCPoint p) override {
        g_BelowCalls.push_back("below:up:" + std::to_string(p.x) + "," + std::to_string(p.y));
        return 1;
    }
    QMCFlag Paint(QMCCanvas* c, QMCFlag) override {
        const QMCRect port = c->GetRect();
        g_BelowCalls.push_back("paint:" + std::to_string(port.left) + "," + std::to_string(port.top));
        const plat::RECT r = c->ToDevice(port).ToRECT();
        plat::HBRUSH brush = plat::CreateSolidBrush(Index(90).GetPaletteRGB());
        plat::FillRect(c->GetDC(), &r, brush);
        plat::DeleteObject(brush);
        return 1;
    }
};

// A media player that plays until it is stopped.
class PlayingPlayer : public pwtest::StubMediaPlayer {
public:
    PlayingPlayer() : StubMediaPlayer("playing", 1, 1) {}
    QMCFlag Stop() override {
        ++stops;
        return StubMediaPlayer::Stop();
    }
    int stops = 0;
};

class TransparentPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        g_BelowCalls.clear();
        below.rect = QMCRect(0, 0, 100, 100);
        g_Window->rect = QMCRect(10, 20, 50, 60);
        pwtest::SetOpenPages({&below, WindowToken()});
    }

    // A panel of the class over panel definition 1 whose only object is a
    // 4 x 4 picture, "glass", with its left half the transparent colour;
    // created and opened. The record ends with what the class reads after
    // the panel's own.
    template <class P>
    std::unique_ptr<P> OpenGlass(const Rec& tail, std::int16_t objectType = KwObj::Bitmap) {
        SetStrings({"glass"});
        std::vector<std::uint8_t> pixels(16, 40);
        for (int y = 0; y < 4; ++y) pixels[y * 4] = pixels[y * 4 + 1] = 255;
        WritePicture("glass", 4, 4, pixels);
        pwtest::Common common;
        common.rect = QMCRect(0, 0, 4, 4);
        Rec record;
        record.I32(1).I32(1).I16(objectType).Append(pwtest::CommonRecord(common)).I32(1).I32(0).I16(0);
        record.Append(tail);
        QMCArchive archive(record.Get().data(), static_cast<std::uint32_t>(record.Get().size()));
        auto panel = std::make_unique<P>();
        EXPECT_EQ(panel->ReadDefinition(archive, PageToken()), 1);
        panel->BindPage(WindowToken());
        EXPECT_EQ(panel->Create(), 1);
        EXPECT_EQ(panel->OnOpen(), 1);
        return panel;
    }

    PageBelow below;
};

TEST_F(TransparentPanelTest, ItsBackgroundIsWhatLiesBeneath) {
    auto panel = Make<QMCTransparentPanel>(1);  // (8, 4, 24, 18) in a window at (10, 20)
    panel->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 90}}));
    // The page below painted the panel's place in its own coordinates.
    EXPECT_EQ(g_BelowCalls, std::vector<std::string>({"paint:18,24"}));
    // Straight to the screen there is nothing beneath to paint.
    ClearScreen(20);
    g_BelowCalls.clear();
    panel->Draw(nullptr, nullptr, 0);
    EXPECT_TRUE(g_BelowCalls.empty());
    // Opening redraws the panel even with no object in it.
    ASSERT_TRUE(panel->GetObjectList().IsEmpty());
    ClearScreen(20);
    g_BelowCalls.clear();
    EXPECT_EQ(panel->OnOpen(), 1);
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 90}}));
    EXPECT_EQ(g_BelowCalls, std::vector<std::string>({"paint:18,24"}));
    // Opaque again: the definition's colour.
    panel->SetTransparent(0);
    panel->Draw(nullptr, nullptr, 1);
    EXPECT_EQ(Screen(), Golden({{QMCRect(8, 4, 24, 18), 30}}));
}

TEST_F(TransparentPanelTest, ClicksOnTransparentPixelsGoToThePageBelow) {
    auto panel = OpenGlass<QMCTransparentPanel>(Rec());
    EXPECT_TRUE(panel->GetObjectList().GetHead()->IsTransparent());
    EXPECT_EQ(g_BelowCalls, std::vector<std::string>({"paint:18,24"}));  // opening redraws
    g_BelowCalls.clear();

    QMCPoint clear(8 + 0, 4 + 1);
    panel->OnClick(clear);
    // (8, 5) in the window at (10, 20) is (18, 25) in the page below.
    EXPECT_EQ(g_BelowCalls, std::vector<std::string>({"below:up:18,25"}));
    EXPECT_TRUE(g_PageCalls.empty());
    EXPECT_EQ(g_Window->GetCapturePanel(), nullptr);

    g_BelowCalls.clear();
    QMCPoint solid(8 + 3, 4 + 1);
    panel->OnClick(solid);
    EXPECT_TRUE(g_BelowCalls.empty());
    EXPECT_EQ(g_PageCalls, std::vector<std::string>({"close:0"}));  // the script panel's click

    // Beside the picture the page below shows too.
    g_BelowCalls.clear();
    QMCPoint beside(8 + 10, 4 + 10);
    panel->OnClick(beside);
    EXPECT_EQ(g_BelowCalls, std::vector<std::string>({"below:up:28,34"}));

    // With no page window below, a click on glass goes nowhere.
    pwtest::SetOpenPages({WindowToken()});
    QMCPoint again(8 + 0, 4 + 1);
    EXPECT_EQ(panel->PassClickBelow(again), 0);
    EXPECT_EQ(panel->FindPageBelow(again), nullptr);
    panel->Destroy();
}

// A picture object of a kind of its own that derives from Bitmap, as a
// title's picture objects do.
class KindOfPicture : public QMCBitmap {};

// A click on a clear pixel of the first object goes to the page below when
// that object is a Bitmap or of a kind that derives from it. The Display
// panel stops what plays before the page below takes the click; a
// transparent panel's glass leaves it playing: narration under a
// see-through pop-up goes on.
TEST_F(TransparentPanelTest, AClickThroughTheGlassReachesThePageBelowAndOnlyTheDisplayStopsWhatPlays) {
    pwtest::FakeTitleState state;
    const QMCServiceScope<QMCTitleStateService> stateScope(state);
    ASSERT_EQ(RegisterDisplayObjectClass(KwObj::MiniPhoto, []() -> QMCDisplayObject* { return new KindOfPicture(); }),
              1);
    struct Case {
        const char* name;
        bool display;
        std::int16_t objectType;
        int stops;
    };
    const std::vector<Case> cases = {
        {"transparent panel, Bitmap", false, KwObj::Bitmap, 0},
        {"transparent panel, a kind of Bitmap", false, KwObj::MiniPhoto, 0},
        {"display panel, Bitmap", true, KwObj::Bitmap, 1},
        {"display panel, a kind of Bitmap", true, KwObj::MiniPhoto, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pwtest::SetOpenPages({&below, WindowToken()});  // each case over the same two pages
        std::unique_ptr<QMCScriptPanel> panel;
        if (c.display) panel = OpenGlass<QMCDisplay>(Rec().I32(0), c.objectType);
        else panel = OpenGlass<QMCTransparentPanel>(Rec(), c.objectType);
        ASSERT_NE(panel->GetObjectList().GetHead(), nullptr);
        EXPECT_NE(dynamic_cast<KindOfPicture*>(panel->GetObjectList().GetHead()) != nullptr,
                  c.objectType == KwObj::Bitmap);
        auto* player = new PlayingPlayer();
        GetMediaPlayerList().AddTail(player);
        g_BelowCalls.clear();
        QMCPoint glass(8 + 0, 4 + 1);
        EXPECT_EQ(panel->OnClick(glass), 1);
        EXPECT_EQ(g_BelowCalls, std::vector<std::string>({"below:up:18,25"}));
        EXPECT_EQ(player->stops, c.stops);
        EXPECT_EQ(player->playing, c.stops == 0 ? 1 : 0);
        GetMediaPlayerList().Remove(player);  // the list deletes it
        panel->Destroy();
    }
}

}  // namespace
