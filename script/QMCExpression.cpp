/*
 * Copies, stores and runs compiled expressions. Evaluate walks m_Tokens in order on the shared
 * value stack, taking the next m_Operands value for each TokOperand and the next m_CallIds entry
 * for each TokCall. Operands are pushed as copies, unary tokens change the top in place, and every
 * other token combines the top two. Each token and each string length costs script work, so an
 * evaluation can stop early with 0. The statement form evaluates and then takes a lone result off
 * the stack.
 */
#include "script/QMCExpression.h"

#include <new>

#include "core/QMCArchive.h"
#include "script/QMCProcedure.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptScope.h"
#include "script/QMCValueArrays.h"

QMCExpression::QMCExpression(const QMCExpression& other)
    : QMCReceiver(other), m_Tokens(other.m_Tokens), m_Operands(other.m_Operands) {
    // Call ids are added one by one into this object's own list.
    for (std::int32_t i = 0; i < other.m_CallIds.GetCount(); ++i) m_CallIds.AddValue(*other.m_CallIds.GetAt(i));
}

QMCExpression& QMCExpression::operator=(const QMCExpression& other) {
    if (this == &other) return *this;
    m_Tokens = other.m_Tokens;
    m_Operands = other.m_Operands;
    m_CallIds.RemoveAll();
    for (std::int32_t i = 0; i < other.m_CallIds.GetCount(); ++i) m_CallIds.AddValue(*other.m_CallIds.GetAt(i));
    return *this;
}

QMCExpression::~QMCExpression() = default;

// A failed read returns 0 and keeps whatever was read before the failure.
QMCFlag QMCExpression::Read(QMCArchive& archive) {
    if (ReadArray(archive, m_Tokens) == 0) return 0;
    std::int32_t count = 0;
    // A stored value takes at least 50 bytes, a call id 4.
    if (archive.ReadCount(count).Fail() || count < 0 ||
        static_cast<std::uint64_t>(count) * 50u > archive.Remaining())
        return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        QMCValue* value = new (std::nothrow) QMCValue();
        if (value == nullptr) return 0;
        if (value->Read(archive) == 0 || m_Operands.AddTail(value) == 0) {
            delete value;
            return 0;
        }
    }
    if (archive.ReadCount(count).Fail() || count < 0 || static_cast<std::uint64_t>(count) * 4u > archive.Remaining())
        return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        if (archive.ReadInt32(id).Fail() || m_CallIds.AddValue(id) == 0) return 0;
    }
    return 1;
}

void QMCExpression::Write(QMCOutArchive& archive) const {
    WriteArray(archive, m_Tokens);
    archive.WriteCount(static_cast<std::uint32_t>(m_Operands.GetCount()));
    for (std::int32_t i = 0; i < m_Operands.GetCount(); ++i) m_Operands.GetAt(i)->Write(archive);
    archive.WriteCount(static_cast<std::uint32_t>(m_CallIds.GetCount()));
    for (std::int32_t i = 0; i < m_CallIds.GetCount(); ++i) archive.WriteInt32(*m_CallIds.GetAt(i));
}

// Operands are compared as pointers, not by value, and call ids are not compared.
QMCFlag QMCExpression::IsEqual(const QMCExpression& other) const {
    if (!m_Tokens.IsEqual(other.m_Tokens) || m_Operands.GetCount() != other.m_Operands.GetCount()) return 0;
    for (std::int32_t i = 0; i < m_Operands.GetCount(); ++i) {
        if (m_Operands.GetAt(i) != other.m_Operands.GetAt(i)) return 0;
    }
    return 1;
}

QMCFlag QMCExpression::Evaluate(QMCEventTarget* runObject, QMCValue& out, QMCFlag resolve) {
    QMCValueStack& stack = GetValueStack();
    QMCScriptWorkScope work;
    // Operands and call ids are taken in order, each from the node after
    // the last one taken.
    QMCObListNode* nextOperand = m_Operands.GetNodeAt(0);
    QMCObListNode* nextCall = m_CallIds.GetNodeAt(0);
    for (std::int32_t t = 0; t < m_Tokens.GetSize(); ++t) {
        if (!SpendScriptWork(1)) return 0;
        const std::int32_t token = m_Tokens.GetAt(t);
        switch (token) {
            case TokOperand: {
                if (nextOperand == nullptr) return 0;
                const QMCValue* operand = static_cast<const QMCValue*>(nextOperand->m_Object);
                nextOperand = nextOperand->m_Next;
                if (operand == nullptr) return 0;
                if (!SpendScriptWork(StringWork(operand->m_String.GetLength()))) return 0;
                // A copy is pushed, so later tokens never change the stored operand.
                if (stack.Push(new (std::nothrow) QMCValue(*operand)) == 0) return 0;
                break;
            }
            case TokNot:
            case TokNegate: {
                QMCValue* top = stack.Top();
                if (top == nullptr || top->ApplyUnary(runObject, token) == 0) return 0;
                break;
            }
            case TokSubscript: {
                // The index is on top and the value it subscripts lies below it; the index is
                // freed once applied.
                QMCValue* index = stack.Pop();
                QMCValue* top = stack.Top();
                if (index == nullptr || top == nullptr) {
                    delete index;
                    return 0;
                }
                top->AddSubscript(*index, runObject);
                delete index;
                break;
            }
            case TokCall: {
                if (nextCall == nullptr) return 0;
                const std::int32_t* callId = reinterpret_cast<const std::int32_t*>(nextCall->m_Object);
                nextCall = nextCall->m_Next;
                QMCProcedure* procedure = GetScopeRegistry().FindProcedure(*callId);
                // Each call id names a procedure looked up when the token runs; a missing
                // procedure or a failed call ends the evaluation with 0.
                if (procedure == nullptr || procedure->Call(runObject) == 0) return 0;
                break;
            }
            default: {
                // The right operand is on top: for "a - b" the tokens push a and then b, so right
                // is b and left is a, and the result replaces left, which is pushed back.
                QMCValue* right = stack.Pop();
                QMCValue* left = stack.Pop();
                if (right == nullptr || left == nullptr || left->ApplyOperator(*right, token, runObject) == 0) {
                    delete right;
                    delete left;
                    return 0;
                }
                delete right;
                stack.Push(left);
                break;
            }
        }
    }
    // The result stays on the stack; `out` receives a copy.
    QMCValue* top = stack.Top();
    if (top == nullptr) return 1;
    if (resolve) {
        top->Resolve(runObject);
        // Resolving can yield a longer string, so its length is charged again.
        if (top->m_Type == ValueString && !SpendScriptWork(StringWork(top->m_String.GetLength()))) return 0;
    }
    out = *top;
    return 1;
}

QMCExpressionStatement::~QMCExpressionStatement() = default;

QMCFlag QMCExpressionStatement::Execute(QMCEventTarget* runObject) {
    QMCValue value;
    const QMCFlag result = m_Expression.Evaluate(runObject, value, 1);
    QMCValueStack& stack = GetValueStack();
    // Any other count leaves the stack as it is.
    if (stack.GetCount() == 1) stack.PopAndDelete();
    return result;
}
