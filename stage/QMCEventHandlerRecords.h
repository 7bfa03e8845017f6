// Event handler records: the reading, copying and comparing of the
// records that tie a script event (on_click, on_open ...) to its action
// list, for every event target's handler list (display objects, panels,
// pages). A stored handler list is a 32-bit count, then per record a
// 16-bit event id and the record's action list.
#pragma once

#include <cstdint>

#include "app/QMCEventHandler.h"
#include "core/QMCObject.h"
#include "script/QMCScriptTypeIds.h"

class QMCArchive;
class QMCEventTarget;

// One record: the event id, then the action list read with the owner.
// 1 on success; 0 when the list cannot be made or read (the handler then
// keeps no list).
QMCFlag ReadEventHandler(QMCEventHandler& handler, QMCArchive& archive, QMCEventTarget* owner);

// The counted list of records, appended to `list`. 0 at the first record
// that fails (the records read before it stay) or when the count cannot
// fit the data that is left; 1 after the last.
QMCFlag ReadEventHandlerList(QMCEventHandlerList& list, QMCArchive& archive, QMCEventTarget* owner);

// Makes `target` a copy of `source`: a new action list holding a copy of
// every action of the source's (an action that cannot be copied is
// skipped), then the source's event id.
void CopyEventHandler(QMCEventHandler& target, const QMCEventHandler& source);

// Equal action lists (same length, pairwise the same type and parameters).
QMCFlag EventHandlersEqual(const QMCEventHandler& a, const QMCEventHandler& b);
// The same number of records, each pair equal in list order.
QMCFlag EventHandlerListsEqual(QMCEventHandlerList& a, QMCEventHandlerList& b);

// The event whose keyword equals the name, ignoring case, among NULL_EVT up
// to (not including) LAST_EVT; NULL_EVT when none matches.
QMCEventId LookupEventId(const char* name);
