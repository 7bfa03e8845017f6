// What the framework and the actions need of the media layer above them:
// the sound output, new media players and the animation that the modal
// media wait plays. The media layer implements
// it; the program registers it (core/QMCService.h).
//
// Optional: until the players are built the program registers the "not
// available" media (GetNoMedia): no sound output to open, no players, no
// animations.
//
// Stopping every player is not here: players join the shared player list
// (GetMediaPlayerList) and the script engine's stop-all-media stops them
// all (QMCScriptEngineService::StopAllMedia).
#pragma once

#include <cstdint>
#include <memory>

#include "app/QMCActionBase.h"
#include "app/QMCMediaPlayerBase.h"
#include "core/QMCObject.h"
#include "core/QMCService.h"

class QMCEventTarget;
class QMCString;

class QMCMediaService {
public:
    static constexpr const char* kServiceName = "media";
    virtual ~QMCMediaService() = default;

    // Opens the sound output at start-up; 0 ends the start (the media layer
    // has shown its own message). Without a sound device: 1.
    virtual QMCFlag InitSound() = 0;
    // A new, unopened player of the category (wave 1, animation 2, movie
    // 3); null when the category has none.
    virtual std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t category) = 0;
    // The animation action that the modal media wait plays (a MOVIEPLAYPICS
    // action set up for the name and owner without the owner's data path,
    // and opened); null when it cannot be made or opened.
    virtual std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString& name, QMCEventTarget* owner) = 0;
    // The animation of an animated hotspot: a MOVIEPLAYPICS action for the
    // name and owner, drawn at (x, y), transparently with the flag, and
    // opened; its length in frames goes to `length`. Null when it cannot be
    // made or opened (always, without players).
    virtual std::unique_ptr<QMCActionBase> OpenHotspotAnimation(const QMCString& /*name*/, QMCEventTarget* /*owner*/,
                                                                std::int16_t /*x*/, std::int16_t /*y*/,
                                                                QMCFlag /*transparent*/, std::int32_t& /*length*/) {
        return nullptr;
    }
    // A STOPPICS action for the animation name and owner; with `bind` it is
    // bound to the name's open player. Null when it cannot be made or bound
    // (always, without players).
    virtual std::unique_ptr<QMCActionBase> MakeAnimationStop(const QMCString& /*name*/, QMCEventTarget* /*owner*/,
                                                             QMCFlag /*bind*/) {
        return nullptr;
    }
    // Plays a navigation sound by wave name (a page change's or a pop-up's
    // transition sound): queued to play after the event that asked for it,
    // or at once with `now` (while a transition runs). Nothing without
    // players.
    virtual void PlayNavigationSound(const QMCString& /*name*/, QMCFlag /*now*/) {}
    // A panel's arrival sound: a PLAYWAVE action set up for the name and
    // owner without the owner's data path, to sit in the owner's on_open
    // actions. Null when it cannot be set up (always, without players).
    virtual std::unique_ptr<QMCActionBase> MakeArrivalSound(const QMCString& /*name*/, QMCEventTarget* /*owner*/) {
        return nullptr;
    }
    // Lets go of the actions the service keeps (the navigation sound played
    // at once). The program's shut-down calls it before the players go, so
    // that no action outlives the player it points at.
    virtual void ReleaseHeldActions() {}
};

inline QMCMediaService& Media() { return QMCService<QMCMediaService>::Get(); }

// The media service while there are no players: sound "opens", nothing else
// can be made.
QMCMediaService& GetNoMedia();
