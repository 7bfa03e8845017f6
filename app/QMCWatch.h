// Watches: observers, from outside, of an event id being fired or of a
// script action of some type starting or finishing. Four global registries
// (event start, event end, action start, action end) hold one watch list per
// id. A watch either calls a plain callback or the receiver's OnWatchStart /
// OnWatchEnd; the registering and notifying operations are QMCReceiver
// methods (core/QMCObject.h), the rest are free functions here.
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"

class QMCWatch;
class QMCWatchHolder;
using QMCWatchCallback = void (*)(QMCWatch* watch, std::intptr_t sender);

class QMCWatch : public QMCObject {
public:
    enum Kind : std::int32_t { kActionWatch = 0, kEventWatch = 1 };
    struct EventForm {};
    struct ActionForm {};

    QMCWatch(EventForm, QMCWatchCallback callback, std::int16_t id, std::int16_t filter, QMCReceiver* receiver,
             std::intptr_t valueFilter);
    QMCWatch(ActionForm, QMCWatchCallback callback, std::int16_t id, std::int16_t filter, QMCReceiver* receiver,
             std::intptr_t valueFilter);
    ~QMCWatch() override;

    std::int16_t GetId() const { return m_Id; }
    std::int16_t GetFilter() const { return m_Filter; }
    std::intptr_t GetValueFilter() const { return m_ValueFilter; }
    QMCWatchCallback GetCallback() const { return m_Callback; }
    void SetCallback(QMCWatchCallback callback) { m_Callback = callback; }
    void SetKind(std::int32_t kind) { m_Kind = kind; }
    QMCFlag IsActionWatch() const { return m_Kind == kActionWatch ? 1 : 0; }
    QMCFlag IsEventWatch() const { return m_Kind == kEventWatch ? 1 : 0; }
    QMCReceiver* GetReceiver() const { return m_Receiver; }

    // Offers one notification: 0 when the filter refuses the value, else 1
    // (the callback or the receiver was called unless the value filter
    // refused the sender).
    QMCFlag NotifyStart(std::int16_t value, std::intptr_t sender);
    QMCFlag NotifyEnd(std::int16_t value, std::intptr_t sender);

private:
    friend class QMCWatchHolder;
    QMCFlag Notify(std::int16_t value, std::intptr_t sender, bool start);

    // The holder list it is in besides the registries (see QMCWatchHolder).
    QMCWatchHolder* m_Holder = nullptr;

    std::int32_t m_Kind;
    QMCWatchCallback m_Callback;
    std::int16_t m_Id;
    std::int16_t m_Filter;
    QMCReceiver* m_Receiver;
    std::intptr_t m_ValueFilter;
};

class QMCWatchList : public QMCObList {
public:
    QMCWatch* GetFirst() { return static_cast<QMCWatch*>(QMCObList::GetHead()); }
    QMCWatch* GetNext(QMCWatch* watch) { return static_cast<QMCWatch*>(QMCObList::GetNext(watch)); }
    QMCFlag Add(QMCWatch* watch) { return QMCObList::AddTail(watch); }
    QMCFlag Remove(QMCWatch* watch) { return QMCObList::Remove(watch); }
    // The first watch whose receiver is the object; null when none.
    QMCWatch* FindByReceiver(const QMCReceiver* receiver);
};

// The watches that an object filed for others on itself (an action's done
// and run watches), which the object removes when it ends. The registries
// may delete such a watch first (its receiver went, or the registries were
// freed): the watch then leaves this list as it is deleted, so the list
// never holds a freed watch. Not owning.
class QMCWatchHolder : public QMCWatchList {
public:
    QMCWatchHolder() { SetOwnsObjects(0); }
    ~QMCWatchHolder() override;
    QMCWatchHolder(const QMCWatchHolder&) = delete;
    QMCWatchHolder& operator=(const QMCWatchHolder&) = delete;
    QMCFlag Add(QMCWatch* watch);
    QMCFlag Remove(QMCWatch* watch);
};

// Sizes the registries: one list per event id below `eventCount` and per
// action type id below `actionCount` (the keyword numbering calls it at
// start-up). Existing watches of ids that stay inside are kept. Until it is
// called the registries take event ids 0-10 and action ids 0-40.
void AllocateWatchRegistries(std::int32_t eventCount, std::int32_t actionCount);
// Deletes every watch and the lists (shut-down; tests).
void FreeWatchRegistries();
std::int32_t GetEventWatchIdCount();
std::int32_t GetActionWatchIdCount();

// Callback watches (no receiver).
QMCWatch* AddEventStartCallback(QMCWatchCallback callback, std::int32_t eventId, std::int16_t filter,
                                std::intptr_t valueFilter);
QMCWatch* AddEventEndCallback(QMCWatchCallback callback, std::int32_t eventId, std::int16_t filter,
                              std::intptr_t valueFilter);
QMCWatch* AddActionStartCallback(QMCWatchCallback callback, std::int32_t actionTypeId, std::int16_t filter,
                                 std::intptr_t valueFilter);
QMCWatch* AddActionEndCallback(QMCWatchCallback callback, std::int32_t actionTypeId, std::int16_t filter,
                               std::intptr_t valueFilter);

// Takes the watch out of both lists of its kind and id and deletes it. A
// watch removed while a notification walks its list (it may be the watch
// being called) is deleted once the walk is over and is offered nothing
// further. Answers 1 when it was registered.
QMCFlag RemoveWatch(QMCWatch* watch);
void RemoveAllEventStartWatches(std::int32_t eventId);
void RemoveAllEventEndWatches(std::int32_t eventId);
void RemoveAllActionStartWatches(std::int32_t actionTypeId);
void RemoveAllActionEndWatches(std::int32_t actionTypeId);
// Removes every watch of the receiver from all four registries.
void RemoveReceiverWatches(const QMCReceiver* receiver);
// Number of watches in one list (tests and diagnostics); 0 outside.
std::int32_t CountEventStartWatches(std::int32_t eventId);
std::int32_t CountEventEndWatches(std::int32_t eventId);
std::int32_t CountActionStartWatches(std::int32_t actionTypeId);
std::int32_t CountActionEndWatches(std::int32_t actionTypeId);
