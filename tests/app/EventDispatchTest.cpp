// The event road: watches before and after, then the object's own
// handlers, the current page window's, its page object's, its template's
// and the global handlers, each list in order; the helpers every event
// target shares.
#include <gtest/gtest.h>

#include <map>

#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCWatch.h"
#include "tests/app/FakeAction.h"
#include "tests/support/FakeServices.h"

using pwtest::FakeAction;
using pwtest::Log;

namespace {

// A page object that answers its template id, and a page window showing it.
class TestPage : public QMCEventTarget {
public:
    QMCFlag GetTemplateId(std::int32_t& id) override {
        id = templateId;
        return 1;
    }
    std::int32_t templateId = 0;
};

class TestPageWindow : public QMCEventTarget {
public:
    QMCEventTarget* GetPageTarget() override { return page; }
    std::int32_t GetKind() override { return kPageWindowKind; }
    TestPage* page = nullptr;
};

class TestTarget : public QMCEventTarget {
public:
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameId) override {
        nameId = 0;
        return id == 5 ? 1 : (id == 6 ? 3 : 0);
    }
};

struct World {
    TestPageWindow* current = nullptr;
    bool open = true;
    std::map<std::int32_t, QMCEventHandlerList*> templates;
    QMCEventHandlerList* global = nullptr;
};
World* g_World = nullptr;

// The world's template and global handlers.
class WorldScripts : public pwtest::FakeEventScripts {
public:
    QMCObList* TemplateHandlers(std::int32_t id) override {
        auto it = g_World->templates.find(id);
        return it == g_World->templates.end() ? nullptr : it->second;
    }
    QMCObList* GlobalHandlers() override { return g_World->global; }
};

// The world's current page window while it is open.
class WorldPages : public pwtest::FakePageWindows {
public:
    QMCEventTarget* CurrentOpenPage() override { return g_World->open ? g_World->current : nullptr; }
};

// A watcher that logs its calls.
class LoggingReceiver : public QMCReceiver {
public:
    explicit LoggingReceiver(Log& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    void OnWatchStart(QMCWatch*, std::intptr_t) override { m_Log.entries.push_back(m_Name + ":start"); }
    void OnWatchEnd(QMCWatch*, std::intptr_t) override { m_Log.entries.push_back(m_Name + ":end"); }

private:
    Log& m_Log;
    std::string m_Name;
};

class EventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllocateWatchRegistries(11, 41);
        g_World = &world;
    }
    void TearDown() override {
        FreeWatchRegistries();
        g_World = nullptr;
    }
    // Adds a handler for the event with actions of the given names.
    FakeAction* AddHandler(QMCEventHandlerList& list, std::int16_t eventId, std::vector<std::string> names,
                           std::int32_t type = 1) {
        auto* handler = new QMCEventHandler();
        handler->SetEventId(eventId);
        auto* actions = new QMCObList();
        FakeAction* last = nullptr;
        for (auto& n : names) {
            last = new FakeAction(log, n, type);
            actions->AddTail(last);
        }
        handler->SetActions(actions);
        list.AddTail(handler);
        return last;
    }

    Log log;
    World world;
    WorldScripts scripts;
    WorldPages pages;
    QMCServiceScope<QMCEventScriptService> scriptsScope{scripts};
    QMCServiceScope<QMCPageWindowService> pagesScope{pages};
    // The main frame whose busy state a failed trigger ends: each end
    // refreshes the cursor through the page windows.
    QMCMainFrame frame;
    pwtest::MainFrameScope frameScope{frame};
    int BusyClears() const { return pages.cursorRefreshes; }
};

constexpr std::int16_t kClick = 7;
constexpr std::int16_t kOpen = 3;

TEST_F(EventDispatchTest, RoadRunsEveryListInOrderBetweenTheWatches) {
    TestPage page;
    page.templateId = 42;
    TestPageWindow window;
    window.page = &page;
    world.current = &window;
    QMCEventHandlerList templ, global;
    world.templates[42] = &templ;
    world.global = &global;
    TestTarget sender;

    AddHandler(sender.GetHandlers(), kClick, {"own1", "own2"});
    AddHandler(sender.GetHandlers(), kOpen, {"own-open"});
    AddHandler(sender.GetHandlers(), kClick, {"own3"});  // a second handler for the same event
    AddHandler(window.GetHandlers(), kClick, {"window"});
    AddHandler(page.GetHandlers(), kClick, {"page"});
    AddHandler(templ, kClick, {"template"});
    AddHandler(global, kClick, {"global"});
    auto* emptyHandler = new QMCEventHandler();  // no action list: skipped
    emptyHandler->SetEventId(kClick);
    sender.GetHandlers().AddTail(emptyHandler);

    LoggingReceiver watcher(log, "watch");
    ASSERT_NE(watcher.AddEventStartWatch(kClick, 0, 0), nullptr);
    ASSERT_NE(watcher.AddEventEndWatch(kClick, 0, 0), nullptr);

    sender.FireEvent(kClick, 0);
    EXPECT_EQ(log.Joined(),
              "watch:start trigger:own1 trigger:own2 trigger:own3 trigger:window trigger:page trigger:template "
              "trigger:global watch:end");
    EXPECT_EQ(BusyClears(), 0);
    RemoveReceiverWatches(&watcher);
}

