// The media service of the program.
#include "media/QMCMediaServices.h"

#include "media/QMCMediaPlayer.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "media/QMCWavePlayer.h"
#include "media/QMCWaveSound.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"

namespace {

class MediaPlayers final : public QMCMediaService {
public:
    QMCFlag InitSound() override { return InitSoundQueue(); }
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t category) override {
        std::unique_ptr<QMCMediaPlayerBase> player(CreateMediaPlayer(QMCCategoryId(category)));
        if (!player) PW_DEBUG(Media, "no player class for media kind %d", static_cast<int>(category));
        return player;
    }
    // A MOVIEPLAYPICS action for the name and owner, resolved without the
    // owner's data path, with its player open (and its first frame read).
    std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString& name, QMCEventTarget* owner) override {
        auto action = std::make_unique<QMCMoviePlayPicsAction>();
        action->SetUseOwnerPath(0);
        if (action->SetupAndOpen(name, -1, -1, 1, 0, 0, owner, 0, 0) == 0) {
            PW_DEBUG(Media, "the animation %s could not be opened", name.CStr());
            return nullptr;
        }
        return action;
    }
    std::unique_ptr<QMCActionBase> OpenHotspotAnimation(const QMCString& name, QMCEventTarget* owner, std::int16_t x,
                                                        std::int16_t y, QMCFlag transparent,
                                                        std::int32_t& length) override {
        auto action = std::make_unique<QMCMoviePlayPicsAction>();
        if (transparent != 0) action->SetPlayPicsFlag();
        action->SetOffset(QMCPoint(x, y));
        // A player whose file could not be opened still makes the action:
        // its play reports the animation once. Refusing it made the hotspot
        // load again at every click, asking for the missing file each time,
        // and a hotspot loaded with its page kept that page from opening.
        if (action->SetupAndOpen(name, -1, -1, 1, 0, 0, owner, x, y) == 0 || action->GetPlayer() == nullptr) {
            PW_DEBUG(Media, "the hotspot animation %s has no player", name.CStr());
            return nullptr;
        }
        if (action->GetPlayer()->IsOpen() == 0)
            PW_DEBUG(Media, "the hotspot animation %s could not be opened; its play will say so", name.CStr());
        length = action->GetLength();
        return action;
    }
    std::unique_ptr<QMCActionBase> MakeAnimationStop(const QMCString& name, QMCEventTarget* owner,
                                                     QMCFlag bind) override {
        auto action = std::make_unique<QMCStopPicsAction>();
        if (bind != 0 && action->SetTarget(name, owner) == 0) {
            PW_DEBUG(Media, "no open animation %s for its stop action", name.CStr());
            return nullptr;
        }
        return action;
    }
    // A wave action for the sound, with no owner: the page or panel that
    // asked may be gone before the sound ends.
    void PlayNavigationSound(const QMCString& name, QMCFlag now) override {
        if (now == 0) {
            // Queued (as a copy of the action's own class); the page change
            // does not wait for the sound to end.
            QMCPlayWaveAction sound;
            if (sound.SetupWave(name, -1, -1, 1, 1, 1, nullptr) == 0) {
                PW_DEBUG(Media, "navigation sound %s: no player", name.CStr());
                return;
            }
            if (sound.IsRunning() == 0) sound.SetWaitsForEnd(0);
            sound.Trigger();
            return;
        }
        // Played at once by an action kept until the next sound, so that it
        // is heard while the transition runs.
        if (m_NowSound != nullptr && m_NowSound->IsRunning() != 0 && m_NowSound->GetWaveName() == name) return;
        m_NowSound = std::make_unique<QMCPlayWaveAction>();
        if (m_NowSound->SetupWave(name, -1, -1, 1, 1, 0, nullptr) == 0 || m_NowSound->Execute() == 0)
            PW_DEBUG(Media, "navigation sound %s did not play", name.CStr());
    }

    std::unique_ptr<QMCActionBase> MakeArrivalSound(const QMCString& name, QMCEventTarget* owner) override {
        auto sound = std::make_unique<QMCPlayWaveAction>();
        sound->SetUseOwnerPath(0);
        if (sound->SetupWave(name, -1, -1, 1, 1, 0, owner) == 0) {
            PW_DEBUG(Media, "arrival sound %s: no player", name.CStr());
            return nullptr;
        }
        // A sound that is not there is not set up to play.
        auto* wave = dynamic_cast<QMCWavePlayer*>(sound->GetPlayer());
        if (wave == nullptr || wave->GetWave() == nullptr) {
            PW_DEBUG(Media, "arrival sound %s: no sound loaded", name.CStr());
            return nullptr;
        }
        return sound;
    }

    void ReleaseHeldActions() override { m_NowSound.reset(); }

private:
    std::unique_ptr<QMCPlayWaveAction> m_NowSound;
};

}  // namespace

QMCMediaService& GetMediaPlayers() {
    static MediaPlayers service;
    return service;
}
