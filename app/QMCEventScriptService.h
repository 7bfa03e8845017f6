// What the event road (QMCEventTarget::FireEvent) and the deferred queue
// need of the script layer above the framework: the handlers of the
// template store loaded, the suppression flags of the action types, and
// the local script scopes of the event targets. The script layer
// implements it; the program registers it (core/QMCService.h).
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCService.h"

class QMCArchive;
class QMCEventTarget;

class QMCEventScriptService {
public:
    static constexpr const char* kServiceName = "event scripts";
    virtual ~QMCEventScriptService() = default;

    // The handlers of a template definition (null when the store has no
    // such template) and the global handlers of the page data (null when no
    // page data is loaded). The lists hold QMCEventHandler objects.
    virtual QMCObList* TemplateHandlers(std::int32_t templateId) = 0;
    virtual QMCObList* GlobalHandlers() = 0;
    // The suppression flag of an action type (non-zero: skip its actions).
    virtual QMCFlag IsActionTypeSuppressed(std::int32_t actionTypeId) = 0;
    // Reads an object's local script scope after its flag (the archive is
    // positioned at the scope); answers the scope in `scope` and success.
    virtual QMCFlag ReadScope(QMCArchive& archive, QMCEventTarget* target, QMCObject*& scope) = 0;
    // Whether the script scope registry still holds the scope (the target
    // then does not delete it).
    virtual QMCFlag IsScopeRegistered(QMCObject* scope) = 0;
};

inline QMCEventScriptService& EventScripts() { return QMCService<QMCEventScriptService>::Get(); }
