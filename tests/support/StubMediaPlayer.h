// A media player that plays nothing: opening, loading, playing and the
// notifications all succeed, Stop clears `playing`, and it is at its end
// when `atEnd` says so. Tests give it a name and a category and derive
// from it to watch the calls they care about.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "app/QMCMediaPlayerBase.h"
#include "core/QMCString.h"

namespace pwtest {

class StubMediaPlayer : public QMCMediaPlayerBase {
public:
    explicit StubMediaPlayer(std::string name = "stub", std::int32_t category = 1, QMCFlag isPlaying = 0)
        : playing(isPlaying), m_Name(std::move(name)), m_Category(category) {}

    QMCFlag Open(const QMCString&, std::int32_t, QMCActionBase*) override { return 1; }
    QMCFlag Load(QMCActionBase*) override { return 1; }
    QMCFlag Play(QMCActionBase*) override { return 1; }
    QMCFlag Stop() override {
        playing = 0;
        return 1;
    }
    QMCFlag Seek(std::int32_t) override { return 1; }
    std::int32_t HandlePlayerMessage(const QMCWindowMessage&, QMCActionBase*) override { return 1; }
    QMCFlag StartNotify(QMCReceiver*) override { return 1; }
    QMCFlag StopNotify(QMCReceiver*) override { return 1; }
    QMCFlag IsPlaying() override { return playing; }
    QMCFlag IsStopped() override { return playing != 0 ? 0 : 1; }
    QMCFlag IsAtEnd() override { return atEnd; }
    QMCFlag IsOpen() override { return 1; }
    void GetName(QMCString& name) const override { name = m_Name.c_str(); }
    std::int32_t GetCategory() const override { return m_Category; }
    void AddAction(QMCActionBase*) override {}
    void RemoveAction(QMCActionBase*) override {}
    QMCFlag HasActions() override { return 0; }
    QMCFlag NotifyActions() override { return 1; }

    QMCFlag playing = 0;
    QMCFlag atEnd = 0;

private:
    std::string m_Name;
    std::int32_t m_Category = 1;
};

}  // namespace pwtest
