/*
 * Implements the action base: a copy-and-queue path, the run and done lifecycle with its start and
 * end notices, per-action watch lists, and the shared list of open media players. Trigger makes a
 * copy, copies the source's watches onto it and posts it on the deferred queue, which later calls
 * Run. Run announces the start, calls Execute, and unless the action still reports running,
 * SetDone announces the end once. Media actions share players found by name and category in a
 * lazily made owning list, which the stop and query functions walk and DestroyMediaPlayerList ends
 * once.
 */
#include "script/QMCAction.h"

#include <memory>
#include <new>

#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaMonitor.h"
#include "app/QMCMediaService.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCGenericActions.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "script/QMCWebActions.h"

namespace {

// Uses the same frame-or-queue choice as PostToDeferredQueue, so clearing empties the place where
// actions were posted.
void ClearQueue() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && frame->GetDeferredCount() >= 0) {
        frame->ClearDeferredActions(0);
    } else if (QMCDeferredQueue* queue = QMCDeferredQueue::GetInstance()) {
        queue->Clear(0);
    }
}

void ClearHook() {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearMessageHook(nullptr);
}

void ClearBusy() { QMCMainFrame::ClearBusyOfCurrent(); }

using AddReceiverWatch = QMCWatch* (QMCReceiver::*)(std::int32_t, std::int16_t, std::intptr_t);

// Adds the receiver's watch (made through `add`) to the action's list: 1
// when it is there already or was added; a watch the list refuses is
// dropped again.
QMCFlag AddListedWatch(QMCWatchHolder& list, QMCReceiver* receiver, AddReceiverWatch add, std::int32_t typeId,
                       std::int16_t category, std::intptr_t action) {
    if (receiver == nullptr) return 0;
    // A receiver keeps at most one watch per list, so a repeated add answers 1 without making
    // another.
    if (list.FindByReceiver(receiver) != nullptr) return 1;
    QMCWatch* watch = (receiver->*add)(typeId, category, action);
    if (watch == nullptr) return 0;
    // A watch the list refuses is ended at once so it does not stay in the receiver's registry
    // unlisted.
    if (list.Add(watch) == 0) {
        RemoveWatch(watch);
        return 0;
    }
    return 1;
}

// Takes the receiver's watch off the action's list and ends it; 0 when it has none.
QMCFlag RemoveListedWatch(QMCWatchHolder& list, QMCReceiver* receiver) {
    if (receiver == nullptr) return 0;
    QMCWatch* watch = list.FindByReceiver(receiver);
    if (watch == nullptr) return 0;
    list.Remove(watch);
    RemoveWatch(watch);
    return 1;
}

}  // namespace

void InstallFrameWiring();

void InstallScriptActions() {
    InstallFrameWiring();
    RegisterGenericActions();
    RegisterWebActions();
    // The script interpreter and its "Command" action.
    InstallScriptEngine();
}

// ---- the action base ----

QMCAction::QMCAction() = default;

QMCAction::~QMCAction() {
    if (m_MediaMonitor != nullptr) {
        // The member is cleared before the delete, so a SetMediaMonitor reached while the monitor
        // is being deleted finds nothing to delete again.
        QMCMediaMonitor* monitor = m_MediaMonitor;
        m_MediaMonitor = nullptr;
        delete monitor;
    }
    // Each watch is taken off its list before it is ended, and the loop keeps taking the first one
    // until the list is empty.
    while (QMCWatch* w = m_DoneWatches.GetFirst()) {
        m_DoneWatches.Remove(w);
        RemoveWatch(w);
    }
    while (QMCWatch* w = m_RunWatches.GetFirst()) {
        m_RunWatches.Remove(w);
        RemoveWatch(w);
    }
}

QMCFlag QMCAction::ReadParameters(QMCArchive&, QMCEventTarget*) { return 1; }
QMCFlag QMCAction::OnActionCall(std::int32_t) { return 0; }
void QMCAction::WriteParameters(QMCOutArchive&) {}
QMCFlag QMCAction::OnActionQuery() { return 0; }
QMCFlag QMCAction::HandleMediaMessage(const QMCWindowMessage&) { return 0; }
std::int32_t QMCAction::GetPosition() { return 0; }
QMCFlag QMCAction::Resume() { return 0; }
void QMCAction::OnActionNotice() {}
QMCFlag QMCAction::OnMediaEnd() { return 1; }
QMCFlag QMCAction::OnPlayerEnded() { return 1; }
// Goes through SetDone so the end watches hear of it, unless the action was already done.
QMCFlag QMCAction::Finish() {
    SetDone(1);
    return 1;
}
std::int32_t QMCAction::GetLength() { return 0; }
QMCFlag QMCAction::IsRunning() { return m_Running; }
QMCFlag QMCAction::IsPaused() { return 0; }
QMCFlag QMCAction::IsDone() { return m_Done; }
QMCFlag QMCAction::WaitsForEnd() { return m_WaitsForEnd; }
QMCFlag QMCAction::MatchesCategory(std::int32_t, std::int32_t) { return 0; }
QMCFlag QMCAction::SeekMedia(std::int32_t) { return 0; }
QMCFlag QMCAction::StartMediaNotify(QMCReceiver*) { return 0; }
QMCFlag QMCAction::StopMediaNotify(QMCReceiver*) { return 1; }
QMCFlag QMCAction::OnActionValue(std::int32_t) { return 1; }
std::int32_t QMCAction::GetParameterText(QMCString&) { return 1; }
std::int32_t QMCAction::SetParameterText(const QMCString&) { return 1; }
QMCFlag QMCAction::NeedsOwner() { return 0; }
QMCMediaPlayerBase* QMCAction::GetPlayer() { return nullptr; }

