#include "title/screens/QMCObjectSound.h"

#include "platform/debug.h"
#include "title/screens/QMCNavSoundAction.h"

std::unique_ptr<QMCPlayWaveAction> MakeObjectSound(const QMCString& name, std::int32_t repeatMode,
                                                   QMCEventTarget* owner, QMCFlag useOwnerPath) {
    if (name.IsEmpty() != 0) return nullptr;
    std::unique_ptr<QMCPlayWaveAction> sound = std::make_unique<QMCPlayNavSoundAction>();
    sound->SetUseOwnerPath(useOwnerPath);
    if (sound->SetupWave(name, -1, -1, 1, repeatMode, 1, owner) == 0) {
        PW_DEBUG(Media, "object sound %s: no player", name.CStr());
        return nullptr;
    }
    return sound;
}
