// What the application framework and the script engine need of a media
// player (wave, animation and movie players derive from this through the
// media layer's QMCMediaPlayer). The operations are those of the player base
// class, in its slot order; the framework calls them only through this
// interface, so it does not depend on the media layer.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCActionBase;
class QMCString;

class QMCMediaPlayerBase : public QMCReceiver {
public:
    // Opens the named media for the action; non-zero on success.
    virtual QMCFlag Open(const QMCString& name, std::int32_t mode, QMCActionBase* action) = 0;
    // Loads the media for the action; non-zero on success.
    virtual QMCFlag Load(QMCActionBase* action) = 0;
    virtual QMCFlag Play(QMCActionBase* action) = 0;
    virtual QMCFlag Stop() = 0;
    virtual QMCFlag Seek(std::int32_t position) = 0;
    // A notification message of the player; 0 ends the media for a monitor.
    virtual std::int32_t HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase* action) = 0;
    virtual QMCFlag StartNotify(QMCReceiver* target) = 0;
    virtual QMCFlag StopNotify(QMCReceiver* target) = 0;
    virtual QMCFlag IsPlaying() = 0;
    virtual QMCFlag IsStopped() = 0;
    virtual QMCFlag IsAtEnd() = 0;
    virtual QMCFlag IsOpen() = 0;

    // The media name it was opened with and its category (wave, animation,
    // movie).
    virtual void GetName(QMCString& name) const = 0;
    virtual std::int32_t GetCategory() const = 0;
    // The actions using the player: append, remove (the owner passes to the
    // next one), whether any remain, and the end-of-media notice to them.
    virtual void AddAction(QMCActionBase* action) = 0;
    virtual void RemoveAction(QMCActionBase* action) = 0;
    virtual QMCFlag HasActions() = 0;
    virtual QMCFlag NotifyActions() = 0;
};
