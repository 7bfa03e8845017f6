// The media monitor: binding to an action's player, forwarding the player's
// messages and finishing the action once the media has ended.
#include <gtest/gtest.h>

#include <string>

#include "app/QMCMediaMonitor.h"
#include "core/QMCString.h"
#include "tests/app/FakeAction.h"

namespace pwtest {
namespace {

// A player whose answers the test sets; it logs what the monitor asks.
class ScriptedPlayer : public QMCMediaPlayerBase {
public:
    // Tests the media monitor against a player whose answers each test sets and which logs every
    // call the monitor makes. Start needs an action with a player that is not already playing; it
    // asks the player to start notifying, and asks it to play only if that succeeds, staying
    // attached even when play is refused. Each handled message goes to the player. When the player
    // answers 0, or reports the end while not playing, the monitor stops notifying, notifies the
    // player's actions, finishes the action and detaches. Release and destruction stop the
    // notification too, after which messages go nowhere.
    explicit ScriptedPlayer(Log& log) : m_Log(log) {}
    QMCFlag Open(const QMCString&, std::int32_t, QMCActionBase*) override { return 1; }
    QMCFlag Load(QMCActionBase*) override { return 1; }
    QMCFlag Play(QMCActionBase*) override { return Note("play", playAnswer); }
    QMCFlag Stop() override { return 1; }
    QMCFlag Seek(std::int32_t) override { return 1; }
    std::int32_t HandlePlayerMessage(const QMCWindowMessage&, QMCActionBase* action) override {
        // Logs whether the monitor passed the action along, so a message handed over without one
        // would show in the log.
        m_Log.entries.push_back(action != nullptr ? "message" : "message-without-action");
        return messageAnswer;
    }
    QMCFlag StartNotify(QMCReceiver*) override { return Note("start-notify", startNotifyAnswer); }
    QMCFlag StopNotify(QMCReceiver*) override { return Note("stop-notify", 1); }
    QMCFlag IsPlaying() override { return playing; }
    QMCFlag IsStopped() override { return 0; }
    QMCFlag IsAtEnd() override { return atEnd; }
    QMCFlag IsOpen() override { return 1; }
    void GetName(QMCString& name) const override { name = "bounce"; }
    std::int32_t GetCategory() const override { return 2; }
    void AddAction(QMCActionBase*) override {}
    void RemoveAction(QMCActionBase*) override {}
    QMCFlag HasActions() override { return 1; }
    QMCFlag NotifyActions() override { return Note("notify-actions", 1); }

    // Every answer defaults to success and the player to idle and not at the end, so Start
    // succeeds unless a test changes one of them.
    QMCFlag playAnswer = 1, startNotifyAnswer = 1, messageAnswer = 1, playing = 0, atEnd = 0;

private:
    QMCFlag Note(const char* what, QMCFlag answer) {
        m_Log.entries.emplace_back(what);
        return answer;
    }
    Log& m_Log;
};

class MediaMonitorTest : public ::testing::Test {
protected:
    Log log;
    Log actionLog;
    ScriptedPlayer player{log};
    FakeAction action{actionLog, "anim", 3, 2};
    QMCWindowMessage done{};
    // Binds the player after the members are built; tests clear it again to see Start refuse.
    void SetUp() override { action.player = &player; }
};

TEST_F(MediaMonitorTest, StartRefusesWithoutActionOrPlayerAndWhilePlaying) {
    QMCMediaMonitor monitor;
    EXPECT_EQ(monitor.Start(nullptr), 0);
    action.player = nullptr;
    EXPECT_EQ(monitor.Start(&action), 0);
    // None of the refusals above attached the monitor.
    EXPECT_EQ(monitor.IsAttached(), 0);
    action.player = &player;
    player.playing = 1;
    EXPECT_EQ(monitor.Start(&action), 0);
    EXPECT_EQ(log.Joined(), "") << "a playing player is neither attached nor asked to play";
    player.playing = 0;
    // A failed start-notify ends Start before play is asked, as the single "start-notify" in the
    // log shows.
    player.startNotifyAnswer = 0;
    EXPECT_EQ(monitor.Start(&action), 0);
    EXPECT_EQ(log.Joined(), "start-notify");
    player.startNotifyAnswer = 1;
    player.playAnswer = 0;
    EXPECT_EQ(monitor.Start(&action), 0);
    EXPECT_EQ(monitor.IsAttached(), 1) << "attached even though the play was refused";
    EXPECT_EQ(log.Joined(), "start-notify start-notify play");
}

TEST_F(MediaMonitorTest, MessagesFinishTheActionOnlyAtTheEndOfTheMedia) {
    struct Case {
        const char* name;
        QMCFlag answer, atEnd, playing;
        bool finishes;
    };
    // Only the last two rows finish: at the end and silent, or a 0 answer midway even while
    // playing; a player at its end that is still sounding keeps the action going.
    const Case cases[] = {
        {"playing on", 1, 0, 1, false},
        {"at its end but still sounding", 1, 1, 1, false},
        {"at its end and silent", 1, 1, 0, true},
        {"the player answers 0 midway", 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        log.entries.clear();
        // Reset for each row, since the fixture's action and player are shared by every case.
        action.finishes = 0;
        QMCMediaMonitor monitor;
        ASSERT_EQ(monitor.Start(&action), 1) << c.name;
        player.messageAnswer = c.answer;
        player.atEnd = c.atEnd;
        player.playing = c.playing;
        // done is a zero-initialised message; the player's set answers, not the message's
        // contents, decide the outcome.
        monitor.HandleMessage(done);
        EXPECT_EQ(action.finishes, c.finishes ? 1 : 0) << c.name;
        EXPECT_EQ(log.Joined(), c.finishes ? "start-notify play message stop-notify notify-actions"
                                           : "start-notify play message")
            << c.name;
        EXPECT_EQ(monitor.IsAttached(), c.finishes ? 0 : 1) << c.name;
        // After the end, further messages go nowhere.
        if (c.finishes) {
            monitor.HandleMessage(done);
            EXPECT_EQ(action.finishes, 1) << c.name;
        }
        // Cleared so that the next row's Start is not refused as already playing.
        player.playing = 0;
    }
}

TEST_F(MediaMonitorTest, ReleaseDetachesAndLaterMessagesAreIgnored) {
    {
        QMCMediaMonitor monitor;
        ASSERT_EQ(monitor.Start(&action), 1);
        EXPECT_EQ(monitor.Release(), 1);
        EXPECT_EQ(monitor.GetPlayer(), nullptr);
        // A released monitor still answers 1 to a forwarded message, but the player never sees it,
        // since the log has no "message".
        EXPECT_EQ(monitor.ForwardMessage(done), 1);
        monitor.HandleMessage(done);
        EXPECT_EQ(action.finishes, 0);
        // Release logs stop-notify but not notify-actions, and the action is left unfinished.
        EXPECT_EQ(log.Joined(), "start-notify play stop-notify");
    }
    log.entries.clear();
    {
        QMCMediaMonitor monitor;
        // Bind starts the notification without asking the player to play, as the log below shows.
        ASSERT_EQ(monitor.Bind(&action), 1);
    }
    EXPECT_EQ(log.Joined(), "start-notify stop-notify") << "a monitor destroyed while attached detaches";
}

}  // namespace
}  // namespace pwtest
