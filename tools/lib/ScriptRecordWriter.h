// Writer of the script records of the compiled page data: stored values,
// expressions, variables, scopes, procedures, compiled scripts, the built-in
// table and the global script tables of the template block. Records are
// plain structures written through QMCOutArchive in the layouts the script
// interpreter reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

struct ValueRecord {
    std::int32_t pageId = -1;
    std::int32_t panelId = -1;
    std::int32_t id = -1;
    std::int32_t kind = 0;   // 0 name, 1 variable, 2 constant, 3 object
    std::int32_t type = 0;   // 1 number, 2 logical, 3 string, 4 point, 5 rect, 6 object, 7 real
    std::int32_t propertyId = 0;
    std::int16_t logical = 0;
    std::int32_t number = 0;
    QMCPoint point;
    QMCRect rect;
    std::string text;
    double real = 0.0;

    static ValueRecord Number(std::int32_t n);
    static ValueRecord Logical(bool b);
    static ValueRecord Real(double r);
    static ValueRecord Text(std::string s);
    static ValueRecord Point(std::int16_t x, std::int16_t y);
    static ValueRecord Rect(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b);
    // A reference to a variable already resolved (kind 1) of the type.
    static ValueRecord Variable(std::int32_t id, std::int32_t type, std::int32_t propertyId = 0);
    // A name left for the loader to resolve (kind 0).
    static ValueRecord Name(std::int32_t id, std::int32_t type = 0);
    // A display object's property (kind 3); id -1 is the run object.
    static ValueRecord Object(std::int32_t id, std::int32_t propertyId, std::int32_t type);
};

struct ExpressionRecord {
    std::vector<std::int32_t> tokens;
    std::vector<ValueRecord> operands;
    std::vector<std::int32_t> callIds;

    // One operand token and its value.
    static ExpressionRecord Of(const ValueRecord& value);
};

struct VariableRecord {
    std::int32_t id = 0;
    std::int32_t type = 1;
    std::vector<std::int32_t> dimensions;
    std::vector<std::int16_t> logicals;
    std::vector<std::int32_t> numbers;
    std::vector<QMCPoint> points;
    std::vector<QMCRect> rects;
    std::vector<std::string> strings;
    std::vector<double> reals;
    std::vector<std::int32_t> objectIds;
    std::vector<std::int32_t> panelIds;
    std::vector<std::int32_t> pageIds;
};

struct ConditionRecord {
    std::int16_t kind = 1;  // 1 truth test, 2 call
    ExpressionRecord expression;
};

struct AssignmentRecord {
    ExpressionRecord target;
    ExpressionRecord source;
};

struct ProcedureRecord;

struct ScopeRecord {
    std::vector<VariableRecord> variables;
    std::vector<ProcedureRecord> procedures;
};

struct ScriptRecord {
    std::int32_t eventCode = 0;
    std::string name;
    QMCRect region;
    std::int32_t parameter = 0;
    std::int32_t flags = 0;
    std::vector<std::int32_t> code;
    std::vector<ConditionRecord> conditions;
    std::vector<AssignmentRecord> assignments;
    std::vector<ExpressionRecord> statements;
    std::optional<ScopeRecord> scope;     // written behind a 16-bit flag
    std::vector<ActionRecord> actions;
};

struct ProcedureRecord {
    std::int32_t id = 0;
    std::int32_t returnType = 0;
    std::int32_t parameterCount = 0;
    std::optional<ScopeRecord> scope;     // parameters first, then locals
    ScriptRecord body;                    // no code: a built-in
};

struct BuiltinRecord {
    std::int32_t procedureId = 0;
    std::int32_t number = 0;
};

// The global script tables of the template block.
struct ScriptTablesRecord {
    std::vector<VariableRecord> globals1;
    std::vector<VariableRecord> globals2;
    std::vector<ProcedureRecord> procedures;
    std::vector<BuiltinRecord> builtins;
};

void WriteValue(QMCOutArchive& out, const ValueRecord& record);
void WriteExpression(QMCOutArchive& out, const ExpressionRecord& record);
void WriteVariable(QMCOutArchive& out, const VariableRecord& record);
void WriteVariables(QMCOutArchive& out, const std::vector<VariableRecord>& records);
void WriteProcedures(QMCOutArchive& out, const std::vector<ProcedureRecord>& records);
// The 16-bit flag and, when present, the scope.
void WriteScope(QMCOutArchive& out, const std::optional<ScopeRecord>& scope);
void WriteScript(QMCOutArchive& out, const ScriptRecord& record);
void WriteBuiltins(QMCOutArchive& out, const std::vector<BuiltinRecord>& records);
void WriteScriptTables(QMCOutArchive& out, const ScriptTablesRecord& record);

// The page data writer's scriptTables callback for the tables.
RecordWriter ScriptTablesWriter(ScriptTablesRecord record);
// A "Command" action record running the script.
ActionRecord CommandAction(ScriptRecord script);
// A "Command" action that triggers `ifTrue` when the condition holds as it
// runs, else `otherwise`.
ActionRecord WhenTrue(ExpressionRecord condition, std::vector<ActionRecord> ifTrue,
                      std::vector<ActionRecord> otherwise);

}  // namespace pwtools
