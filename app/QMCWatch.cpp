#include "app/QMCWatch.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <vector>

#include "core/QMCReceiverEnd.h"

namespace {

// Event ids below LAST_EVT and action type ids below LAST_ACT of the
// keyword tables; AllocateWatchRegistries replaces them at start-up.
constexpr std::int32_t kDefaultEventIds = 11;
constexpr std::int32_t kDefaultActionIds = 41;

struct Registry {
    std::vector<QMCWatchList*> lists;

    QMCWatchList* At(std::int32_t id) {
        if (id < 0 || id >= static_cast<std::int32_t>(lists.size())) return nullptr;
        return lists[static_cast<std::size_t>(id)];
    }
    void Resize(std::int32_t count) {
        if (count < 0) count = 0;
        while (static_cast<std::int32_t>(lists.size()) > count) {
            delete lists.back();
            lists.pop_back();
        }
        while (static_cast<std::int32_t>(lists.size()) < count) {
            auto* list = new QMCWatchList();
            list->SetOwnsObjects(1);
            lists.push_back(list);
        }
    }
};

struct Registries {
    ~Registries() {
        eventStart.Resize(0);
        eventEnd.Resize(0);
        actionStart.Resize(0);
        actionEnd.Resize(0);
    }
    Registry eventStart, eventEnd, actionStart, actionEnd;
    bool allocated = false;
    // Notifications in progress, and the watches removed meanwhile: they
    // are deleted when the outermost walk ends.
    int walking = 0;
    std::vector<QMCWatch*> removedWhileWalking;
};

Registries& R() {
    static Registries registries;
    return registries;
}

// Watches alive that call a receiver: while there are none, a receiver that
// ends has nothing to take back.
std::int32_t g_ReceiverWatches = 0;

void ForgetEndingReceiver(const QMCReceiver* receiver) {
    if (g_ReceiverWatches > 0) RemoveReceiverWatches(receiver);
}

void EnsureAllocated() {
    Registries& r = R();
    if (r.allocated) return;
    r.allocated = true;
    SetReceiverEndHandler(&ForgetEndingReceiver);
    r.eventStart.Resize(kDefaultEventIds);
    r.eventEnd.Resize(kDefaultEventIds);
    r.actionStart.Resize(kDefaultActionIds);
    r.actionEnd.Resize(kDefaultActionIds);
}

QMCWatch* Register(Registry& registry, QMCWatch* watch, std::int32_t id) {
    if (watch == nullptr) return nullptr;
    QMCWatchList* list = registry.At(id);
    if (list == nullptr || list->Add(watch) == 0) {
        delete watch;
        return nullptr;
    }
    return watch;
}

QMCWatch* MakeEvent(Registry& registry, QMCWatchCallback callback, std::int32_t id, std::int16_t filter,
                    QMCReceiver* receiver, std::intptr_t valueFilter) {
    EnsureAllocated();
    if (registry.At(id) == nullptr) return nullptr;
    auto* watch = new (std::nothrow)
        QMCWatch(QMCWatch::EventForm{}, callback, static_cast<std::int16_t>(id), filter, receiver, valueFilter);
    return Register(registry, watch, id);
}

QMCWatch* MakeAction(Registry& registry, QMCWatchCallback callback, std::int32_t id, std::int16_t filter,
                     QMCReceiver* receiver, std::intptr_t valueFilter) {
    EnsureAllocated();
    if (registry.At(id) == nullptr) return nullptr;
    auto* watch = new (std::nothrow)
        QMCWatch(QMCWatch::ActionForm{}, callback, static_cast<std::int16_t>(id), filter, receiver, valueFilter);
    return Register(registry, watch, id);
}

bool Holds(const std::vector<QMCWatch*>& watches, const QMCWatch* watch) {
    return std::find(watches.begin(), watches.end(), watch) != watches.end();
}

// What one walk knows of its list: the watches there when it began, those
// that they added during their calls (offered the notification too) and
// those that the newcomers added (left for the next notification).
struct WalkState {
    std::vector<QMCWatch*> present;
    std::vector<QMCWatch*> addedByPresent;
    std::vector<QMCWatch*> addedLater;
    std::vector<QMCWatch*> offered;

