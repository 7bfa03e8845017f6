// The side of a script action that the event dispatch and the deferred
// queue see. The script engine's QMCAction (script/QMCAction.h) derives from
// this and supplies every operation; the framework holds actions only
// through this interface, so it needs nothing of the layers above it.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCMediaPlayerBase;

class QMCActionBase : public QMCReceiver {
public:
    // The action's type id and category id as numbers.
    virtual std::int32_t GetTypeNumber() const = 0;
    virtual std::int32_t GetCategoryNumber() const = 0;

    // Runs the action now; 1 when it succeeded.
    virtual QMCFlag Execute() = 0;
    // A media message for the action's player (answers 0 by default).
    virtual QMCFlag HandleMediaMessage(const QMCWindowMessage& message) = 0;
    // Queues a copy of the action to run after the event; 0 when it could
    // not be queued.
    virtual QMCFlag Trigger() = 0;
    virtual QMCFlag IsRunning() = 0;
    virtual QMCFlag IsPaused() = 0;
    virtual QMCFlag IsDone() = 0;
    // Whether the queue waits for the end of this action before it runs
    // the next action of the same level.
    virtual QMCFlag WaitsForEnd() = 0;
    // Whether this action must wait while one of that type and category
    // plays.
    virtual QMCFlag MatchesCategory(std::int32_t typeId, std::int32_t category) = 0;
    virtual void SetDone(QMCFlag done) = 0;
    // Ends a media action at the end of its media (marks it done, or plays
    // again, as the action's kind says).
    virtual QMCFlag Finish() = 0;
    // The media player of a media action, null for others.
    virtual QMCMediaPlayerBase* GetPlayer() = 0;

    // Runs Execute with the start and end notices; 1 when it succeeded.
    virtual QMCFlag Run() = 0;
    // Files a watch for the receiver that fires when this action becomes
    // done; 0 when none could be made.
    virtual QMCFlag AddDoneWatch(QMCReceiver* receiver) = 0;

    // The queue-owned flag: 1 for copies that the deferred queue deletes.
    QMCFlag GetQueueOwned() const { return m_QueueOwned; }
    void SetQueueOwned(QMCFlag owned) { m_QueueOwned = owned; }

protected:
    QMCFlag m_QueueOwned = 0;
};
