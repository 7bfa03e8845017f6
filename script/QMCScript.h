// Compiled scripts: flat arrays of 32-bit code words that jump between
// numbered conditions, assignments, expression statements and actions. A
// script runs for a Command action, as a procedure's body, or as one of a
// sprite's event scripts (QMCScriptList).
//
// Stored form (big-endian): event code, name, region, parameter, flags, the
// code (count and words), the conditions (count, then a 16-bit kind and an
// expression each), the assignments (count, then target and source
// expressions), the expression statements (count and expressions), the
// local variables (behind a 16-bit flag) and the action list.
//
// Everything the code names is checked while it runs: an opcode outside the
// table, an operand word past the code, an index outside its list, a value
// stack that would overflow, nesting too deep or a run that does more work
// than QMCScriptLimits allows stops the script with result 0.
#pragma once

#include <cstdint>

#include "app/QMCEventTarget.h"
#include "core/QMCArray.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "script/QMCAction.h"
#include "script/QMCExpression.h"
#include "script/QMCScriptVariable.h"

class QMCScriptScope;

enum QMCScriptOpcode : std::int32_t {
    OpIfFalse = 2,
    OpJump = 3,
    OpStatement = 4,
    OpStop = 5,
    OpTriggerAction = 6,
    OpEvaluate = 7,
    OpReturn = 8,
    OpLoopIfFalse = 9,
    OpBreak = 10,
    OpLoopJump = 11,
};

// Flags of a sprite script.
enum : std::int32_t {
    kScriptInsideRegion = 16,
    kScriptOutsideRan = 32,
    kScriptTimerRan = 64,
};

class QMCCondition : public QMCObject {
public:
    QMCCondition() = default;
    QMCCondition(const QMCCondition& other) : QMCObject(other), m_Kind(other.m_Kind), m_Expression(other.m_Expression) {}
    ~QMCCondition() override;

    QMCFlag Read(QMCArchive& archive);
    // Kind 1: the truth of the value; kind 2: whether the call succeeded.
    QMCFlag Evaluate(QMCEventTarget* runObject);

    std::int16_t m_Kind = 0;
    QMCExpression m_Expression;
};

class QMCScript : public QMCEventTarget {
public:
    QMCScript() = default;
    ~QMCScript() override;

    std::int32_t GetKind() override { return 6; }

    QMCFlag Read(QMCArchive& archive, QMCEventTarget* owner);
    // Every field; actions one by one (a failed copy ends the action copy).
    void CopyFrom(const QMCScript& other);
    QMCFlag Run(QMCEventTarget* runObject);
    QMCScriptScope* GetScope() const;

    std::int32_t m_EventCode = 0;
    QMCArray<std::int32_t> m_Code;
    QMCObList m_Conditions;
    QMCObList m_Assignments;
    QMCObList m_Statements;
    QMCActionList m_Actions;
    std::int32_t m_Flags = 0;
    QMCString m_Name;
    QMCRect m_Region;
    std::int32_t m_Parameter = 0;
};

// How deep runs may nest (the work one run may do is in QMCScriptLimits).
enum : std::int32_t {
    kMaxScriptNesting = 64,
};

// The "Command" action: runs its script with the owner as run object.
class QMCCommandAction : public QMCAction {
public:
    QMCCommandAction();
    ~QMCCommandAction() override;

    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    void CopyFrom(const QMCCommandAction& source);
    QMCFlag Execute() override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;

    QMCScript* GetScript() { return m_Script; }

private:
    QMCScript* m_Script;
};

// The event scripts of one sprite, with a has-script flag per event code.
class QMCScriptList : public QMCObList {
public:
    enum : std::int32_t { kEventCodes = 18 };

    QMCFlag Add(QMCScript* script);
    QMCScript* GetHead() { return static_cast<QMCScript*>(QMCObList::GetHead()); }
    QMCScript* GetNext(QMCScript* s) { return static_cast<QMCScript*>(QMCObList::GetNext(s)); }
    QMCScript* GetAt(std::int32_t index) const { return static_cast<QMCScript*>(QMCObList::GetAt(index)); }
    QMCFlag HasScript(std::int32_t code) const;
    // Runs the scripts bound to the code whose tests pass, with the sprite
    // as run object; 1 when one ran.
    QMCFlag Dispatch(std::int32_t code, QMCEventTarget* sprite, std::int32_t mask, QMCEventTarget* other);

private:
    QMCFlag m_HasScript[kEventCodes] = {};
};

// Registers the Command action class with the action factory.
void RegisterCommandAction();
