#include "script/QMCScriptEngine.h"

#include <new>

#include "app/QMCEventScriptService.h"
#include "app/QMCEventTarget.h"
#include "core/QMCArchive.h"
#include "script/QMCBuiltins.h"
#include "script/QMCScript.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"

namespace {

class NoSprites final : public QMCSpriteService {
public:
    QMCFlag IsSprite(QMCEventTarget*) override { return 0; }
    QMCFlag GetObjectRect(QMCEventTarget*, QMCRect&) override { return 0; }
    QMCFlag HitTest(QMCEventTarget*, const QMCPoint&) override { return 0; }
    QMCFlag GetSpritePoint(QMCEventTarget*, std::int32_t, QMCPoint&) override { return 0; }
    QMCFlag GetSpriteRect(QMCEventTarget*, std::int32_t, QMCRect&) override { return 0; }
    QMCFlag SetSpritePoint(QMCEventTarget*, std::int32_t, const QMCPoint&) override { return 0; }
    QMCFlag SetSpriteRect(QMCEventTarget*, std::int32_t, const QMCRect&) override { return 0; }
    QMCFlag GetSpriteState(QMCEventTarget*, QMCSpriteState&) override { return 0; }
    void RedrawSpritePanels() override {}
};

// An event target's local scope: procedures and scripts (kinds 5 and 6)
// push theirs only while they run; every other scope joins the registry
// for as long as it lives.
QMCFlag ReadTargetScope(QMCArchive& archive, QMCEventTarget* target, QMCObject*& scopeOut) {
    QMCScriptScope* scope = new (std::nothrow) QMCScriptScope(target);
    if (scope == nullptr) return 0;
    scopeOut = scope;
    const std::int32_t kind = target != nullptr ? target->GetKind() : 0;
    if (kind != 5 && kind != 6) GetScopeRegistry().Push(scope);
    return scope->Read(archive);
}

// Fault mended: an object whose scope the registry held left the scope
// there when the object went, and the variable look-ups that walk the
// registry later read a scope whose object was freed (a use after free). A
// scope leaves the registry when it is deleted, so its owner always deletes
// it: no registered scope outlives the object it belongs to.
QMCFlag IsScopeKeptByRegistry(QMCObject*) { return 0; }

// The event road's view of the scripts: the handlers of the template store
// loaded, the suppressed action types and the targets' scopes.
class ScriptEventRoad final : public QMCEventScriptService {
public:
    QMCObList* TemplateHandlers(std::int32_t templateId) override {
        QMCTemplateStore* store = GetCurrentTemplateStore();
        return store != nullptr ? store->GetTemplateHandlers(templateId) : nullptr;
    }
    QMCObList* GlobalHandlers() override {
        QMCTemplateStore* store = GetCurrentTemplateStore();
        return store != nullptr ? &store->GetGlobalHandlers() : nullptr;
    }
    QMCFlag IsActionTypeSuppressed(std::int32_t actionTypeId) override {
        return ::IsActionTypeSuppressed(QMCActionTypeId(actionTypeId));
    }
    QMCFlag ReadScope(QMCArchive& archive, QMCEventTarget* target, QMCObject*& scope) override {
        return ReadTargetScope(archive, target, scope);
    }
    QMCFlag IsScopeRegistered(QMCObject* scope) override { return IsScopeKeptByRegistry(scope); }
};

}  // namespace

QMCFlag ReadGlobalScriptTables(QMCArchive& archive) {
    QMCScopeRegistry& registry = GetScopeRegistry();
    QMCScriptScope* first = registry.GetGlobalScope(0);
    QMCScriptScope* second = registry.GetGlobalScope(1);
    if (first == nullptr || second == nullptr) return 0;
    first->GetVariables().RemoveAll();
    first->GetProcedures().RemoveAll();
    second->GetVariables().RemoveAll();
    second->GetProcedures().RemoveAll();
    if (first->GetVariables().Read(archive) == 0) return 0;
    if (second->GetVariables().Read(archive) == 0) return 0;
    if (second->GetProcedures().Read(archive, nullptr) == 0) return 0;
    return GetBuiltinTable().Read(archive);
}

void ReleaseGlobalScriptTables() {
    GetScopeRegistry().RemoveGlobalScopes();
    GetBuiltinTable().RemoveAll();
    GetScriptBudget().AllowBoxAgain();
}

QMCEventScriptService& GetScriptEvents() {
    static ScriptEventRoad service;
    return service;
}

QMCSpriteService& GetNoSprites() {
    static NoSprites none;
    return none;
}

void InstallScriptEngine() {
    RegisterCommandAction();
}
