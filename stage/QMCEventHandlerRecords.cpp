/*
 * Reads handler records from an archive, copies one handler into another, compares handlers and
 * handler lists, and maps an event keyword to its id. Reading builds each handler and its action
 * list under unique_ptr and hands ownership on only after the read succeeds, so a record that
 * fails is freed rather than left half-attached. The list reader checks the count against the
 * bytes left before it allocates anything. Comparison walks both lists by index and matches
 * actions by type id before comparing their parameters, while copying goes through the action
 * factory's copy and delete.
 */
#include "stage/QMCEventHandlerRecords.h"

#include <memory>
#include <new>

#include "core/QMCArchive.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCTemplateStore.h"

QMCFlag ReadEventHandler(QMCEventHandler& handler, QMCArchive& archive, QMCEventTarget* owner) {
    std::int16_t eventId = 0;
    // Cleared first, so a handler whose read fails holds no action list.
    handler.SetActions(nullptr);
    if (archive.ReadEventId(eventId).Fail() != 0) return 0;
    handler.SetEventId(eventId);
    std::unique_ptr<QMCActionList> actions(new (std::nothrow) QMCActionList());
    if (actions == nullptr || actions->Read(archive, owner) == 0) return 0;
    handler.SetActions(actions.release());
    return 1;
}

QMCFlag ReadEventHandlerList(QMCEventHandlerList& list, QMCArchive& archive, QMCEventTarget* owner) {
    std::int32_t count = 0;
    if (archive.ReadCount(count).Fail() != 0) return 0;
    // A zero or negative count is an empty list, not an error.
    if (count <= 0) return 1;
    // Every record takes at least its event id and its action count.
    if (static_cast<std::uint32_t>(count) > archive.Remaining() / kHandlerRecordMinSize) return 0;
    // The check above divides instead of multiplying, so a huge count cannot overflow. Were the
    // minimum 4 bytes a record, 10 bytes left gives 10/4 = 2, and a count of 3 is refused before
    // any handler is made.
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<QMCEventHandler> handler(new (std::nothrow) QMCEventHandler());
        if (handler == nullptr || ReadEventHandler(*handler, archive, owner) == 0) return 0;
        // A handler the list refuses is still freed by its unique_ptr, because ownership passes
        // only after AddTail succeeds.
        if (list.AddTail(handler.get()) == 0) return 0;
        static_cast<void>(handler.release());  // the list's now
    }
    return 1;
}

void CopyEventHandler(QMCEventHandler& target, const QMCEventHandler& source) {
    // The target's list is replaced even when the source has none, so the copy then holds an empty
    // list, or none if allocation failed.
    auto* actions = new (std::nothrow) QMCActionList();
    target.SetActions(actions);
    if (actions != nullptr && source.GetActions() != nullptr) {
        QMCObList* from = source.GetActions();
        for (QMCObject* o = from->GetHead(); o != nullptr; o = from->GetNext(o)) {
            QMCAction* copy = CopyAction(*static_cast<QMCAction*>(o));
            if (copy == nullptr) continue;
            // Nothing else owns a copy the new list refuses, so it is deleted here.
            if (actions->AddTail(copy) == 0) DeleteAction(copy);
        }
    }
    target.SetEventId(source.GetEventId());
}

QMCFlag EventHandlersEqual(const QMCEventHandler& a, const QMCEventHandler& b) {
    QMCObList* x = a.GetActions();
    QMCObList* y = b.GetActions();
    // A missing list counts as empty, so a handler with none equals one with an empty list.
    const std::int32_t countX = x != nullptr ? x->GetCount() : 0;
    const std::int32_t countY = y != nullptr ? y->GetCount() : 0;
    if (countX != countY) return 0;
    for (std::int32_t i = 0; i < countX; ++i) {
        auto* p = static_cast<QMCAction*>(x->GetAt(i));
        auto* q = static_cast<QMCAction*>(y->GetAt(i));
        // Types are compared first because ActionsEqual takes a single type for both actions.
        const QMCActionTypeId type = GetActionTypeId(*p);
        if (type != GetActionTypeId(*q) || ActionsEqual(type, p, q) == 0) return 0;
    }
    return 1;
}

QMCFlag EventHandlerListsEqual(QMCEventHandlerList& a, QMCEventHandlerList& b) {
    if (a.GetCount() != b.GetCount()) return 0;
    // Walk by index: the two lists may be one list, which has one cursor.
    for (std::int32_t i = 0; i < a.GetCount(); ++i) {
        auto* x = static_cast<QMCEventHandler*>(a.GetAt(i));
        auto* y = static_cast<QMCEventHandler*>(b.GetAt(i));
        if (x == nullptr || y == nullptr || EventHandlersEqual(*x, *y) == 0) return 0;
    }
    return 1;
}

QMCEventId LookupEventId(const char* name) {
    // A null name gives NULL_EVT without a lookup.
    if (name == nullptr) return g_Evt_NULL_EVT;
    return FindEventId(QMCBaseString(name));
}
