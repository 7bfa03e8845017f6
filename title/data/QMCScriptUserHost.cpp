/*
 * Maps the user record's progress roles onto script variables looked up by id, and answers the
 * noticeboard slot questions from the lines given to SetSlots.
 */
#include "title/data/QMCScriptUserHost.h"

#include "script/QMCScriptScope.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCValue.h"

namespace {

QMCSubscripts One(std::int32_t index) {
    QMCSubscripts subscripts;
    subscripts.Add(index);
    return subscripts;
}

}  // namespace

QMCScriptVariable* QMCScriptUserHost::Find(Variable variable) const {
    const auto it = m_Ids.find(variable);
    // A role never given an id, or given 0, finds no variable; every caller then drops the write
    // or answers 0.
    if (it == m_Ids.end() || it->second == 0) return nullptr;
    return GetScopeRegistry().FindVariable(it->second, -1, -1);
}

void QMCScriptUserHost::SetNumber(Variable variable, std::int32_t value) {
    if (QMCScriptVariable* v = Find(variable)) v->SetNumber(value);
}

std::int32_t QMCScriptUserHost::GetNumber(Variable variable) {
    QMCScriptVariable* v = Find(variable);
    return v != nullptr ? v->GetNumber() : 0;
}

std::int32_t QMCScriptUserHost::GetElementCount(Variable variable) {
    QMCScriptVariable* v = Find(variable);
    return v != nullptr ? v->GetElementCount() : 0;
}

std::int32_t QMCScriptUserHost::GetElement(Variable variable, std::int32_t index) {
    QMCScriptVariable* v = Find(variable);
    if (v == nullptr) return 0;
    // Logical arrays read back as 0 or 1, so callers see plain numbers whichever type the script
    // declared.
    return v->GetType() == ValueLogical ? (v->IsTrueAt(One(index)) ? 1 : 0) : v->GetNumberAt(One(index));
}

void QMCScriptUserHost::SetElement(Variable variable, std::int32_t index, std::int32_t value) {
    QMCScriptVariable* v = Find(variable);
    if (v == nullptr) return;
    // Any nonzero value is stored as true in a logical array, so writing 5 and reading it back
    // gives 1.
    if (v->GetType() == ValueLogical)
        v->SetLogicalAt(value != 0 ? 1 : 0, One(index));
    else
        v->SetNumberAt(value, One(index), 0);
}

std::int32_t QMCScriptUserHost::GetSlotLine(std::int32_t slot) {
    if (slot < 0 || slot >= GetSlotCount()) return 0;
    return m_SlotLines[static_cast<std::size_t>(slot)];
}
