// The sound of a display object's own (a button's click, a scroll bar's
// press): a navigation-sound action, so that switching the navigation
// sounds off silences these with the others.
#pragma once

#include <cstdint>
#include <memory>

#include "core/QMCString.h"
#include "media/QMCWaveActions.h"

class QMCEventTarget;

// Set up for the name (start and end -1, open mode 1, narration on) with
// the repeat mode and owner given; the owner's data path is used with the
// flag. Null for an empty name or when no player opens.
std::unique_ptr<QMCPlayWaveAction> MakeObjectSound(const QMCString& name, std::int32_t repeatMode,
                                                   QMCEventTarget* owner, QMCFlag useOwnerPath);

// Plays the name at once (Execute, not queued, so the navigation-sounds
// toggle, which holds back queued ones, does not silence it) through the
// action kept in the slot, made on first use: kept alive by its owner, the
// sound plays to its end after the caller returns. A sound still marked as
// playing starts again from the beginning. 0 when nothing plays.
QMCFlag PlayObjectSoundNow(std::unique_ptr<QMCPlayWaveAction>& kept, const QMCString& name, std::int32_t repeatMode,
                           QMCEventTarget* owner, QMCFlag useOwnerPath);
