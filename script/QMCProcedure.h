// Script procedures: a user procedure runs its body script; a procedure
// without body code is a built-in, executed by the built-in table. Calling
// binds the parameters from the value stack (last parameter from the top),
// testing each argument's type.
#pragma once

#include <cstdint>

#include "app/QMCEventTarget.h"
#include "script/QMCScript.h"

class QMCArchive;
class QMCScriptScope;

class QMCProcedure : public QMCEventTarget {
public:
    QMCProcedure() = default;
    ~QMCProcedure() override;

    std::int32_t GetKind() override { return 5; }
    std::int32_t GetProcedureId() const { return m_ProcedureId; }

    // Id, return type, parameter count, the scope, the body.
    QMCFlag Read(QMCArchive& archive, QMCEventTarget* owner);
    QMCFlag Call(QMCEventTarget* runObject);
    QMCScriptScope* GetScope() const;

    std::int32_t m_ProcedureId = 0;
    std::int32_t m_ParameterCount = 0;
    QMCScript m_Body;
    std::int32_t m_ReturnType = 0;
};
