// QMCAction: base of every script action of the page data. An action is
// read once into an event handler's action list; when its event fires,
// Trigger queues a copy on the deferred queue, which later runs the copy
// (Run -> Execute). Watchers follow actions of a type starting and ending
// through the watch registries. Media actions share their players through
// one global list of open media players, which also stops all media at once.
#pragma once

#include <cstdint>

#include "app/QMCActionBase.h"
#include "app/QMCEventHandler.h"
#include "app/QMCMediaPlayerBase.h"
#include "app/QMCWatch.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "script/QMCScriptTypeIds.h"

class QMCArchive;
class QMCOutArchive;
class QMCEventTarget;
class QMCMediaMonitor;
class QMCScriptEngineService;

class QMCAction : public QMCActionBase {
public:
    QMCAction();
    QMCAction(const QMCAction&) = delete;
    QMCAction& operator=(const QMCAction&) = delete;
    ~QMCAction() override;

    // Slots after the receiver's, in order.
    virtual QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner);  // reads nothing, 1
    virtual QMCFlag OnActionCall(std::int32_t argument);                         // 0
    virtual void WriteParameters(QMCOutArchive& archive);                        // nothing
    QMCFlag Execute() override = 0;
    virtual QMCFlag OnActionQuery();                                             // 0
    QMCFlag HandleMediaMessage(const QMCWindowMessage& message) override;        // 0
    virtual std::int32_t GetPosition();                                          // 0
    virtual QMCFlag Post(QMCFlag flag);
    QMCFlag Trigger() override;
    virtual QMCFlag Resume();             // 0
    virtual void OnActionNotice();        // nothing
    virtual QMCFlag OnMediaEnd();         // 1
    virtual QMCFlag OnPlayerEnded();      // 1
    QMCFlag Finish() override;            // SetDone(1), 1
    virtual std::int32_t GetLength();     // 0
    QMCFlag IsRunning() override;         // the running flag
    QMCFlag IsPaused() override;          // 0
    QMCFlag IsDone() override;            // the done flag
    QMCFlag WaitsForEnd() override;       // the waits-for-end flag
    QMCFlag MatchesCategory(std::int32_t typeId, std::int32_t category) override;  // 0
    void SetDone(QMCFlag done) override;
    virtual QMCFlag SeekMedia(std::int32_t position);         // 0
    virtual QMCFlag StartMediaNotify(QMCReceiver* target);    // 0
    virtual QMCFlag StopMediaNotify(QMCReceiver* target);     // 1
    virtual QMCFlag OnActionValue(std::int32_t argument);     // 1
    virtual std::int32_t GetParameterText(QMCString& text);   // 1
    virtual std::int32_t SetParameterText(const QMCString& text);  // 1
    virtual QMCFlag NeedsOwner();                             // 0
    QMCMediaPlayerBase* GetPlayer() override;                 // null

    QMCFlag Run() override;
    QMCFlag AddDoneWatch(QMCReceiver* receiver) override;
    QMCFlag AddRunWatch(QMCReceiver* receiver);
    QMCFlag RemoveDoneWatch(QMCReceiver* receiver);
    QMCFlag RemoveRunWatch(QMCReceiver* receiver);
    // Done and run watches for each receiver of the source's; the action
    // becomes queue-owned.
    void CopyWatches(const QMCAction& source);
    // Type id, category, the first free word, owner, waits-for-end, done
    // and use-owner-path flags.
    void CopyFrom(const QMCAction& source);
    QMCFlag IsOwnerOpen();

    std::int32_t GetTypeNumber() const override { return m_TypeId.GetValue(); }
    std::int32_t GetCategoryNumber() const override { return m_Category.GetValue(); }
    QMCActionTypeId GetTypeId() const { return m_TypeId; }
    QMCFlag SetTypeId(QMCActionTypeId id) {
        m_TypeId = id;
        return 1;
    }
    QMCCategoryId GetCategory() const { return m_Category; }
    void SetCategory(QMCCategoryId category) { m_Category = category; }
    QMCEventTarget* GetOwner() const { return m_Owner; }
    void SetOwner(QMCEventTarget* owner) { m_Owner = owner; }
    void ClearOwner() { m_Owner = nullptr; }
    void SetOwnerCheckBypass() { m_OwnerCheckBypass = 1; }
    void ClearOwnerCheckBypass() { m_OwnerCheckBypass = 0; }
    void SetUseOwnerPath(QMCFlag use) { m_UseOwnerPath = use; }
    QMCFlag GetUseOwnerPath() const { return m_UseOwnerPath; }
    void SetWaitsForEnd(QMCFlag waits) { m_WaitsForEnd = waits; }
    QMCFlag HasFailed() const { return m_Failed; }
    QMCMediaMonitor* GetMediaMonitor() const { return m_MediaMonitor; }
    void SetMediaMonitor(QMCMediaMonitor* monitor);
    QMCWatchHolder& GetDoneWatches() { return m_DoneWatches; }
    QMCWatchHolder& GetRunWatches() { return m_RunWatches; }

    // The open media players: the player of that name and category (opened
    // when needed), or a new one opened and loaded for this action; null
    // when none can be made.
    QMCMediaPlayerBase* OpenMediaPlayer(QMCCategoryId category, const QMCString& name, std::int32_t unused,
                                        std::int32_t mode);
    // Leaves the player; 1 when that closed it (it was the last user).
    QMCFlag ReleaseMediaPlayer(QMCMediaPlayerBase* player);

