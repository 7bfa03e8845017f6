// The media player base: the actions using a player and its owner, the
// end-of-media notices, and media file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCEventTarget.h"
#include "media/QMCMediaPlayer.h"
#include "script/QMCAction.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

// Each EndAction appends its name with ":end" or ":ended" here, so a test can check which actions
// heard a notice and in what order; SetUp clears it before every test.
std::vector<std::string> g_Ends;

class EndAction : public QMCAction {
public:
    explicit EndAction(std::string name) : m_Name(std::move(name)) {}
    QMCFlag Execute() override { return 1; }
    QMCFlag OnMediaEnd() override {
        g_Ends.push_back(m_Name + ":end");
        return 1;
    }
    QMCFlag OnPlayerEnded() override {
        g_Ends.push_back(m_Name + ":ended");
        return 1;
    }
    std::string m_Name;
};

// The smallest concrete player: Load and HandlePlayerMessage just answer 1, leaving the base
// class's action list, owner and name handling to be tested. The test expects GetCategory to
// answer 1.
class BasePlayer : public QMCMediaPlayer {
public:
    BasePlayer() : QMCMediaPlayer(1) {}
    QMCFlag Load(QMCActionBase*) override { return 1; }
    std::int32_t HandlePlayerMessage(const QMCWindowMessage&, QMCActionBase*) override { return 1; }
};

// A fixed data path lets a resolved name be compared exactly: "snd" with ".wav" after
// "D:\\OWNER\\" gives "D:\\OWNER\\snd.wav".
class PathOwner : public QMCEventTarget {
public:
    void GetDataPath(QMCString& path) override { path = "D:\\OWNER\\"; }
};

class MediaPlayerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_Ends.clear();
    }
};

TEST_F(MediaPlayerTest, ActionsAndTheOwnerPassingOn) {
    BasePlayer never;
    EXPECT_EQ(never.HasActions(), 0);  // never opened: no list
    // Even an add leaves a never-opened player without actions.
    never.AddAction(nullptr);
    EXPECT_EQ(never.HasActions(), 0);

    BasePlayer p;
    ASSERT_EQ(p.Open("Hello", 3, nullptr), 1);
    EXPECT_EQ(p.GetOpenMode(), 3);
    EXPECT_EQ(p.HasActions(), 0);
    EndAction a("a"), b("b"), c("c");
    p.AddAction(&a);
    p.AddAction(&b);
    p.AddAction(&c);
    EXPECT_EQ(p.HasActions(), 1);
    // Without an owner every action hears of the end.
    p.NotifyMediaEnd();
    EXPECT_EQ(g_Ends, (std::vector<std::string>{"a:end", "b:end", "c:end"}));
    g_Ends.clear();
    // Once b owns the player, both notices reach b alone, in call order: "b:end", then "b:ended".
    p.SetOwner(&b);
    p.NotifyMediaEnd();
    p.NotifyActions();
    EXPECT_EQ(g_Ends, (std::vector<std::string>{"b:end", "b:ended"}));
    // Removing the owner makes the first remaining action the owner.
    p.RemoveAction(&b);
    EXPECT_EQ(p.GetOwner(), &a);
    // Removing an action that is not the owner leaves the owner as it was.
    p.RemoveAction(&c);
    EXPECT_EQ(p.GetOwner(), &a);
    p.RemoveAction(&a);
    EXPECT_EQ(p.GetOwner(), nullptr);
    EXPECT_EQ(p.HasActions(), 0);
    QMCString name;
    p.GetName(name);
    EXPECT_STREQ(name.CStr(), "Hello");
    EXPECT_EQ(p.GetCategory(), 1);
}

TEST_F(MediaPlayerTest, MediaFileNames) {
    // With no action there is no owner path to build on, so the name comes back empty.
    EXPECT_EQ(ResolveMediaPath("snd", ".wav", nullptr).GetLength(), 0);
    PathOwner owner;
    EndAction a("a");
    a.SetOwner(&owner);
    a.SetUseOwnerPath(1);
    EXPECT_STREQ(ResolveMediaPath("snd", ".wav", &a).CStr(), "D:\\OWNER\\snd.wav");
    // A leading backslash is under the data directory, never the owner's path.
    const std::string under = ResolveMediaPath("\\SOUNDS\\snd", ".wav", &a).CStr();
    EXPECT_EQ(under.find("OWNER"), std::string::npos);
    // The 15 characters are exactly "\SOUNDS\snd.wav".
    EXPECT_EQ(under.substr(under.size() - 15), "\\SOUNDS\\snd.wav");
    // The join of data directory and leading-backslash name must not double the separator.
    EXPECT_EQ(under.find("\\\\"), std::string::npos);
    a.SetUseOwnerPath(0);
    const std::string plain = ResolveMediaPath("snd", ".wav", &a).CStr();
    EXPECT_EQ(plain.find("OWNER"), std::string::npos);
    // The 8 characters are "\snd.wav" after the data directory.
    EXPECT_EQ(plain.substr(plain.size() - 8), "\\snd.wav");
}

}  // namespace
}  // namespace pwtest