TEST_F(EventDispatchTest, ClosedOrMissingPageWindowIsSkipped) {
    TestPage page;
    TestPageWindow window;
    window.page = &page;
    QMCEventHandlerList global;
    world.global = &global;
    TestTarget sender;
    AddHandler(sender.GetHandlers(), kClick, {"own"});
    AddHandler(window.GetHandlers(), kClick, {"window"});
    AddHandler(page.GetHandlers(), kClick, {"page"});
    AddHandler(global, kClick, {"global"});

    sender.FireEvent(kClick, 0);  // no current page
    EXPECT_EQ(log.Joined(), "trigger:own trigger:global");
    log.entries.clear();

    world.current = &window;
    world.open = false;  // closed during the event
    sender.FireEvent(kClick, 0);
    EXPECT_EQ(log.Joined(), "trigger:own trigger:global");
    log.entries.clear();

    // A template without a definition gives no list; the page's own still run.
    world.open = true;
    page.templateId = 99;
    // The sender is the page window itself: its own handlers first, then
    // again as the current page window.
    window.FireEvent(kClick, 0);
    EXPECT_EQ(log.Joined(), "trigger:window trigger:window trigger:page trigger:global");
}

TEST_F(EventDispatchTest, SuppressedTypesAreSkippedAndAFailedTriggerEndsTheBusyStateOnce) {
    TestTarget sender;
    AddHandler(sender.GetHandlers(), kClick, {"quiet"}, 9);
    FakeAction* bad1 = AddHandler(sender.GetHandlers(), kClick, {"bad1"});
    FakeAction* bad2 = AddHandler(sender.GetHandlers(), kClick, {"bad2"});
    bad1->triggerAnswer = 0;
    bad2->triggerAnswer = 0;
    scripts.suppressed = {9};
    sender.FireEvent(kClick, 0);
    EXPECT_EQ(log.Joined(), "trigger:bad1 trigger:bad2");
    EXPECT_EQ(BusyClears(), 1);
}

TEST_F(EventDispatchTest, ValueReachesOnlyTheWatches) {
    TestTarget sender;
    AddHandler(sender.GetHandlers(), kClick, {"own"});
    LoggingReceiver two(log, "two");
    LoggingReceiver any(log, "any");
    two.AddEventStartWatch(kClick, 2, 0);
    any.AddEventStartWatch(kClick, 0, 0);
    sender.FireEvent(kClick, 1);
    EXPECT_EQ(log.Joined(), "any:start trigger:own");
    log.entries.clear();
    sender.FireEvent(kClick, 2);
    EXPECT_EQ(log.Joined(), "two:start any:start trigger:own");
    RemoveReceiverWatches(&two);
    RemoveReceiverWatches(&any);
}

TEST_F(EventDispatchTest, IsEventIdleAndPropertyTypes) {
    TestTarget target;
    EXPECT_EQ(target.IsEventIdle(kClick), 1);  // no handlers
    FakeAction* a = AddHandler(target.GetHandlers(), kClick, {"a"});
    EXPECT_EQ(target.IsEventIdle(kClick), 1);
    a->media = true;
    a->Run();
    EXPECT_EQ(target.IsEventIdle(kClick), 0);
    EXPECT_EQ(target.IsEventIdle(kOpen), 1);

    EXPECT_EQ(target.CheckPropertyType(5, 1), 0);
    EXPECT_EQ(target.CheckPropertyType(5, 3), 7);
    EXPECT_EQ(target.CheckPropertyType(6, 1), 7);
    EXPECT_EQ(target.CheckPropertyType(8, 1), 1);
    EXPECT_EQ(target.CheckPropertyType(32, 1), 0);  // always accepted
}

TEST(EventTargetTokens, NextTokenSkipsSeparators) {
    const char* text = "  one,two\r\n three ,";
    std::int32_t pos = 0;
    QMCString token;
    std::vector<std::string> tokens;
    while (QMCEventTarget::NextToken(text, pos, token) != 0) tokens.emplace_back(token.GetData());
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(QMCEventTarget::NextToken(nullptr, pos, token), 0);
    EXPECT_EQ(QMCEventTarget::SkipSeparators(" ,x", 0), 2);
    EXPECT_EQ(QMCEventTarget::SkipSeparators(" , ", 0), 3);
}

}  // namespace
