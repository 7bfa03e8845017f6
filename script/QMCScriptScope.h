// Script scopes: the variables and procedures of one event target (page,
// panel, display object, script or procedure) or of one of the two global
// scopes; and the scope registry through which names are found, innermost
// (most recently pushed) first.
//
// Stored form of a scope: the variable block (a count and the variables),
// then the procedure block (a count, then per procedure its id, return type,
// parameter count, its own scope behind a 16-bit flag and its body script).
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "script/QMCScriptVariable.h"

class QMCArchive;
class QMCEventTarget;
class QMCProcedure;

class QMCProcedureList : public QMCObList {
public:
    QMCProcedure* GetHead();
    QMCProcedure* GetNext(QMCProcedure* procedure);
    QMCFlag AddTail(QMCProcedure* procedure);
    // The procedure block; the bodies' actions get the owner.
    QMCFlag Read(QMCArchive& archive, QMCEventTarget* owner);
};

class QMCScriptScope : public QMCObject {
public:
    explicit QMCScriptScope(QMCEventTarget* owner = nullptr) : m_Owner(owner) {}
    QMCScriptScope(const QMCScriptScope&) = delete;
    QMCScriptScope& operator=(const QMCScriptScope&) = delete;
    // Leaves the registry first.
    ~QMCScriptScope() override;

    // Variables, then procedures.
    QMCFlag Read(QMCArchive& archive);

    QMCEventTarget* GetOwner() const { return m_Owner; }
    void SetOwner(QMCEventTarget* owner) { m_Owner = owner; }
    QMCScriptVariableList& GetVariables() { return m_Variables; }
    QMCProcedureList& GetProcedures() { return m_Procedures; }

private:
    QMCEventTarget* m_Owner;
    QMCScriptVariableList m_Variables;
    QMCProcedureList m_Procedures;
};

class QMCScopeRegistry : public QMCObList {
public:
    // Starts with two empty global scopes.
    QMCScopeRegistry();
    ~QMCScopeRegistry() override;

    QMCScriptScope* GetGlobalScope(std::int32_t which);  // 0 or 1
    // Deletes the two global scopes and puts two empty ones in their place
    // (so a later page data load finds them again).
    void RemoveGlobalScopes();
    QMCFlag Push(QMCScriptScope* scope) { return AddTail(scope); }
    // Unlinks the scope without deleting it.
    void Remove(QMCScriptScope* scope);
    QMCFlag Holds(const QMCObject* scope) const;

    // The variable with the id visible from the page and panel ids (-1:
    // none), innermost scope first; null when none.
    QMCScriptVariable* FindVariable(std::int32_t id, std::int32_t panelId, std::int32_t pageId);
    // The first procedure with the id, innermost scope first.
    QMCProcedure* FindProcedure(std::int32_t callId);
};
QMCScopeRegistry& GetScopeRegistry();