    bool Known(const QMCWatch* w) const { return Holds(present, w) || Holds(addedByPresent, w) || Holds(addedLater, w); }
    bool MayOffer(const QMCWatch* w) const {
        return !Holds(offered, w) && (Holds(present, w) || Holds(addedByPresent, w));
    }
    // Watches are appended, so those the call added are the ones at the
    // tail that the walk has not met yet.
    void MeetAdded(QMCWatchList* list, const QMCWatch* called) {
        std::vector<QMCWatch*>& into = Holds(present, called) ? addedByPresent : addedLater;
        for (QMCWatch* w = static_cast<QMCWatch*>(list->GetTail()); w != nullptr && !Known(w);
             w = static_cast<QMCWatch*>(list->GetPrev(w)))
            into.push_back(w);
    }
};

// Walks one list from the head, taking the next watch after each call
// returns: a watch removed before its turn is not offered the notification.
// A watch that one of the watches there at the start adds during its call is
// offered it too; one added by such a newcomer waits for the next
// notification, so a watch that adds another each time it is called cannot
// keep the walk going for ever. After a watch that removed itself the walk
// goes on from the head, past the watches already offered (removed watches
// are freed only when the walk is over, so the address still names that
// watch).
void NotifyList(Registry& registry, std::int32_t id, std::int16_t value, std::intptr_t sender, bool start) {
    QMCWatchList* list = registry.At(id);
    if (list == nullptr || list->IsEmpty() != 0) return;
    WalkState walk;
    walk.present.reserve(static_cast<std::size_t>(list->GetCount()));
    for (QMCWatch* w = list->GetFirst(); w != nullptr; w = list->GetNext(w)) walk.present.push_back(w);
    walk.offered.reserve(walk.present.size());

    Registries& r = R();
    ++r.walking;
    for (QMCWatch* watch = list->GetFirst(); watch != nullptr;) {
        walk.offered.push_back(watch);
        if (start) {
            watch->NotifyStart(value, sender);
        } else {
            watch->NotifyEnd(value, sender);
        }
        // The registries were freed or resized by the call: the walk ends.
        if (registry.At(id) != list) break;
        walk.MeetAdded(list, watch);
        watch = list->FindNode(watch) != nullptr ? list->GetNext(watch) : list->GetFirst();
        while (watch != nullptr && !walk.MayOffer(watch)) watch = list->GetNext(watch);
    }
    if (--r.walking == 0) {
        std::vector<QMCWatch*> removed;
        removed.swap(r.removedWhileWalking);
        for (QMCWatch* watch : removed) delete watch;
    }
}

// Unlinks the watch from the list without deleting it; 1 when it was there.
bool Unlink(QMCWatchList* list, QMCWatch* watch) {
    if (list == nullptr || list->FindNode(watch) == nullptr) return false;
    list->SetOwnsObjects(0);
    list->Remove(watch);
    list->SetOwnsObjects(1);
    return true;
}

void RemoveAll(Registry& registry, std::int32_t id) {
    QMCWatchList* list = registry.At(id);
    if (list == nullptr) return;
    while (QMCWatch* watch = list->GetFirst()) RemoveWatch(watch);
}

void RemoveReceiverFrom(Registry& registry, const QMCReceiver* receiver) {
    for (QMCWatchList* list : registry.lists) {
        while (QMCWatch* watch = list->FindByReceiver(receiver)) RemoveWatch(watch);
    }
}

std::int32_t CountIn(Registry& registry, std::int32_t id) {
    QMCWatchList* list = registry.At(id);
    return list == nullptr ? 0 : list->GetCount();
}

}  // namespace

QMCWatch::QMCWatch(EventForm, QMCWatchCallback callback, std::int16_t id, std::int16_t filter, QMCReceiver* receiver,
                   std::intptr_t valueFilter)
    : m_Kind(kEventWatch), m_Callback(callback), m_Id(id), m_Filter(filter), m_Receiver(receiver),
      m_ValueFilter(valueFilter) {
    if (m_Receiver != nullptr) ++g_ReceiverWatches;
}

