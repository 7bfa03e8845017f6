/*
 * Turns the table engine's numeric error codes into texts, and maps operating-system error numbers
 * and errno values onto those codes. QMCDbfMapErrno first turns an errno value into a system error
 * number, then looks that number up in the same table QMCDbfMapSystemError uses, so both paths
 * give the same engine code for the same failure. Every lookup is a linear scan of a small
 * constant table, and a miss falls back to a fixed answer rather than failing.
 */
#include "dbase/QMCDbfErrors.h"

#include <cerrno>

namespace {

// One engine code and its text; code 0 has no entry and is answered separately.
struct CodeText {
    std::uint16_t code;
    const char* text;
};

// The engine's own texts, one per code it returns.
constexpr CodeText kTexts[] = {
    {9501, "device not ready"},
    {9502, "path not found"},
    {9503, "device busy"},
    {9504, "file exists"},
    {9505, "file not found"},
    {9506, "bad table header or descriptors (or header write failed)"},
    {9510, "sharing violation"},
    {9511, "write-protected or locked"},
    {9512, "cannot open the file"},
    {9514, "path busy"},
    {9521, "network access denied"},
    {9522, "record not written (append) or table locked"},
    {9531, "value or number out of range (record number, number too wide for its field)"},
    {9533, "invalid argument or mode"},
    {9540, "out of memory"},
    {9541, "disk full"},
    {9570, "too many open files"},
    {9574, "no field of that name"},
    {9575, "no such field or wrong field type"},
    {9576, "table not open"},
    {9579, "memo not loaded"},
    {9589, "no matching record"},
    {9601, "past the last record"},
    {9602, "before the first record"},
    {9604, "record does not belong to this table (lengths differ)"},
    {9605, "table has no records"},
    {9606, "lock failed"},
    {9608, "invalid file name"},
    {9617, "output buffer too small"},
    {9619, "access denied"},
    {9624, "write fault"},
    {9626, "general file error, and any system error not listed"},
    {9627, "stack overflow"},
    {9629, "key search failed"},
};

// One system error number and the engine code it maps to; several numbers may share a code.
struct SystemMap {
    std::uint32_t system;
    std::uint16_t code;
};

// Each system number appears once, so the first match is the only one. For example, 3, 15 and 20
// all become 9502.
constexpr SystemMap kSystemMap[] = {
    {2, 9505},    {3, 9502},    {15, 9502},   {20, 9502},   {144, 9502},  {267, 9502},
    {4, 9570},    {18, 9570},   {36, 9570},   {113, 9570},  {5, 9619},    {6, 9533},
    {24, 9533},   {55, 9533},   {87, 9533},   {122, 9533},  {132, 9533},  {161, 9533},
    {183, 9533},  {186, 9533},  {254, 9533},  {8, 9540},    {12, 9512},   {82, 9512},
    {110, 9512},  {1005, 9512}, {14, 9541},   {39, 9541},   {112, 9541},  {19, 9511},
    {33, 9511},   {108, 9511},  {21, 9501},   {29, 9624},   {32, 9510},   {148, 9510},
    {38, 9601},   {65, 9521},   {86, 9521},   {994, 9521},  {80, 9504},   {111, 9531},
    {123, 9608},  {131, 9602},  {146, 9514},  {147, 9514},  {167, 9606},  {173, 9606},
    {174, 9606},  {170, 9503},  {276, 9506},  {1001, 9627},
};

}  // namespace

// Code 0 answers "OK" without a table entry; any code that is not listed gives a fixed unknown
// text.
const char* QMCDbfErrorText(std::uint16_t code) {
    if (code == 0) return "OK";
    for (const CodeText& t : kTexts)
        if (t.code == code) return t.text;
    return "Unknown Error";
}

std::uint16_t QMCDbfMapSystemError(std::uint32_t systemError) {
    for (const SystemMap& m : kSystemMap)
        if (m.system == systemError) return m.code;
    // A system number that is not listed falls back to DBF_FILE_ERROR.
    return DBF_FILE_ERROR;
}

// Several errno values collapse onto one system number. For example, EMFILE and ENFILE both become
// 4 and so 9570, and EDQUOT becomes 112 and so 9541.
std::uint16_t QMCDbfMapErrno(int error) {
    std::uint32_t system;
    switch (error) {
    case ENOENT: system = 2; break;
    case ENOTDIR: system = 3; break;
    case EMFILE:
    case ENFILE: system = 4; break;
    case EACCES:
    case EPERM:
    case EISDIR: system = 5; break;
    case EBADF: system = 6; break;
    case ENOMEM: system = 8; break;
    case ENOSPC:
    case EDQUOT: system = 112; break;
    case EROFS: system = 19; break;
    case ENXIO:
    case ENODEV: system = 21; break;
    case EIO: system = 29; break;
    case ETXTBSY: system = 32; break;
    case EEXIST: system = 80; break;
    case EINVAL: system = 87; break;
    case ENAMETOOLONG: system = 123; break;
    case EBUSY: system = 170; break;
    case EFBIG: system = 111; break;
    // 0xFFFFFFFF matches no table entry, so unlisted errno values reach the fallback in
    // QMCDbfMapSystemError.
    default: system = 0xFFFFFFFFu; break;
    }
    return QMCDbfMapSystemError(system);
}
