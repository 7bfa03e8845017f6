// A small script action for the framework's tests: it logs what happens to
// it, can keep running like a media action until Finish, and behaves as the
// script engine's action base does for Run, SetDone and the done watches.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/QMCActionBase.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCMediaPlayerBase.h"
#include "app/QMCWatch.h"

namespace pwtest {

// Keeps the order in which fake actions ran and how many of them were destroyed, and FakeAction
// plays a script action that reports into it. Run sets a running flag around Execute, which
// appends the action's name and calls onExecute. A media action that succeeds keeps playing
// afterwards, so Run marks it done only when Execute fails or nothing keeps it running, and Finish
// marks it done later. SetDone notifies the receiver's end watches only when the action first
// becomes done, and the destructor removes every watch that AddDoneWatch registered. Tests share
// one Log between actions so that Joined shows their run order.
struct Log {
    std::vector<std::string> entries;
    int deleted = 0;
    std::string Joined() const {
        std::string s;
        // Joins the entries with single spaces and no leading space, so {"a","b"} gives "a b" and
        // no entries gives an empty string.
        for (const auto& e : entries) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

class FakeAction : public QMCActionBase {
public:
    FakeAction(Log& log, std::string name, std::int32_t type = 1, std::int32_t category = 0)
        : m_Log(log), m_Name(std::move(name)), m_Type(type), m_Category(category) {}
    ~FakeAction() override {
        ++m_Log.deleted;
        // Removes each watch this action added, since those watches are keyed by this action's
        // address.
        for (QMCWatch* w : m_DoneWatches) RemoveWatch(w);
    }

    std::int32_t GetTypeNumber() const override { return m_Type; }
    std::int32_t GetCategoryNumber() const override { return m_Category; }
    QMCFlag Execute() override {
        m_Log.entries.push_back(m_Name);
        if (onExecute) onExecute();
        return executeAnswer;
    }
    QMCFlag HandleMediaMessage(const QMCWindowMessage&) override { return 0; }
    QMCFlag Trigger() override {
        m_Log.entries.push_back("trigger:" + m_Name);
        return triggerAnswer;
    }
    // True while Run is inside Execute or while a media action plays; a paused action counts as
    // not running.
    QMCFlag IsRunning() override { return m_Running || m_Playing ? 1 : 0; }
    QMCFlag IsPaused() override { return m_Paused ? 1 : 0; }
    QMCFlag IsDone() override { return m_Done; }
    QMCFlag WaitsForEnd() override { return waitsForEnd; }
    QMCFlag MatchesCategory(std::int32_t type, std::int32_t) override {
        // Conflicts only with the one type stored in conflictsWithType; a value of 0 conflicts
        // with nothing, and the second argument is ignored.
        return conflictsWithType != 0 && type == conflictsWithType ? 1 : 0;
    }
    void SetDone(QMCFlag done) override {
        if (done == 0) {
            m_Done = 0;
        } else if (m_Done == 0) {
            m_Done = done;
            QMCReceiver::NotifyActionEndWatches(m_Type, static_cast<std::int16_t>(m_Category),
                                                reinterpret_cast<std::intptr_t>(this));
        }
    }
    QMCMediaPlayerBase* GetPlayer() override { return player; }
    QMCFlag Run() override {
        m_Running = true;
        const QMCFlag ok = Execute();
        m_Running = false;
        if (ok != 0 && media) m_Playing = true;
        // m_Running is already cleared here, so IsRunning is true only for a media action that is
        // now playing; with media true and executeAnswer 1, the action stays not done until
        // Finish.
        if (ok == 0 || IsRunning() == 0) SetDone(1);
        return ok;
    }
    QMCFlag AddDoneWatch(QMCReceiver* receiver) override {
        QMCWatch* w = receiver->AddActionEndWatch(m_Type, static_cast<std::int16_t>(m_Category),
                                                  reinterpret_cast<std::intptr_t>(this));
        // A receiver that hands back no watch makes this answer 0, and nothing is kept for the
        // destructor to remove.
        if (w == nullptr) return 0;
        m_DoneWatches.push_back(w);
        return 1;
    }
    // The media paused (no longer running) and played on.
    void Pause() {
        m_Playing = false;
        m_Paused = true;
    }
    void Resume() {
        m_Paused = false;
        m_Playing = true;
    }
    // The media ended.
    QMCFlag Finish() override {
        ++finishes;
        m_Playing = false;
        m_Paused = false;
        SetDone(1);
        return 1;
    }

    bool media = false;
    int finishes = 0;
    QMCFlag waitsForEnd = 1;
    QMCFlag executeAnswer = 1;
    QMCFlag triggerAnswer = 1;
    std::int32_t conflictsWithType = 0;
    QMCMediaPlayerBase* player = nullptr;
    std::function<void()> onExecute;

private:
    Log& m_Log;
    std::string m_Name;
    std::int32_t m_Type;
    std::int32_t m_Category;
    bool m_Running = false;
    bool m_Playing = false;
    bool m_Paused = false;
    QMCFlag m_Done = 0;
    std::vector<QMCWatch*> m_DoneWatches;
};

}  // namespace pwtest
