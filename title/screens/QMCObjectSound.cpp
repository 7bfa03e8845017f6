/*
 * Builds navigation-sound actions for display objects and plays them through a slot the caller
 * keeps. PlayObjectSoundNow makes the action only on first use, so later calls reuse it with its
 * first name, repeat mode and owner, then stops a wave player still marked running and executes
 * directly.
 */
#include "title/screens/QMCObjectSound.h"

#include "media/QMCWavePlayer.h"
#include "platform/debug.h"
#include "title/screens/QMCNavSoundAction.h"

std::unique_ptr<QMCPlayWaveAction> MakeObjectSound(const QMCString& name, std::int32_t repeatMode,
                                                   QMCEventTarget* owner, QMCFlag useOwnerPath) {
    if (name.IsEmpty() != 0) return nullptr;
    // The navigation-sound type, so disabling that type covers object sounds too.
    std::unique_ptr<QMCPlayWaveAction> sound = std::make_unique<QMCPlayNavSoundAction>();
    sound->SetUseOwnerPath(useOwnerPath);
    if (sound->SetupWave(name, -1, -1, 1, repeatMode, 1, owner) == 0) {
        PW_DEBUG(Media, "object sound %s: no player", name.CStr());
        return nullptr;
    }
    return sound;
}

QMCFlag PlayObjectSoundNow(std::unique_ptr<QMCPlayWaveAction>& kept, const QMCString& name, std::int32_t repeatMode,
                           QMCEventTarget* owner, QMCFlag useOwnerPath) {
    if (name.IsEmpty() != 0) return 0;
    if (kept == nullptr) kept = MakeObjectSound(name, repeatMode, owner, useOwnerPath);
    if (kept == nullptr) return 0;
    // A click cut short by the next sound can be left marked as playing.
    if (kept->IsRunning() != 0) {
        // Only a wave player is stopped; any other player kind goes straight to Execute.
        if (auto* wave = dynamic_cast<QMCWavePlayer*>(kept->GetPlayer())) wave->Stop();
    }
    if (kept->Execute() == 0) {
        PW_DEBUG(Media, "object sound %s did not play", name.CStr());
        return 0;
    }
    return 1;
}
