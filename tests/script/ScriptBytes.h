// Big-endian byte builders for the script records, written out by hand from
// the record layouts (so the interpreter's readers and the page data writer
// cannot share one mistake).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/QMCByteOrder.h"

namespace pwtest {

using Bytes = std::vector<std::uint8_t>;

// The casts keep only the low bits: Put16 writes the low 16 bits of its int32 and Put32 the low 32
// bits of its int64, so -1 becomes two or four 0xFF bytes, and size() counts can be passed
// straight in after a cast.
inline void Put16(Bytes& b, std::int32_t v) { QMCByteOrder::AppendBE16(b, static_cast<std::uint16_t>(v)); }
inline void Put32(Bytes& b, std::int64_t v) { QMCByteOrder::AppendBE32(b, static_cast<std::uint32_t>(v)); }
// The double is copied bit for bit with memcpy rather than converted, then written as one
// big-endian 64-bit word, so -0.0, infinities and subnormals keep their exact pattern.
inline void PutReal(Bytes& b, double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    QMCByteOrder::AppendBE64(b, bits);
}
// A 16-bit byte count, taken through Put16's cast, precedes the characters, and no terminator
// follows.
inline void PutText(Bytes& b, const std::string& s) {
    Put16(b, static_cast<std::int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Count first, then each value as 32 bits: the shape of Expr's token and call lists, and of what
// ReadArray reads back in the conversions test.
inline void PutInts(Bytes& b, std::initializer_list<std::int32_t> values) {
    Put32(b, static_cast<std::int64_t>(values.size()));
    for (std::int32_t v : values) Put32(b, v);
}

// Value writes every field whatever the kind, so the helpers below set only what their kind uses
// and leave the rest at these defaults: page, panel and id -1, kind 2, type and prop 0.
struct Val {
    std::int32_t page = -1, panel = -1, id = -1, kind = 2, type = 0, prop = 0;
    std::int16_t logical = 0;
    std::int32_t number = 0;
    std::int16_t px = 0, py = 0;
    // r is written as four 16-bit values right after px and py.
    std::int16_t r[4] = {0, 0, 0, 0};
    std::string text;
    double real = 0.0;
};

inline Val Num(std::int32_t n) {
    Val v;
    v.type = 1;
    v.number = n;
    return v;
}
inline Val Real(double d) {
    Val v;
    v.type = 7;
    v.real = d;
    return v;
}
inline Val Text(const std::string& s) {
    Val v;
    v.type = 3;
    v.text = s;
    return v;
}
// prop defaults to 0; the runner tests pass a selector here for parts of the point variable and
// for a property reached through an object variable.
inline Val Var(std::int32_t id, std::int32_t type, std::int32_t prop = 0) {
    Val v;
    v.kind = 1;
    v.id = id;
    v.type = type;
    v.prop = prop;
    return v;
}
// Kind 0 with type left at 0: the runner test shows such a record becomes a variable or object
// reference only when it is read.
inline Val Name(std::int32_t id) {
    Val v;
    v.kind = 0;
    v.id = id;
    return v;
}
inline Val Obj(std::int32_t id, std::int32_t prop, std::int32_t type) {
    Val v;
    v.kind = 3;
    v.id = id;
    v.prop = prop;
    v.type = type;
    return v;
}

// Fixed order: six 32-bit words, logical (16), number (32), px and py (16 each), the four r values
// (16 each), length-prefixed text, then the 8-byte real; a record is 24 + 2 + 4 + 4 + 8 + 2 + 8 =
// 52 bytes plus the text's length.
inline Bytes Value(const Val& v) {
    Bytes b;
    Put32(b, v.page), Put32(b, v.panel), Put32(b, v.id), Put32(b, v.kind), Put32(b, v.type), Put32(b, v.prop);
    Put16(b, v.logical);
    Put32(b, v.number);
    Put16(b, v.px), Put16(b, v.py);
    for (std::int16_t c : v.r) Put16(b, c);
    PutText(b, v.text);
    PutReal(b, v.real);
    return b;
}

// Tokens, then the operand count and each operand record, then the call ids; calls defaults to
// empty, so a call-free expression ends in a zero count.
inline Bytes Expr(std::initializer_list<std::int32_t> tokens, std::initializer_list<Val> operands,
                  std::initializer_list<std::int32_t> calls = {}) {
    Bytes b;
    PutInts(b, tokens);
    Put32(b, static_cast<std::int64_t>(operands.size()));
    for (const Val& v : operands) Append(b, Value(v));
    PutInts(b, calls);
    return b;
}

// A variable: id, type, dimensions, then the nine arrays (only the numbers,
// strings and reals are given here; object variables give their ids).
struct VarDef {
    std::int32_t id = 0, type = 1;
    std::vector<std::int32_t> dims;
    std::vector<std::int16_t> logicals;
    std::vector<std::int32_t> numbers;
    std::vector<std::string> strings;
    std::vector<double> reals;
    std::vector<std::int32_t> objectIds, panelIds, pageIds;
    std::int32_t zeroPoints = 0;  // that many (0, 0) points
};

// After id, type and dims the arrays follow in a fixed order: logicals, numbers, points, rects,
// strings, reals, then object, panel and page ids; points can only be (0, 0) pairs here, and the
// rect count is always zero.
inline Bytes Variable(const VarDef& v) {
    Bytes b;
    Put32(b, v.id), Put32(b, v.type);
    Put32(b, static_cast<std::int64_t>(v.dims.size()));
    for (std::int32_t d : v.dims) Put32(b, d);
    Put32(b, static_cast<std::int64_t>(v.logicals.size()));
    for (std::int16_t l : v.logicals) Put16(b, l);
    Put32(b, static_cast<std::int64_t>(v.numbers.size()));
    for (std::int32_t n : v.numbers) Put32(b, n);
    Put32(b, v.zeroPoints);
    for (std::int32_t i = 0; i < v.zeroPoints; ++i) Put16(b, 0), Put16(b, 0);
    Put32(b, 0);  // rects
    Put32(b, static_cast<std::int64_t>(v.strings.size()));
    for (const std::string& s : v.strings) PutText(b, s);
    Put32(b, static_cast<std::int64_t>(v.reals.size()));
    for (double d : v.reals) PutReal(b, d);
    // One count-and-values loop serves the three id arrays; swapping their order here would shift
    // every id the reader sees.
    for (const auto* ids : {&v.objectIds, &v.panelIds, &v.pageIds}) {
        Put32(b, static_cast<std::int64_t>(ids->size()));
        for (std::int32_t id : *ids) Put32(b, id);
    }
    return b;
}

// A variable block is a 32-bit count followed by the records back to back; Variables({}) writes
// just a zero count, which the recursion test passes as a procedure's parameter block.
inline Bytes Variables(std::initializer_list<VarDef> vars) {
    Bytes b;
    Put32(b, static_cast<std::int64_t>(vars.size()));
    for (const VarDef& v : vars) Append(b, Variable(v));
    return b;
}

// code holds raw 32-bit words; conditions, assignments and statements hold expressions already
// encoded with Expr, and Script copies them into the record unchanged.
struct ScriptDef {
    std::int32_t eventCode = 0;
    std::int16_t region[4] = {0, 0, 0, 0};
    std::int32_t parameter = 0, flags = 0;
    std::vector<std::int32_t> code;
    std::vector<std::pair<std::int16_t, Bytes>> conditions;  // kind, expression
    std::vector<std::pair<Bytes, Bytes>> assignments;         // target, source
    std::vector<Bytes> statements;
    bool hasScope = false;
    Bytes scopeVariables;   // a variable block
    Bytes scopeProcedures;  // a procedure block (empty: none)
};

// Record order: event code, the fixed text "script", the four region values, parameter, flags,
// code words, conditions (16-bit kind plus expression), assignment pairs, statements, a 16-bit
// scope flag and, only when it is set, a variable block and a procedure block, then a zero action
// count.
inline Bytes Script(const ScriptDef& s) {
    Bytes b;
    Put32(b, s.eventCode);
    PutText(b, "script");
    for (std::int16_t c : s.region) Put16(b, c);
    Put32(b, s.parameter), Put32(b, s.flags);
    Put32(b, static_cast<std::int64_t>(s.code.size()));
    for (std::int32_t w : s.code) Put32(b, w);
    Put32(b, static_cast<std::int64_t>(s.conditions.size()));
    for (const auto& c : s.conditions) {
        Put16(b, c.first);
        Append(b, c.second);
    }
    Put32(b, static_cast<std::int64_t>(s.assignments.size()));
    for (const auto& a : s.assignments) Append(b, a.first), Append(b, a.second);
    Put32(b, static_cast<std::int64_t>(s.statements.size()));
    for (const auto& e : s.statements) Append(b, e);
    Put16(b, s.hasScope ? 1 : 0);
    if (s.hasScope) {
        // An unset block is written as four zero bytes, which read as a zero count, so the reader
        // still finds both blocks when the flag is 1.
        Append(b, s.scopeVariables.empty() ? Bytes{0, 0, 0, 0} : s.scopeVariables);
        Append(b, s.scopeProcedures.empty() ? Bytes{0, 0, 0, 0} : s.scopeProcedures);
    }
    Put32(b, 0);  // actions
    return b;
}

// One procedure of a procedure block: id, return type, parameter count,
// its scope (its parameters) and the body.
inline Bytes Procedure(std::int32_t id, std::int32_t parameterCount, const Bytes& parameterBlock, const ScriptDef& body) {
    // The word after the id is always 0 and the scope flag always 1; the parameter block serves as
    // the procedure's scope variables, and the scope's own procedure count is fixed at zero.
    Bytes b;
    Put32(b, id), Put32(b, 0), Put32(b, parameterCount);
    Put16(b, 1);
    Append(b, parameterBlock);
    Put32(b, 0);  // the scope's procedures
    Append(b, Script(body));
    return b;
}

}  // namespace pwtest
