/*
 * Reads and holds script scopes, and keeps the process-wide registry list that name lookups walk
 * from its tail (the innermost scope) back to its head, where the two global scopes sit. Scopes
 * are pushed onto the tail and unlink themselves in their destructors. The registry's destructor
 * sets a module flag first, so the scopes it deletes do not reach back into the registry being
 * destroyed. Variable lookups filter by the owning page window or panel through the script stage
 * service.
 */
#include "script/QMCScriptScope.h"

#include <new>

#include "app/QMCEventTarget.h"
#include "core/QMCArchive.h"
#include "script/QMCProcedure.h"
#include "script/QMCScriptServices.h"

namespace {

bool g_RegistryGone = false;

}  // namespace

QMCProcedure* QMCProcedureList::GetHead() { return static_cast<QMCProcedure*>(QMCObList::GetHead()); }
QMCProcedure* QMCProcedureList::GetNext(QMCProcedure* procedure) {
    return static_cast<QMCProcedure*>(QMCObList::GetNext(procedure));
}
QMCFlag QMCProcedureList::AddTail(QMCProcedure* procedure) { return QMCObList::AddTail(procedure); }

QMCFlag QMCProcedureList::Read(QMCArchive& archive, QMCEventTarget* owner) {
    std::int32_t count = 0;
    if (archive.ReadCount(count).Fail()) return 0;
    // A stored procedure takes at least 58 bytes (its numbers, the scope
    // flag and an empty body).
    if (count > 0 && static_cast<std::uint64_t>(count) * 58u > archive.Remaining()) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        QMCProcedure* procedure = new (std::nothrow) QMCProcedure();
        if (procedure == nullptr) return 0;
        // When a procedure fails, only that one is deleted here; the procedures already added stay
        // in the list.
        if (procedure->Read(archive, owner) == 0 || AddTail(procedure) == 0) {
            delete procedure;
            return 0;
        }
    }
    return 1;
}

QMCScriptScope::~QMCScriptScope() {
    if (!g_RegistryGone) GetScopeRegistry().Remove(this);
}

QMCFlag QMCScriptScope::Read(QMCArchive& archive) {
    if (m_Variables.Read(archive) == 0) return 0;
    return m_Procedures.Read(archive, m_Owner);
}

QMCScopeRegistry::QMCScopeRegistry() {
    AddTail(new QMCScriptScope());
    AddTail(new QMCScriptScope());
}

QMCScopeRegistry::~QMCScopeRegistry() {
    // The scopes being deleted must not look for the registry any more.
    g_RegistryGone = true;
    while (QMCObject* scope = GetHead()) {
        // The unlink runs with ownership off, so the delete below is what frees the scope.
        SetOwnsObjects(0);
        QMCObList::Remove(scope);
        SetOwnsObjects(1);
        delete scope;
    }
}

QMCScriptScope* QMCScopeRegistry::GetGlobalScope(std::int32_t which) {
    // The index counts from the head, so it names a global scope only while the two globals are
    // the first entries.
    return static_cast<QMCScriptScope*>(GetAt(which));
}

void QMCScopeRegistry::RemoveGlobalScopes() {
    for (int k = 0; k < 2; ++k) {
        QMCScriptScope* scope = static_cast<QMCScriptScope*>(GetHead());
        if (scope == nullptr) break;
        Remove(scope);
        delete scope;
    }
    // Fresh, empty global scopes in front for the next page data.
    QMCScriptScope* second = new (std::nothrow) QMCScriptScope();
    QMCScriptScope* first = new (std::nothrow) QMCScriptScope();
    // Adding second before first, both at the head, leaves first at index 0 and second at index 1;
    // a scope that fails to allocate or to link is simply absent.
    if (second != nullptr && AddHead(second) == 0) delete second;
    if (first != nullptr && AddHead(first) == 0) delete first;
}

void QMCScopeRegistry::Remove(QMCScriptScope* scope) {
    const QMCFlag owns = GetOwnsObjects();
    // Ownership is switched off for the unlink and then restored to its earlier value, so the
    // caller keeps the scope.
    SetOwnsObjects(0);
    QMCObList::Remove(scope);
    SetOwnsObjects(owns);
}

QMCFlag QMCScopeRegistry::Holds(const QMCObject* scope) const {
    for (QMCObListNode* node = m_Head; node != nullptr; node = node->m_Next) {
        if (node->m_Object == scope) return 1;
    }
    return 0;
}

QMCScriptVariable* QMCScopeRegistry::FindVariable(std::int32_t id, std::int32_t panelId, std::int32_t pageId) {
    for (QMCObListNode* node = m_Tail; node != nullptr; node = node->m_Prev) {
        QMCScriptScope* scope = static_cast<QMCScriptScope*>(node->m_Object);
        QMCScriptVariable* variable = scope->GetVariables().Find(id);
        if (variable == nullptr) continue;
        QMCEventTarget* owner = scope->GetOwner();
        // Global scopes (no owner) match at once, and so does any scope when both ids are -1;
        // otherwise only page-window and panel owners can match. Example: panelId 5 with pageId -1
        // skips page-window scopes and takes the innermost panel-owned scope whose panel id is 5;
        // giving pageId 7 as well also requires that panel's page window to show page 7.
        if (owner == nullptr || (panelId == -1 && pageId == -1)) return variable;
        const std::int32_t kind = owner->GetKind();
        if (kind != kPageWindowKind && kind != kPanelKind) continue;
        QMCScriptStageService& stage = ScriptStage();
        if (panelId == -1 && kind == kPageWindowKind) {
            QMCPageWindow* window = stage.AsPageWindow(owner);
            if (window != nullptr && stage.GetPageId(window) == pageId) return variable;
        }
        if (kind == kPanelKind && stage.GetPanelId(owner) == panelId) {
            if (pageId == -1) return variable;
            QMCPageWindow* window = stage.GetPanelPageWindow(owner);
            if (window != nullptr && stage.GetPageId(window) == pageId) return variable;
        }
    }
    return nullptr;
}

QMCProcedure* QMCScopeRegistry::FindProcedure(std::int32_t callId) {
    for (QMCObListNode* node = m_Tail; node != nullptr; node = node->m_Prev) {
        QMCScriptScope* scope = static_cast<QMCScriptScope*>(node->m_Object);
        QMCProcedureList& procedures = scope->GetProcedures();
        // Scopes are searched innermost first and each scope's procedures in list order, so an
        // inner procedure hides an outer one with the same id.
        for (QMCProcedure* p = procedures.GetHead(); p != nullptr; p = procedures.GetNext(p)) {
            if (p->GetProcedureId() == callId) return p;
        }
    }
    return nullptr;
}

QMCScopeRegistry& GetScopeRegistry() {
    // Built on the first call, already holding the two empty global scopes.
    static QMCScopeRegistry registry;
    return registry;
}
