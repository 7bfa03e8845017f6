// The media service of the program.
#include "media/QMCMediaServices.h"

#include "media/QMCMediaPlayer.h"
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
    std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString&, QMCEventTarget*) override {
        PW_DEBUG(Media, "no animation player: no animation to open");
        return nullptr;
    }
};

}  // namespace

QMCMediaService& GetMediaPlayers() {
    static MediaPlayers service;
    return service;
}
