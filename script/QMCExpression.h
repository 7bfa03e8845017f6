// Compiled expressions: reverse-Polish token lists with their operand values
// and call ids, evaluated on the global value stack; and the expression
// statement, an expression evaluated for its effect.
//
// Stored form: a 32-bit token count and the tokens, a 32-bit operand count
// and the operand values, a 32-bit call count and the call ids.
#pragma once

#include <cstdint>

#include "core/QMCArray.h"
#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "script/QMCValue.h"

class QMCArchive;
class QMCOutArchive;
class QMCEventTarget;

enum QMCExpressionToken : std::int32_t {
    TokNot = 14,
    TokNegate = 15,
    TokOperand = 18,
    TokCall = 23,
    TokSubscript = 25,
};

class QMCExpression : public QMCReceiver {
public:
    QMCExpression() = default;
    QMCExpression(const QMCExpression& other);
    QMCExpression& operator=(const QMCExpression& other);
    ~QMCExpression() override;

    QMCFlag Read(QMCArchive& archive);
    void Write(QMCOutArchive& archive) const;
    // Equal tokens and the same operand objects in the same order.
    QMCFlag IsEqual(const QMCExpression& other) const;

    // Runs the tokens on the value stack. 1 on success: when the stack is
    // not empty its top (resolved first when asked) is copied into `out`
    // and stays on the stack. 0 when an operator, a call or a token fails.
    QMCFlag Evaluate(QMCEventTarget* runObject, QMCValue& out, QMCFlag resolve);

    QMCArray<std::int32_t> m_Tokens;
    QMCValueList m_Operands;
    QMCIntList m_CallIds;
};

class QMCExpressionStatement : public QMCReceiver {
public:
    QMCExpressionStatement() = default;
    QMCExpressionStatement(const QMCExpressionStatement& other) : QMCReceiver(other), m_Expression(other.m_Expression) {}
    ~QMCExpressionStatement() override;

    QMCFlag Read(QMCArchive& archive) { return m_Expression.Read(archive); }
    // Evaluates; a single value left on the stack is taken off again.
    QMCFlag Execute(QMCEventTarget* runObject);

    QMCExpression m_Expression;
};
