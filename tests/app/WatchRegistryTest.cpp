// The watch registries: filters, callbacks, removal by receiver and by
// watch, ids outside the registries, and watches removed during a walk.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCWatch.h"

namespace {

std::vector<std::string> g_Calls;

class Recorder : public QMCReceiver {
public:
    explicit Recorder(std::string name) : m_Name(std::move(name)) {}
    void OnWatchStart(QMCWatch* w, std::intptr_t v) override {
        g_Calls.push_back(m_Name + ":start:" + std::to_string(v));
        if (onCall) onCall(w);
    }
    void OnWatchEnd(QMCWatch*, std::intptr_t v) override { g_Calls.push_back(m_Name + ":end:" + std::to_string(v)); }
    std::function<void(QMCWatch*)> onCall;

private:
    std::string m_Name;
};

class WatchRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Calls.clear();
        AllocateWatchRegistries(11, 41);
    }
    void TearDown() override { FreeWatchRegistries(); }
};

TEST_F(WatchRegistryTest, FiltersDecideWhoHears) {
    Recorder any("any"), two("two"), sender100("s100");
    any.AddEventStartWatch(3, 0, 0);
    two.AddEventStartWatch(3, 2, 0);
    sender100.AddEventStartWatch(3, 0, 100);
    static std::vector<std::intptr_t> s_CallbackSenders;
    s_CallbackSenders.clear();
    // A callback hears other senders too: the value filter is for receivers.
    AddEventStartCallback([](QMCWatch*, std::intptr_t s) { s_CallbackSenders.push_back(s); }, 3, 0, 100);

    QMCReceiver::NotifyEventStartWatches(3, 1, 55);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"any:start:55"}));
    g_Calls.clear();
    QMCReceiver::NotifyEventStartWatches(3, 2, 100);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"any:start:100", "two:start:100", "s100:start:100"}));
    EXPECT_EQ(s_CallbackSenders, (std::vector<std::intptr_t>{55, 100}));
    // The end list is separate.
    g_Calls.clear();
    QMCReceiver::NotifyEventEndWatches(3, 0, 1);
    EXPECT_TRUE(g_Calls.empty());
    RemoveAllEventStartWatches(3);
    EXPECT_EQ(CountEventStartWatches(3), 0);
}

TEST_F(WatchRegistryTest, RemovingByReceiverAndByWatch) {
    Recorder a("a"), b("b");
    a.AddActionEndWatch(5, 0, 0);
    a.AddEventEndWatch(5, 0, 0);
    QMCWatch* bw = b.AddActionEndWatch(5, 0, 0);
    QMCWatch* be = b.AddEventEndWatch(5, 0, 0);
    RemoveReceiverWatches(&a);
    EXPECT_EQ(CountActionEndWatches(5), 1);
    EXPECT_EQ(CountEventEndWatches(5), 1);
    // Removing an action watch leaves the event lists of the same number.
    EXPECT_EQ(RemoveWatch(bw), 1);
    EXPECT_EQ(CountActionEndWatches(5), 0);
    EXPECT_EQ(CountEventEndWatches(5), 1);
    EXPECT_EQ(RemoveWatch(bw), 0);  // no longer registered: refused safely
    EXPECT_EQ(RemoveWatch(be), 1);
}

TEST_F(WatchRegistryTest, IdsOutsideTheRegistriesAreRefused) {
    Recorder a("a");
    EXPECT_EQ(a.AddEventStartWatch(11, 0, 0), nullptr);
    EXPECT_EQ(a.AddEventStartWatch(-1, 0, 0), nullptr);
    EXPECT_EQ(a.AddActionEndWatch(41, 0, 0), nullptr);
    EXPECT_NE(a.AddActionEndWatch(40, 0, 0), nullptr);
    QMCReceiver::NotifyEventStartWatches(500, 0, 0);  // nothing to walk
    QMCReceiver::NotifyActionEndWatches(-3, 0, 0);
    RemoveAllEventStartWatches(999);
    EXPECT_EQ(CountEventStartWatches(999), 0);
    RemoveReceiverWatches(&a);
}

