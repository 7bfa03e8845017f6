// The root object and the receiver's defaults.
#include <gtest/gtest.h>

#include "core/QMCObject.h"

namespace {

// Counts its own destruction through a caller-owned int, so a test can see that deleting through a
// QMCObject pointer reached this derived destructor.
struct Counted : QMCObject {
    explicit Counted(int* deaths) : m_Deaths(deaths) {}
    ~Counted() override { ++*m_Deaths; }
    int* m_Deaths;
};

struct Plain : QMCReceiver {};

TEST(Object, DeletedThroughTheRoot) {
    int deaths = 0;
    QMCObject* o = new Counted(&deaths);
    delete o;
    EXPECT_EQ(deaths, 1);
}

// Calls every hook of a receiver that overrides nothing: the watch notifications and HandleMessage
// need only return, OnReceiverCall and OnIdle must give 0 for any argument, and both send hooks 1.
TEST(Object, ReceiverThatOverridesNothing) {
    Plain r;
    QMCReceiver& base = r;
    base.OnWatchStart(nullptr, 5);
    base.OnWatchEnd(nullptr, 5);
    base.HandleMessage(QMCWindowMessage{275, 3, 0});
    EXPECT_EQ(base.OnReceiverCall(7), 0);
    EXPECT_EQ(base.OnIdle(0), 0);   // wants no further idle time
    EXPECT_EQ(base.OnIdle(99), 0);
    EXPECT_EQ(base.OnSendMessage(42), 1);  // accepts every script message
    EXPECT_EQ(base.OnSendMessageInt(-1), 1);
}

TEST(Object, OverridesAreReachedThroughTheBase) {
    // Idler wants more idle time for counts below 3, so 2 gives 1 and 3 gives 0, and both results
    // come back through the base reference.
    struct Idler : QMCReceiver {
        QMCFlag OnIdle(std::int32_t count) override { return count < 3 ? 1 : 0; }
        void HandleMessage(const QMCWindowMessage& m) override { last = m.wParam; }
        int last = -1;
    } idler;
    QMCReceiver& base = idler;
    EXPECT_EQ(base.OnIdle(2), 1);
    EXPECT_EQ(base.OnIdle(3), 0);
    base.HandleMessage(QMCWindowMessage{275, 9, 0});
    EXPECT_EQ(idler.last, 9);
}

}  // namespace
