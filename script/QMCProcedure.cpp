/*
 * Reads a procedure and calls it. Call copies arguments from the value stack into the scope's
 * variables, walking the variable list from its tail backwards while popping, so the stack top
 * fills the last variable. It then runs the body when there is code, or otherwise asks the
 * built-in table to execute the procedure id. A file-wide depth counter refuses calls nested
 * kMaxScriptNesting deep.
 */
#include "script/QMCProcedure.h"

#include "core/QMCArchive.h"
#include "script/QMCBuiltins.h"
#include "script/QMCScriptScope.h"
#include "script/QMCValue.h"

namespace {

std::int32_t g_CallDepth = 0;

std::int32_t Folded(std::int32_t type) { return type == ValueReal ? ValueNumber : type; }

}  // namespace

QMCProcedure::~QMCProcedure() = default;

QMCScriptScope* QMCProcedure::GetScope() const { return static_cast<QMCScriptScope*>(GetScriptScope()); }

QMCFlag QMCProcedure::Read(QMCArchive& archive, QMCEventTarget* owner) {
    if (archive.ReadInt32(m_ProcedureId).ReadInt32(m_ReturnType).ReadInt32(m_ParameterCount).Fail()) return 0;
    if (ReadVariables(archive) == 0) return 0;
    return m_Body.Read(archive, owner);
}

QMCFlag QMCProcedure::Call(QMCEventTarget* runObject) {
    if (g_CallDepth >= kMaxScriptNesting) return 0;
    QMCScriptScope* scope = GetScope();
    const bool user = m_Body.m_Code.GetSize() > 0;
    QMCValueStack& stack = GetValueStack();
    if (m_ParameterCount >= 1) {
        if (scope == nullptr) return 0;
        QMCScriptVariableList& variables = scope->GetVariables();
        QMCScriptVariable* parameter = variables.GetTail();
        for (std::int32_t i = 0; i < m_ParameterCount; ++i) {
            QMCValue* argument = stack.Top();
            if (parameter == nullptr || argument == nullptr) return 0;
            const std::int32_t parameterType = Folded(parameter->GetType());
            const std::int32_t argumentType = Folded(argument->GetType(runObject));
            // Both types are folded first, so a real matches a number. An object parameter also
            // accepts a number; any other mismatch fails the call with the remaining arguments
            // left on the stack.
            if (parameterType != argumentType && !(parameterType == ValueObject && argumentType == ValueNumber))
                return 0;
            parameter->SetFromValue(*argument, runObject);
            stack.PopAndDelete();
            parameter = variables.GetPrev(parameter);
        }
        // Only user procedures with parameters push their scope, so the body resolves the bound
        // parameters. The removal after the run tests the same two conditions, so push and removal
        // always pair.
        if (user) GetScopeRegistry().Push(scope);
    }
    ++g_CallDepth;
    QMCFlag result = 0;
    if (user) {
        result = m_Body.Run(runObject);
    } else {
        QMCScriptVariableList none;
        result = GetBuiltinTable().Execute(m_ProcedureId, scope != nullptr ? scope->GetVariables() : none, runObject);
    }
    --g_CallDepth;
    if (user && m_ParameterCount >= 1) GetScopeRegistry().Remove(scope);
    return result;
}