protected:
    QMCActionTypeId m_TypeId;
    QMCCategoryId m_Category;
    std::int16_t m_Word1 = 0;
    QMCFlag m_OwnerCheckBypass = 1;
    QMCEventTarget* m_Owner = nullptr;
    QMCFlag m_UseOwnerPath = 1;
    std::int16_t m_Word2 = 0;
    QMCFlag m_Done = 0;
    QMCFlag m_Running = 0;
    QMCFlag m_Failed = 0;
    QMCFlag m_WaitsForEnd = 1;
    QMCMediaMonitor* m_MediaMonitor = nullptr;
    QMCWatchHolder m_DoneWatches;
    QMCWatchHolder m_RunWatches;
};

// A typed list of actions (the action list of an event handler).
class QMCActionList : public QMCObList {
public:
    QMCAction* GetHead() { return static_cast<QMCAction*>(QMCObList::GetHead()); }
    QMCAction* GetNext(QMCAction* a) { return static_cast<QMCAction*>(QMCObList::GetNext(a)); }
    QMCFlag AddTail(QMCAction* a) { return QMCObList::AddTail(a); }
    QMCFlag AddHead(QMCAction* a) { return QMCObList::AddHead(a); }
    QMCFlag Remove(QMCAction* a) { return QMCObList::Remove(a); }
    // The counted list of action records (1 when all were read).
    QMCFlag Read(QMCArchive& archive, QMCEventTarget* owner);
};

// One event handler record of the page data: the 16-bit event id, then its
// action list. Null when the list cannot be read.
QMCEventHandler* ReadEventHandler(QMCArchive& archive, QMCEventTarget* owner);

// Points the framework's data directory at the current template store's,
// registers the generic and web action classes and installs the script
// interpreter. The program calls it at
// start; calling it again is harmless.
void InstallScriptActions();

// The script engine's service to the framework (app/QMCScriptEngineService.h).
QMCScriptEngineService& GetScriptEngine();

// Hands a fresh copy of `source` (its watches copied over) to the deferred
// queue; 0 when there is no copy. Without a queue (start-up or shut-down)
// the copy is deleted, nothing runs and the answer is 0.
QMCFlag QueueActionCopy(QMCAction* copy, const QMCAction& source);
// Adds the action to the deferred queue and asks for the queue's run
// message, through the main frame's deferred calls (straight to the queue
// when no frame holds one, as when a queue is driven on its own). 0 when
// there is no queue: the caller keeps the action.
QMCFlag PostToDeferredQueue(QMCActionBase* action);

// The global list of open media players (owning).
class QMCMediaPlayerList : public QMCObList {
public:
    QMCMediaPlayerBase* GetHead() { return static_cast<QMCMediaPlayerBase*>(QMCObList::GetHead()); }
    QMCMediaPlayerBase* GetNext(QMCMediaPlayerBase* p) {
        return static_cast<QMCMediaPlayerBase*>(QMCObList::GetNext(p));
    }
};
QMCMediaPlayerList& GetMediaPlayerList();
// Deletes the open-player list and every player still in it, once: the end
// of the title, after the page data and its actions went. 1 when it did.
QMCFlag DestroyMediaPlayerList();
// The player class of the category; 1125 and null when it has none.
QMCMediaPlayerBase* CreateMediaPlayerById(QMCCategoryId category);
// Empties the queue and the message hook, stops what plays and rewinds as
// the flag says; 1 when something was playing. Answers 0 at once when
// called from within itself.
QMCFlag StopAllMedia(QMCFlag rewindAll);
// Empties the queue and stops every playing player; 1 when one was stopped.
QMCFlag StopPlayingMedia();
QMCFlag ClearDeferredActionsAtExit();
QMCFlag IsAnyMediaPlaying();

enum : std::int32_t {
    kMsgInvalidResource = 1125,  // "Attempt to create an invalid resource"
};