TEST_F(WatchRegistryTest, WatchersMayRemoveThemselvesAndOthersDuringACall) {
    Recorder first("first"), second("second"), third("third");
    QMCWatch* w1 = first.AddEventStartWatch(2, 0, 0);
    QMCWatch* w2 = second.AddEventStartWatch(2, 0, 0);
    third.AddEventStartWatch(2, 0, 0);
    // The first removes itself and the second; the walk goes on to the third.
    first.onCall = [&](QMCWatch* self) {
        EXPECT_EQ(self, w1);
        RemoveWatch(self);
        RemoveWatch(w2);
    };
    QMCReceiver::NotifyEventStartWatches(2, 0, 9);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first:start:9", "third:start:9"}));
    EXPECT_EQ(CountEventStartWatches(2), 1);
    g_Calls.clear();
    QMCReceiver::NotifyEventStartWatches(2, 0, 9);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"third:start:9"}));
    RemoveReceiverWatches(&third);
}

TEST_F(WatchRegistryTest, AWatchAddedDuringAWalkIsOfferedThatNotification) {
    Recorder first("first"), second("second"), late("late"), later("later");
    first.AddEventStartWatch(4, 0, 0);
    second.AddEventStartWatch(4, 0, 0);
    // The first adds a watch and then removes itself; the second adds one
    // more. Both new watches come after the second in the list.
    first.onCall = [&](QMCWatch* self) {
        first.onCall = nullptr;
        late.AddEventStartWatch(4, 0, 0);
        RemoveWatch(self);
    };
    second.onCall = [&](QMCWatch*) {
        second.onCall = nullptr;
        later.AddEventStartWatch(4, 0, 0);
    };
    QMCReceiver::NotifyEventStartWatches(4, 0, 7);
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"first:start:7", "second:start:7", "late:start:7", "later:start:7"}));
    EXPECT_EQ(CountEventStartWatches(4), 3);
    for (Recorder* r : {&second, &late, &later}) RemoveReceiverWatches(r);
}

// A callback that files another watch like itself at every call: each walk
// offers the notification to the watches there at its start and to those
// they added, not to the watches the newcomers add, so it ends. (The guard
// only keeps a walk that would not end from running out of memory.)
int g_Spawns = 0;
void Spawn(QMCWatch*, std::intptr_t) {
    if (++g_Spawns < 1000) AddEventEndCallback(Spawn, 6, 0, 0);
}

TEST_F(WatchRegistryTest, AWatchThatAddsOneLikeItselfAtEveryCallEndsTheWalk) {
    g_Spawns = 0;
    ASSERT_NE(AddEventEndCallback(Spawn, 6, 0, 0), nullptr);
    // Offered: the first watch and the one it added; the third waits.
    QMCReceiver::NotifyEventEndWatches(6, 0, 1);
    EXPECT_EQ(g_Spawns, 2);
    EXPECT_EQ(CountEventEndWatches(6), 3);
    // Next time the three there and the three they add.
    g_Spawns = 0;
    QMCReceiver::NotifyEventEndWatches(6, 0, 1);
    EXPECT_EQ(g_Spawns, 6);
    EXPECT_EQ(CountEventEndWatches(6), 9);
    RemoveAllEventEndWatches(6);
}

}  // namespace

// A receiver that ends takes its watches with it: nothing calls it later,
// also while a walk of the list it was in is under way.
TEST_F(WatchRegistryTest, AReceiverThatEndsLeavesNoWatchBehind) {
    auto gone = std::make_unique<Recorder>("gone");
    Recorder stays("stays");
    gone->AddEventStartWatch(3, 0, 0);
    gone->AddActionEndWatch(7, 0, 0);
    stays.AddEventStartWatch(3, 0, 0);
    gone.reset();
    EXPECT_EQ(CountEventStartWatches(3), 1);
    EXPECT_EQ(CountActionEndWatches(7), 0);
    QMCReceiver::NotifyEventStartWatches(3, 0, 1);
    QMCReceiver::NotifyActionEndWatches(7, 0, 1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"stays:start:1"}));

    // Ended by the watcher before it in the same walk.
    g_Calls.clear();
    auto later = std::make_unique<Recorder>("later");
    Recorder first("first");
    first.AddEventStartWatch(4, 0, 0);
    later->AddEventStartWatch(4, 0, 0);
    first.onCall = [&](QMCWatch*) { later.reset(); };
    QMCReceiver::NotifyEventStartWatches(4, 0, 2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first:start:2"}));
    EXPECT_EQ(CountEventStartWatches(4), 1);
}
