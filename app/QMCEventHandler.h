// One event handler: an event id and the list of actions it triggers, read
// from the page data (the script engine reads it, ReadEventHandler in
// script/QMCAction.h). The action list is an owning QMCObList whose members
// are script actions (QMCActionBase); deleting the handler deletes the list
// and through it the actions.
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"

class QMCActionBase;

class QMCEventHandler : public QMCObject {
public:
    QMCEventHandler() = default;
    QMCEventHandler(const QMCEventHandler&) = delete;
    QMCEventHandler& operator=(const QMCEventHandler&) = delete;
    ~QMCEventHandler() override;

    std::int16_t GetEventId() const { return m_EventId; }
    void SetEventId(std::int16_t id) { m_EventId = id; }
    // The action list; null when the handler has none.
    QMCObList* GetActions() const { return m_Actions; }
    // Takes the list (deleting any previous one).
    void SetActions(QMCObList* actions);
    // Gives the list up without deleting it.
    QMCObList* DetachActions();

private:
    std::int16_t m_EventId = 0;
    QMCObList* m_Actions = nullptr;
};

// An owning list of QMCEventHandler objects, in the order of the page data.
class QMCEventHandlerList : public QMCObList {
public:
    QMCEventHandler* GetHead() { return static_cast<QMCEventHandler*>(QMCObList::GetHead()); }
    QMCEventHandler* GetNext(QMCEventHandler* h) { return static_cast<QMCEventHandler*>(QMCObList::GetNext(h)); }
    QMCFlag AddTail(QMCEventHandler* h) { return QMCObList::AddTail(h); }
};