void QMCAction::SetMediaMonitor(QMCMediaMonitor* monitor) {
    // Passing the monitor already held does nothing; anything else deletes the held one, since the
    // action owns it.
    if (monitor == m_MediaMonitor) return;
    delete m_MediaMonitor;
    m_MediaMonitor = monitor;
}

// Clearing the flag is silent. A nonzero value while already done is ignored, so end watches hear
// once per done. Watches are keyed by type id, category narrowed to 16 bits, and this action's
// address.
void QMCAction::SetDone(QMCFlag done) {
    if (done == 0) {
        m_Done = 0;
        return;
    }
    if (m_Done != 0) return;
    m_Done = done;
    QMCReceiver::NotifyActionEndWatches(m_TypeId.GetValue(), static_cast<std::int16_t>(m_Category.GetValue()),
                                        reinterpret_cast<std::intptr_t>(this));
}

QMCFlag QMCAction::Run() {
    QMCReceiver::NotifyActionStartWatches(m_TypeId.GetValue(), static_cast<std::int16_t>(m_Category.GetValue()),
                                          reinterpret_cast<std::intptr_t>(this));
    m_Failed = 0;
    m_Running = 1;
    const QMCFlag result = Execute();
    m_Running = 0;
    if (result == 0) m_Failed = 1;
    // m_Running is already 0, so the base IsRunning answers 0 here. An override that still reports
    // running leaves the action not done and Run answering 1, so the end is announced later.
    // Execute may also set m_Failed itself.
    if (m_Failed != 0 || IsRunning() == 0) SetDone(1);
    return m_Failed == 0 ? 1 : 0;
}

QMCFlag PostToDeferredQueue(QMCActionBase* action) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    // A negative deferred count is treated as a frame that holds no deferred list, and the
    // standalone queue is used instead.
    if (frame != nullptr && frame->GetDeferredCount() >= 0) {
        frame->PostDeferredAction(action);
        // The action is posted before the run is scheduled, so the scheduled run finds it in the
        // queue.
        frame->ScheduleDeferredActions();
        return 1;
    }
    QMCDeferredQueue* queue = QMCDeferredQueue::GetInstance();
    if (queue == nullptr) return 0;
    queue->Enqueue(action);
    queue->Schedule();
    return 1;
}

QMCFlag QueueActionCopy(QMCAction* copy, const QMCAction& source) {
    if (copy == nullptr) return 0;
    // Also marks the copy queue-owned. The copy gets its own watches for the source's receivers,
    // because notices are keyed by the copy's own address.
    copy->CopyWatches(source);
    // No frame to run it (start-up or shut-down): nothing runs, and the
    // caller hears that it did not.
    if (PostToDeferredQueue(copy) == 0) {
        PW_DEBUG(Script, "action of type %d dropped: there is no queue to run it", static_cast<int>(source.GetTypeId().GetValue()));
        DeleteAction(copy);
        return 0;
    }
    return 1;
}

QMCFlag QMCAction::Trigger() {
    // A suppressed type answers 1 with nothing queued. A null result from CopyAction reaches
    // QueueActionCopy and gives 0.
    if (IsActionTypeSuppressed(m_TypeId) != 0) return 1;
    return QueueActionCopy(CopyAction(*this), *this);
}

QMCFlag QMCAction::Post(QMCFlag flag) {
    if (IsActionTypeSuppressed(m_TypeId) != 0) return 1;
    if (flag == 0) {
        // Queues this action itself, not a copy.
        PostToDeferredQueue(this);
        return 1;
    }
    // The qualified call uses the base Trigger even when a subclass overrides it.
    return QMCAction::Trigger();
}

QMCFlag QMCAction::AddDoneWatch(QMCReceiver* receiver) {
    return AddListedWatch(m_DoneWatches, receiver, &QMCReceiver::AddActionEndWatch, m_TypeId.GetValue(),
                          static_cast<std::int16_t>(m_Category.GetValue()), reinterpret_cast<std::intptr_t>(this));
}

