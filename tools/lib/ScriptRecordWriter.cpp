/*
 * Serializes script records into QMCOutArchive in a fixed field order, each collection written as
 * a count followed by its elements. The factories build ValueRecords, and ExpressionRecord::Of
 * wraps one value into an expression. WriteScriptTables runs the whole chain: variables, then
 * procedures (each a scope plus a body script), then built-ins. WriteProcedures, WriteScope and
 * WriteScript call one another, so nested scopes are written depth-first. ScriptTablesWriter and
 * CommandAction capture their records inside closures, and WhenTrue builds a branching command
 * script on top of CommandAction.
 */
#include "tools/lib/ScriptRecordWriter.h"

#include <cstring>
#include <utility>

namespace pwtools {

// Every constant factory sets kind 2 and the type code listed in the header, and leaves the other
// fields at their defaults (pageId, panelId and id stay -1).
ValueRecord ValueRecord::Number(std::int32_t n) {
    ValueRecord v;
    v.kind = 2;
    v.type = 1;
    v.number = n;
    return v;
}

ValueRecord ValueRecord::Logical(bool b) {
    ValueRecord v;
    v.kind = 2;
    v.type = 2;
    v.logical = b ? 1 : 0;
    return v;
}

ValueRecord ValueRecord::Real(double r) {
    ValueRecord v;
    v.kind = 2;
    v.type = 7;
    v.real = r;
    return v;
}

ValueRecord ValueRecord::Text(std::string s) {
    ValueRecord v;
    v.kind = 2;
    v.type = 3;
    v.text = std::move(s);
    return v;
}

ValueRecord ValueRecord::Point(std::int16_t x, std::int16_t y) {
    ValueRecord v;
    v.kind = 2;
    v.type = 4;
    v.point = QMCPoint(x, y);
    return v;
}

ValueRecord ValueRecord::Rect(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
    ValueRecord v;
    v.kind = 2;
    v.type = 5;
    v.rect = QMCRect(l, t, r, b);
    return v;
}

ValueRecord ValueRecord::Variable(std::int32_t id, std::int32_t type, std::int32_t propertyId) {
    ValueRecord v;
    v.kind = 1;
    v.id = id;
    v.type = type;
    v.propertyId = propertyId;
    return v;
}

ValueRecord ValueRecord::Name(std::int32_t id, std::int32_t type) {
    ValueRecord v;
    v.kind = 0;
    v.id = id;
    v.type = type;
    return v;
}

// Unlike Variable, the property id comes before the type in the arguments, so callers must keep
// that order.
ValueRecord ValueRecord::Object(std::int32_t id, std::int32_t propertyId, std::int32_t type) {
    ValueRecord v;
    v.kind = 3;
    v.id = id;
    v.propertyId = propertyId;
    v.type = type;
    return v;
}

// The token list and the operand list are kept apart: here there is one token, 18, and the single
// value beside it. No call ids are set.
ExpressionRecord ExpressionRecord::Of(const ValueRecord& value) {
    ExpressionRecord e;
    e.tokens.push_back(18);
    e.operands.push_back(value);
    return e;
}

namespace {

// An empty vector still writes its count of 0, so the reader always finds the field.
void WriteInts(QMCOutArchive& out, const std::vector<std::int32_t>& values) {
    out.WriteCount(static_cast<std::uint32_t>(values.size()));
    for (std::int32_t v : values) out.WriteInt32(v);
}

}  // namespace

// Every field is written whatever the kind, which keeps each value record the same shape. A number
// constant still carries its point, rect, text and real defaults.
void WriteValue(QMCOutArchive& out, const ValueRecord& r) {
    out.WriteInt32(r.pageId).WriteInt32(r.panelId).WriteInt32(r.id).WriteInt32(r.kind).WriteInt32(r.type);
    out.WriteInt32(r.propertyId).WriteInt16(r.logical).WriteInt32(r.number);
    out.WritePoint(r.point).WriteRect(r.rect).WriteString(r.text.c_str()).WriteInt64(r.real);
}

void WriteExpression(QMCOutArchive& out, const ExpressionRecord& r) {
    WriteInts(out, r.tokens);
    out.WriteCount(static_cast<std::uint32_t>(r.operands.size()));
    for (const ValueRecord& v : r.operands) WriteValue(out, v);
    WriteInts(out, r.callIds);
}

void WriteVariable(QMCOutArchive& out, const VariableRecord& r) {
    out.WriteInt32(r.id).WriteInt32(r.type);
    WriteInts(out, r.dimensions);
    out.WriteCount(static_cast<std::uint32_t>(r.logicals.size()));
    for (std::int16_t v : r.logicals) out.WriteInt16(v);
    WriteInts(out, r.numbers);
    out.WriteCount(static_cast<std::uint32_t>(r.points.size()));
    for (const QMCPoint& p : r.points) out.WritePoint(p);
    out.WriteCount(static_cast<std::uint32_t>(r.rects.size()));
    for (const QMCRect& rect : r.rects) out.WriteRect(rect);
    out.WriteCount(static_cast<std::uint32_t>(r.strings.size()));
    for (const std::string& s : r.strings) out.WriteString(s.c_str());
    out.WriteCount(static_cast<std::uint32_t>(r.reals.size()));
    for (double v : r.reals) out.WriteInt64(v);
    WriteInts(out, r.objectIds);
    WriteInts(out, r.panelIds);
    WriteInts(out, r.pageIds);
}

void WriteVariables(QMCOutArchive& out, const std::vector<VariableRecord>& records) {
    out.WriteCount(static_cast<std::uint32_t>(records.size()));
    for (const VariableRecord& v : records) WriteVariable(out, v);
}

void WriteProcedures(QMCOutArchive& out, const std::vector<ProcedureRecord>& records) {
    out.WriteCount(static_cast<std::uint32_t>(records.size()));
    for (const ProcedureRecord& p : records) {
        out.WriteInt32(p.id).WriteInt32(p.returnType).WriteInt32(p.parameterCount);
        // A built-in procedure's body is an empty ScriptRecord, yet it is written out in full,
        // with zero counts and an absent-scope flag.
        WriteScope(out, p.scope);
        WriteScript(out, p.body);
    }
}

// The 16-bit flag is always written. An absent scope writes only that flag (0), with no variable
// or procedure counts after it.
void WriteScope(QMCOutArchive& out, const std::optional<ScopeRecord>& scope) {
    out.WriteInt16(scope ? 1 : 0);
    if (!scope) return;
    WriteVariables(out, scope->variables);
    WriteProcedures(out, scope->procedures);
}

// The reader expects the sections in exactly this order: header, code, conditions, assignments,
// statements, scope, actions.
void WriteScript(QMCOutArchive& out, const ScriptRecord& r) {
    out.WriteInt32(r.eventCode).WriteString(r.name.c_str()).WriteRect(r.region).WriteInt32(r.parameter);
    out.WriteInt32(r.flags);
    WriteInts(out, r.code);
    out.WriteCount(static_cast<std::uint32_t>(r.conditions.size()));
    for (const ConditionRecord& c : r.conditions) {
        out.WriteInt16(c.kind);
        WriteExpression(out, c.expression);
    }
    out.WriteCount(static_cast<std::uint32_t>(r.assignments.size()));
    for (const AssignmentRecord& a : r.assignments) {
        WriteExpression(out, a.target);
        WriteExpression(out, a.source);
    }
    out.WriteCount(static_cast<std::uint32_t>(r.statements.size()));
    for (const ExpressionRecord& e : r.statements) WriteExpression(out, e);
    WriteScope(out, r.scope);
    out.WriteCount(static_cast<std::uint32_t>(r.actions.size()));
    for (const ActionRecord& a : r.actions) PageDataWriter::WriteAction(out, a);
}

void WriteBuiltins(QMCOutArchive& out, const std::vector<BuiltinRecord>& records) {
    out.WriteCount(static_cast<std::uint32_t>(records.size()));
    for (const BuiltinRecord& b : records) out.WriteInt32(b.procedureId).WriteInt32(b.number);
}

// globals2 is written even when empty (a count of 0). Swapping these four calls would shift every
// table the reader takes.
void WriteScriptTables(QMCOutArchive& out, const ScriptTablesRecord& r) {
    WriteVariables(out, r.globals1);
    WriteVariables(out, r.globals2);
    WriteProcedures(out, r.procedures);
    WriteBuiltins(out, r.builtins);
}

// The record is moved into the closure and owned by it, so the writer can run after the caller's
// copy is gone.
RecordWriter ScriptTablesWriter(ScriptTablesRecord record) {
    return [record = std::move(record)](QMCOutArchive& out) { WriteScriptTables(out, record); };
}

ActionRecord CommandAction(ScriptRecord script) {
    ActionRecord action;
    action.type = KwAct::Command;
    action.parameters = [script = std::move(script)](QMCOutArchive& out) { WriteScript(out, script); };
    return action;
}

ActionRecord WhenTrue(ExpressionRecord condition, std::vector<ActionRecord> ifTrue,
                      std::vector<ActionRecord> otherwise) {
    // These have the same values as kOpIfFalse, kOpStop and kOpTrigger in script_codes.
    constexpr std::int32_t kIfFalse = 2;
    constexpr std::int32_t kStop = 5;
    constexpr std::int32_t kTrigger = 6;
    ScriptRecord script;
    script.conditions = {ConditionRecord{1, std::move(condition)}};
    // For example, with two ifTrue actions and one otherwise action the code is [2,0,8, 6,0, 6,1,
    // 5, 6,2]. The jump target 3+2*2+1 = 8 is the index of the first trigger after the stop.
    const auto first = static_cast<std::int32_t>(ifTrue.size());
    // When the condition fails, on past the first actions and the stop.
    script.code = {kIfFalse, 0, 3 + 2 * first + 1};
    for (std::int32_t i = 0; i < first; ++i) script.code.insert(script.code.end(), {kTrigger, i});
    script.code.push_back(kStop);
    // The actions list is ifTrue followed by otherwise, so the otherwise triggers are numbered on
    // from first (here 2).
    for (std::size_t i = 0; i < otherwise.size(); ++i)
        script.code.insert(script.code.end(), {kTrigger, first + static_cast<std::int32_t>(i)});
    script.actions = std::move(ifTrue);
    for (ActionRecord& action : otherwise) script.actions.push_back(std::move(action));
    return CommandAction(script);
}

}  // namespace pwtools
