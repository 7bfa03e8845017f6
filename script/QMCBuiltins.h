// The built-in procedures: a procedure without body code is bound by the
// page data to one of ten functions of the engine. Their parameters are the
// procedure's parameter variables (element 0); functions push their result
// onto the value stack.
//
// Stored form: a 32-bit count, then per entry the procedure id and the
// built-in number (32-bit each).
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"

class QMCArchive;
class QMCEventTarget;
class QMCScriptVariableList;

enum QMCBuiltinId : std::int32_t {
    BuiltinRandom = 1,
    BuiltinDeal = 2,
    BuiltinPoint = 3,
    BuiltinRect = 4,
    BuiltinHitTest = 5,
    BuiltinReadProfileInt = 6,
    BuiltinReadProfileString = 7,
    BuiltinWriteProfileInt = 8,
    BuiltinWriteProfileString = 9,
    BuiltinNumberToString = 10,
};

class QMCBuiltin : public QMCObject {
public:
    QMCBuiltin(std::int32_t procedureId, std::int32_t number) : m_ProcedureId(procedureId), m_Number(number) {}
    ~QMCBuiltin() override;

    // 1, or 0 for a number outside 1-10 or a failed allocation.
    QMCFlag Execute(QMCScriptVariableList& parameters, QMCEventTarget* runObject);

    std::int32_t m_ProcedureId;
    std::int32_t m_Number;
};

class QMCBuiltinTable : public QMCObList {
public:
    // Replaces the table with the stored one.
    QMCFlag Read(QMCArchive& archive);
    // The first entry with the procedure id runs; 0 when none.
    QMCFlag Execute(std::int32_t procedureId, QMCScriptVariableList& parameters, QMCEventTarget* runObject);
};
QMCBuiltinTable& GetBuiltinTable();

// The folder of the profile files the built-ins read and write; null or ""
// for the program's directory (the default). A file name from the page data
// stays inside it: an absolute name, a drive or a ".." part is refused (a
// read gives its default, a write fails the call).
void SetBuiltinProfileDirectory(const char* directory);