QMCFlag QMCAction::AddRunWatch(QMCReceiver* receiver) {
    return AddListedWatch(m_RunWatches, receiver, &QMCReceiver::AddActionStartWatch, m_TypeId.GetValue(),
                          static_cast<std::int16_t>(m_Category.GetValue()), reinterpret_cast<std::intptr_t>(this));
}

QMCFlag QMCAction::RemoveDoneWatch(QMCReceiver* receiver) { return RemoveListedWatch(m_DoneWatches, receiver); }

QMCFlag QMCAction::RemoveRunWatch(QMCReceiver* receiver) { return RemoveListedWatch(m_RunWatches, receiver); }

void QMCAction::CopyWatches(const QMCAction& source) {
    // const_cast only to walk the holders with their non-const iteration; the source's lists are
    // not changed. Receivers already watching the copy are skipped by AddListedWatch.
    auto& done = const_cast<QMCWatchHolder&>(source.m_DoneWatches);
    for (QMCWatch* w = done.GetFirst(); w != nullptr; w = done.GetNext(w)) AddDoneWatch(w->GetReceiver());
    auto& run = const_cast<QMCWatchHolder&>(source.m_RunWatches);
    for (QMCWatch* w = run.GetFirst(); w != nullptr; w = run.GetNext(w)) AddRunWatch(w->GetReceiver());
    m_QueueOwned = 1;
}

void QMCAction::CopyFrom(const QMCAction& source) {
    // Copies only the listed fields. The bypass flag, m_Word2, the running and failed flags, the
    // monitor and the watches stay as they are.
    if (&source == this) return;
    m_TypeId = source.m_TypeId;
    m_Category = source.m_Category;
    m_Word1 = source.m_Word1;
    m_Owner = source.m_Owner;
    m_WaitsForEnd = source.m_WaitsForEnd;
    m_Done = source.m_Done;
    m_UseOwnerPath = source.m_UseOwnerPath;
}

QMCFlag QMCAction::IsOwnerOpen() {
    if (NeedsOwner() == 0 || m_Owner == nullptr) {
        m_Owner = nullptr;
        return 0;
    }
    // The bypass starts at 1, so an action answers 1 without any check until ClearOwnerCheckBypass
    // is called.
    if (m_OwnerCheckBypass != 0) return 1;
    // Fault mended: the owner may be gone with its page (a copy queued
    // behind the page's closing), and asking it what kind of target it is
    // read the freed object. Its address is looked for among what is open
    // first; only an owner found there is asked.
    if (ScriptStage().IsTargetHeld(m_Owner) != 0 && ScriptStage().IsTargetOpen(m_Owner) != 0) return 1;
    // Clearing the owner makes later calls answer 0 at once through the null check.
    m_Owner = nullptr;
    return 0;
}

// ---- open media players ----

namespace {

// The pointer is returned by reference so GetMediaPlayerList and DestroyMediaPlayerList share one
// slot.
QMCMediaPlayerList*& OpenPlayers() {
    static QMCMediaPlayerList* list = nullptr;
    return list;
}

// Set once the list went at the end of the title: it is destroyed only once.
bool g_OpenPlayersDestroyed = false;

}  // namespace

QMCMediaPlayerList& GetMediaPlayerList() {
    QMCMediaPlayerList*& list = OpenPlayers();
    if (list == nullptr) {
        list = new QMCMediaPlayerList();
        // The list owns its players, so deleting it deletes every player still in it. After
        // DestroyMediaPlayerList, a later call makes a fresh empty list.
        list->SetOwnsObjects(1);
    }
    return *list;
}

QMCFlag DestroyMediaPlayerList() {
    if (g_OpenPlayersDestroyed) return 0;
    g_OpenPlayersDestroyed = true;
    QMCMediaPlayerList*& list = OpenPlayers();
    delete list;
    list = nullptr;
    return 1;
}

QMCMediaPlayerBase* CreateMediaPlayerById(QMCCategoryId category) {
    std::unique_ptr<QMCMediaPlayerBase> player = Media().CreatePlayer(category.GetValue());
    // Reports kMsgInvalidResource; if that returns, the caller gets null.
    if (player == nullptr) OhNoItsAnError(kMsgInvalidResource);
    return player.release();
}