QMCWatch::QMCWatch(ActionForm, QMCWatchCallback callback, std::int16_t id, std::int16_t filter, QMCReceiver* receiver,
                   std::intptr_t valueFilter)
    : m_Kind(kActionWatch), m_Callback(callback), m_Id(id), m_Filter(filter), m_Receiver(receiver),
      m_ValueFilter(valueFilter) {
    if (m_Receiver != nullptr) ++g_ReceiverWatches;
}

QMCWatch::~QMCWatch() {
    if (m_Receiver != nullptr) --g_ReceiverWatches;
    if (m_Holder != nullptr) m_Holder->Remove(this);
}

QMCWatchHolder::~QMCWatchHolder() {
    for (QMCWatch* w = GetFirst(); w != nullptr; w = GetNext(w)) w->m_Holder = nullptr;
}

QMCFlag QMCWatchHolder::Add(QMCWatch* watch) {
    if (watch == nullptr || QMCWatchList::Add(watch) == 0) return 0;
    watch->m_Holder = this;
    return 1;
}

QMCFlag QMCWatchHolder::Remove(QMCWatch* watch) {
    if (watch == nullptr || QMCWatchList::Remove(watch) == 0) return 0;
    if (watch->m_Holder == this) watch->m_Holder = nullptr;
    return 1;
}

QMCFlag QMCWatch::Notify(std::int16_t value, std::intptr_t sender, bool start) {
    if (m_Filter != 0 && m_Filter != value) return 0;
    if (m_Callback != nullptr) {
        m_Callback(this, sender);
        return 1;
    }
    if (m_ValueFilter != 0 && m_ValueFilter != sender) return 1;
    if (m_Receiver != nullptr) {
        if (start) {
            m_Receiver->OnWatchStart(this, sender);
        } else {
            m_Receiver->OnWatchEnd(this, sender);
        }
    }
    return 1;
}

QMCFlag QMCWatch::NotifyStart(std::int16_t value, std::intptr_t sender) { return Notify(value, sender, true); }

QMCFlag QMCWatch::NotifyEnd(std::int16_t value, std::intptr_t sender) { return Notify(value, sender, false); }

QMCWatch* QMCWatchList::FindByReceiver(const QMCReceiver* receiver) {
    for (QMCWatch* w = GetFirst(); w != nullptr; w = GetNext(w)) {
        if (w->GetReceiver() == receiver) return w;
    }
    return nullptr;
}

void AllocateWatchRegistries(std::int32_t eventCount, std::int32_t actionCount) {
    Registries& r = R();
    r.allocated = true;
    SetReceiverEndHandler(&ForgetEndingReceiver);
    r.eventStart.Resize(eventCount);
    r.eventEnd.Resize(eventCount);
    r.actionStart.Resize(actionCount);
    r.actionEnd.Resize(actionCount);
}

void FreeWatchRegistries() {
    Registries& r = R();
    r.eventStart.Resize(0);
    r.eventEnd.Resize(0);
    r.actionStart.Resize(0);
    r.actionEnd.Resize(0);
    r.allocated = false;
}

std::int32_t GetEventWatchIdCount() {
    EnsureAllocated();
    return static_cast<std::int32_t>(R().eventStart.lists.size());
}

std::int32_t GetActionWatchIdCount() {
    EnsureAllocated();
    return static_cast<std::int32_t>(R().actionStart.lists.size());
}

QMCWatch* QMCReceiver::AddEventStartWatch(std::int32_t eventId, std::int16_t filter, std::intptr_t valueFilter) {
    return MakeEvent(R().eventStart, nullptr, eventId, filter, this, valueFilter);
}

QMCWatch* QMCReceiver::AddEventEndWatch(std::int32_t eventId, std::int16_t filter, std::intptr_t valueFilter) {
    return MakeEvent(R().eventEnd, nullptr, eventId, filter, this, valueFilter);
}

QMCWatch* QMCReceiver::AddActionStartWatch(std::int32_t actionTypeId, std::int16_t filter,
                                           std::intptr_t valueFilter) {
    return MakeAction(R().actionStart, nullptr, actionTypeId, filter, this, valueFilter);
}

