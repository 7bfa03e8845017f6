/*
 * Supplies the media service used while no players exist: sound start-up succeeds, while players
 * and animations come back null with a debug note.
 */
#include "app/QMCMediaService.h"

#include "platform/debug.h"

namespace {

class NoMedia final : public QMCMediaService {
public:
    QMCFlag InitSound() override { return 1; }
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t category) override {
        PW_DEBUG(Media, "no media players: category %d cannot play", static_cast<int>(category));
        return nullptr;
    }
    std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString&, QMCEventTarget*) override {
        PW_DEBUG(Media, "no media players: no animation to open");
        return nullptr;
    }
};

}  // namespace

// A function-local static, so every call returns the same instance.
QMCMediaService& GetNoMedia() {
    static NoMedia service;
    return service;
}