QMCMediaPlayerBase* QMCAction::OpenMediaPlayer(QMCCategoryId category, const QMCString& name, std::int32_t,
                                               std::int32_t mode) {
    QMCMediaPlayerList& players = GetMediaPlayerList();
    // Searched in order; the first player matching both name and category is reused, and Load is
    // called on it again if it has been closed.
    for (QMCMediaPlayerBase* p = players.GetHead(); p != nullptr; p = players.GetNext(p)) {
        QMCString playerName;
        p->GetName(playerName);
        if (playerName.IsEqual(name) == 0 || p->GetCategory() != category.GetValue()) continue;
        if (p->IsOpen() == 0) p->Load(this);
        p->AddAction(this);
        return p;
    }
    QMCMediaPlayerBase* player = CreateMediaPlayerById(category);
    if (player == nullptr) return nullptr;
    // A player that fails Open or Load is deleted here and never enters the list.
    if (player->Open(name, mode, this) == 0 || player->Load(this) == 0) {
        delete player;
        return nullptr;
    }
    player->AddAction(this);
    if (players.AddTail(player) == 0) {
        // The action is taken off the player before the delete, since it was added just above.
        player->RemoveAction(this);
        delete player;
        return nullptr;
    }
    return player;
}

QMCFlag QMCAction::ReleaseMediaPlayer(QMCMediaPlayerBase* player) {
    if (player == nullptr) return 0;
    // Once the title has ended its players went with their list; an action
    // that outlives it (one a service keeps) has nothing left to give back.
    if (g_OpenPlayersDestroyed && GetMediaPlayerList().FindNode(player) == nullptr) return 0;
    if (m_MediaMonitor != nullptr) {
        m_MediaMonitor->Release();
    }
    player->RemoveAction(this);
    QMCMediaPlayerList& players = GetMediaPlayerList();
    // Answers 0 while other actions still use the player, or when the list is empty. The answer is
    // 1 only when the last user left and the list gave it up.
    if (players.IsEmpty() != 0 || player->HasActions() != 0) return 0;
    return players.Remove(player) != 0 ? 1 : 0;
}

QMCFlag StopAllMedia(QMCFlag rewindAll) {
    static bool s_Running = false;
    // A nested call, such as one made while a player stops or seeks, answers 0 and leaves the
    // outer call to finish.
    if (s_Running) return 0;
    s_Running = true;
    // The queue and the message hook are emptied before stopping, so nothing queued starts media
    // again.
    ClearQueue();
    ClearHook();
    bool wasPlaying = false;
    QMCMediaPlayerList& players = GetMediaPlayerList();
    for (QMCMediaPlayerBase* p = players.GetHead(); p != nullptr; p = players.GetNext(p)) {
        if (p->IsOpen() == 0) continue;
        if (p->IsPlaying() != 0) {
            p->Stop();
            // Only a stopped player that still has actions is rewound. A player that is not
            // playing is rewound when rewindAll is set, or when it is neither stopped nor at its
            // end.
            if (p->HasActions() != 0) p->Seek(0);
            wasPlaying = true;
        } else if (rewindAll != 0 || (p->IsStopped() == 0 && p->IsAtEnd() == 0)) {
            p->Seek(0);
        }
    }
    if (wasPlaying) ClearBusy();
    s_Running = false;
    return wasPlaying ? 1 : 0;
}

QMCFlag StopPlayingMedia() {
    // Unlike StopAllMedia, it leaves the hook, rewinds nothing and has no guard against nested
    // calls.
    ClearQueue();
    bool stopped = false;
    QMCMediaPlayerList& players = GetMediaPlayerList();
    for (QMCMediaPlayerBase* p = players.GetHead(); p != nullptr; p = players.GetNext(p)) {
        if (p->IsPlaying() != 0) {
            p->Stop();
            stopped = true;
        }
    }
    return stopped ? 1 : 0;
}

QMCFlag ClearDeferredActionsAtExit() {
    ClearQueue();
    // Always answers 0.
    return 0;
}

QMCFlag IsAnyMediaPlaying() {
    QMCMediaPlayerList& players = GetMediaPlayerList();
    for (QMCMediaPlayerBase* p = players.GetHead(); p != nullptr; p = players.GetNext(p)) {
        if (p->IsPlaying() != 0) return 1;
    }
    return 0;
}

// ---- reading handlers ----

QMCFlag QMCActionList::Read(QMCArchive& archive, QMCEventTarget* owner) {
    return ReadActionList(archive, *this, owner);
}

QMCEventHandler* ReadEventHandler(QMCArchive& archive, QMCEventTarget* owner) {
    std::int16_t eventId = 0;
    if (archive.ReadEventId(eventId).Fail() != 0) return nullptr;
    // Both allocations use nothrow, so running out of memory gives null, the same as a read
    // failure.
    auto* handler = new (std::nothrow) QMCEventHandler();
    if (handler == nullptr) return nullptr;
    handler->SetEventId(eventId);
    auto* actions = new (std::nothrow) QMCActionList();
    if (actions == nullptr) {
        delete handler;
        return nullptr;
    }
    handler->SetActions(actions);
    if (actions->Read(archive, owner) == 0) {
        delete handler;
        return nullptr;
    }
    return handler;
}