QMCWatch* QMCReceiver::AddActionEndWatch(std::int32_t actionTypeId, std::int16_t filter, std::intptr_t valueFilter) {
    return MakeAction(R().actionEnd, nullptr, actionTypeId, filter, this, valueFilter);
}

QMCWatch* AddEventStartCallback(QMCWatchCallback callback, std::int32_t eventId, std::int16_t filter,
                                std::intptr_t valueFilter) {
    return MakeEvent(R().eventStart, callback, eventId, filter, nullptr, valueFilter);
}

QMCWatch* AddEventEndCallback(QMCWatchCallback callback, std::int32_t eventId, std::int16_t filter,
                              std::intptr_t valueFilter) {
    return MakeEvent(R().eventEnd, callback, eventId, filter, nullptr, valueFilter);
}

QMCWatch* AddActionStartCallback(QMCWatchCallback callback, std::int32_t actionTypeId, std::int16_t filter,
                                 std::intptr_t valueFilter) {
    return MakeAction(R().actionStart, callback, actionTypeId, filter, nullptr, valueFilter);
}

QMCWatch* AddActionEndCallback(QMCWatchCallback callback, std::int32_t actionTypeId, std::int16_t filter,
                               std::intptr_t valueFilter) {
    return MakeAction(R().actionEnd, callback, actionTypeId, filter, nullptr, valueFilter);
}

void QMCReceiver::NotifyEventStartWatches(std::int32_t eventId, std::int16_t value, std::intptr_t sender) {
    NotifyList(R().eventStart, eventId, value, sender, true);
}

void QMCReceiver::NotifyEventEndWatches(std::int32_t eventId, std::int16_t value, std::intptr_t sender) {
    NotifyList(R().eventEnd, eventId, value, sender, false);
}

void QMCReceiver::NotifyActionStartWatches(std::int32_t actionTypeId, std::int16_t value, std::intptr_t sender) {
    NotifyList(R().actionStart, actionTypeId, value, sender, true);
}

void QMCReceiver::NotifyActionEndWatches(std::int32_t actionTypeId, std::int16_t value, std::intptr_t sender) {
    NotifyList(R().actionEnd, actionTypeId, value, sender, false);
}

QMCFlag RemoveWatch(QMCWatch* watch) {
    if (watch == nullptr) return 0;
    Registries& r = R();
    // The lists are searched by address before the watch is touched, so a
    // watch that is no longer registered (an owner that kept its pointer
    // after the registries were emptied) is refused safely.
    bool found = false;
    for (Registry* registry : {&r.eventStart, &r.eventEnd, &r.actionStart, &r.actionEnd}) {
        for (QMCWatchList* list : registry->lists) {
            if (Unlink(list, watch)) found = true;
        }
    }
    if (!found) return 0;
    if (r.walking > 0) {
        r.removedWhileWalking.push_back(watch);
    } else {
        delete watch;
    }
    return 1;
}

void RemoveAllEventStartWatches(std::int32_t eventId) { RemoveAll(R().eventStart, eventId); }
void RemoveAllEventEndWatches(std::int32_t eventId) { RemoveAll(R().eventEnd, eventId); }
void RemoveAllActionStartWatches(std::int32_t actionTypeId) { RemoveAll(R().actionStart, actionTypeId); }
void RemoveAllActionEndWatches(std::int32_t actionTypeId) { RemoveAll(R().actionEnd, actionTypeId); }

void RemoveReceiverWatches(const QMCReceiver* receiver) {
    if (receiver == nullptr) return;
    Registries& r = R();
    RemoveReceiverFrom(r.actionStart, receiver);
    RemoveReceiverFrom(r.actionEnd, receiver);
    RemoveReceiverFrom(r.eventStart, receiver);
    RemoveReceiverFrom(r.eventEnd, receiver);
}

std::int32_t CountEventStartWatches(std::int32_t eventId) { return CountIn(R().eventStart, eventId); }
std::int32_t CountEventEndWatches(std::int32_t eventId) { return CountIn(R().eventEnd, eventId); }
std::int32_t CountActionStartWatches(std::int32_t actionTypeId) { return CountIn(R().actionStart, actionTypeId); }
std::int32_t CountActionEndWatches(std::int32_t actionTypeId) { return CountIn(R().actionEnd, actionTypeId); }
