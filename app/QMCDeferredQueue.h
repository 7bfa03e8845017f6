// The deferred action queue and the modal media wait.
//
// Script actions never run inside the event dispatch that triggers them: a
// triggered copy is put on the one QMCDeferredQueue (held by the main
// frame), which posts itself to the main window as WM_USER (lParam = the
// queue); the main window procedure calls Run when that message arrives.
// The queue is a stack of levels: an action that must finish before the
// next starts gets a level of its own, and whatever it triggers while it
// runs lands there and is worked off first, so handlers run in order and
// depth first although media actions finish long after they start.
//
// QMCMediaWait plays one animation action modally: it captures the mouse
// and runs a private message loop that lets the sound-completion message
// through until the animation has ended.
#pragma once

#include <cstdint>

#include "app/QMCActionBase.h"
#include "app/QMCEventTarget.h"
#include "core/QMCObList.h"
#include "platform/win_types.h"

// One level: a list of actions. It never deletes by its own flag: Remove
// deletes exactly the queue-owned actions, Detach never deletes.
class QMCDeferredLevel : public QMCObList {
public:
    QMCDeferredLevel() { SetOwnsObjects(0); }
    QMCActionBase* GetHead() { return static_cast<QMCActionBase*>(QMCObList::GetHead()); }
    QMCActionBase* GetTail() { return static_cast<QMCActionBase*>(QMCObList::GetTail()); }
    QMCActionBase* GetNext(QMCActionBase* a) { return static_cast<QMCActionBase*>(QMCObList::GetNext(a)); }
    QMCActionBase* GetPrev(QMCActionBase* a) { return static_cast<QMCActionBase*>(QMCObList::GetPrev(a)); }
    QMCFlag AddTail(QMCActionBase* a) { return QMCObList::AddTail(a); }
    QMCFlag AddHead(QMCActionBase* a) { return QMCObList::AddHead(a); }
    // Takes the action out; deletes it when it is queue-owned.
    QMCFlag Remove(QMCActionBase* action);
    // Takes the action out without deleting it.
    QMCFlag Detach(QMCActionBase* action);
    // Removes every done action; answers the number left.
    std::int32_t DropDone();
    // Number of actions not done (also kept in the pending counter).
    std::int32_t CountPending();
    std::int32_t GetPendingCounter() const { return m_Pending; }

private:
    std::int32_t m_Pending = 0;
};

class QMCDeferredLevelList : public QMCObList {
public:
    QMCDeferredLevel* GetHead() { return static_cast<QMCDeferredLevel*>(QMCObList::GetHead()); }
    QMCDeferredLevel* GetTail() { return static_cast<QMCDeferredLevel*>(QMCObList::GetTail()); }
    QMCDeferredLevel* GetNext(QMCDeferredLevel* l) { return static_cast<QMCDeferredLevel*>(QMCObList::GetNext(l)); }
    QMCDeferredLevel* GetPrev(QMCDeferredLevel* l) { return static_cast<QMCDeferredLevel*>(QMCObList::GetPrev(l)); }
    QMCFlag AddTail(QMCDeferredLevel* l) { return QMCObList::AddTail(l); }
};

class QMCDeferredQueue : public QMCEventTarget {
public:
    // The first queue made is the process's queue (GetInstance) until it is
    // destroyed.
    QMCDeferredQueue();
    ~QMCDeferredQueue() override;
    static QMCDeferredQueue* GetInstance();
    // The queue at that address while it is alive, else null (a run request
    // names its queue by address).
    static QMCDeferredQueue* FindLive(std::intptr_t value);

    // An action of the queue became done: drop it when it is not
    // queue-owned, then schedule the queue again.
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;
    // Works the queue off (the main window calls it for WM_USER). Returns
    // at once when the queue is already running further up the stack.
    virtual void Run();
    // Empties the queue (the argument is not used): every action but the
    // running one is marked done and removed; the running one is kept at the
    // tail of the base level.
    virtual void Clear(QMCFlag flag = 0);

    // Appends (Enqueue) or prepends (EnqueueFirst) the action to the newest
    // level, clearing its done flag; null is ignored.
    void Enqueue(QMCActionBase* action);
    void EnqueueFirst(QMCActionBase* action);
    // Takes the action out of whichever level holds it (deleting it when
    // queue-owned); 0 when it is not queued or is running now.
    QMCFlag Remove(QMCActionBase* action);
    // Posts WM_USER to the main window unless a post is already waiting.
    void Schedule();

    QMCFlag IsCurrent(const QMCActionBase* action) const;
    QMCActionBase* GetCurrentAction() const { return m_CurrentAction; }
    // Over all levels: actions not done / actions neither done nor running.
    std::int32_t GetPendingCount();
    std::int32_t GetWaitingCount();
    std::int32_t GetLevelCount() { return m_Levels.GetCount(); }
    QMCDeferredLevelList& GetLevels() { return m_Levels; }
    QMCFlag IsPosted() const { return m_Posted; }

    // Answers whether the newest level has work (see the source).
    QMCFlag SelectLevel();
    QMCFlag HasConflict(QMCActionBase* action);

private:
    QMCFlag AddLevel();
    void StartAction(QMCActionBase* action);

    QMCDeferredLevelList m_Levels;
    QMCActionBase* m_CurrentAction = nullptr;
    QMCDeferredLevel* m_CurrentLevel = nullptr;
    QMCFlag m_Posted = 0;
    // Set while Clear marks actions done, so that their end notices do not
    // reshape the levels being emptied.
    bool m_Clearing = false;
};

class QMCMediaWait : public QMCEventTarget {
public:
    QMCMediaWait();
    ~QMCMediaWait() override;

    // A media notification forwarded by the main frame's hook.
    void HandleMessage(const QMCWindowMessage& message) override;
    // Makes and opens the animation action (the media service's); 0 when it
    // cannot.
    virtual QMCFlag OpenAnimation(const QMCString& name, QMCEventTarget* owner);
    // Takes an action made elsewhere (owned from now on).
    void SetAction(QMCActionBase* action);
    QMCActionBase* GetAction() const { return m_Action; }
    // Plays the action and waits for the end of its media; 1 when it played
    // and waited.
    QMCFlag PlayAndWait();
    QMCFlag IsWaiting() const { return m_Waiting; }

private:
    QMCActionBase* m_Action = nullptr;
    QMCFlag m_Waiting = 0;
};
