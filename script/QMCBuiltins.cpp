/*
 * Runs the built-in procedures and reads their table from the archive. QMCBuiltinTable::Execute
 * finds the entry for a procedure id, and QMCBuiltin::Execute dispatches on the entry's number. It
 * reads at most four parameter variables through Parameters and pushes one result value onto the
 * shared value stack; Deal writes into a script variable instead, and the profile writes push
 * nothing. Each profile procedure passes its file parameter through StaysInFolder and ProfilePath,
 * which prefer the folder set by SetBuiltinProfileDirectory over the program's own path.
 */
#include "script/QMCBuiltins.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "platform/profile.h"
#include "script/QMCConversions.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptScope.h"
#include "script/QMCValue.h"

namespace {

// An empty subscript list, shared by every call, that addresses element 0 of a parameter variable.
const QMCSubscripts& Element0() {
    static const QMCSubscripts none;
    return none;
}

// The parameters in declaration order (the list holds them so).
struct Parameters {
    // Only the first four variables are kept; any later ones are ignored.
    explicit Parameters(QMCScriptVariableList& list) {
        for (QMCScriptVariable* v = list.GetHead(); v != nullptr && count < 4; v = list.GetNext(v)) items[count++] = v;
    }
    // A missing parameter reads as 0, and in Text as an empty string, so a call with too few
    // parameters still runs with those values.
    std::int32_t Number(std::int32_t k) const {
        return k < count ? items[k]->GetNumberAt(Element0()) : 0;
    }
    QMCString Text(std::int32_t k) const { return k < count ? items[k]->GetStringAt(Element0()) : QMCString(); }
    QMCScriptVariable* items[4] = {};
    std::int32_t count = 0;
};

// A failed allocation arrives here as null and gives 0 without touching the stack; otherwise the
// stack's Push answer is returned.
QMCFlag PushResult(QMCValue* value) {
    if (value == nullptr) return 0;
    return GetValueStack().Push(value);
}

QMCFlag PushNumber(std::int32_t number) {
    QMCValue* value = new (std::nothrow) QMCValue();
    if (value != nullptr) value->SetNumber(number);
    return PushResult(value);
}

QMCFlag PushText(const QMCBaseString& text) {
    QMCValue* value = new (std::nothrow) QMCValue();
    if (value != nullptr) value->SetString(text);
    return PushResult(value);
}

// Set by SetBuiltinProfileDirectory; empty means the program's directory.
std::string& ProfileDirectoryOverride() {
    static std::string directory;
    return directory;
}

// Whether a page data's file name stays inside the profile folder: not
// empty, relative (no leading separator, no drive), and no part of it "..".
// Confining the profile procedures to the title's folder is an earlier
// ruling: page data never names a file elsewhere on the machine.
bool StaysInFolder(const char* name) {
    // Examples: "saves\\a.ini" passes; "\\a.ini", "/a.ini" and "C:a.ini" are refused here.
    if (name == nullptr || name[0] == '\0' || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':') != nullptr)
        return false;
    // Each part between separators is checked when its end is reached, so "a/../b" is refused at
    // its second separator while "..x" and "a.." pass, being not exactly "..". A trailing
    // separator ends with an empty part, which passes.
    const char* part = name;
    for (const char* c = name;; ++c) {
        if (*c == '\\' || *c == '/' || *c == '\0') {
            if (c - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*c == '\0') return true;
            part = c + 1;
        }
    }
}

// The program's directory and the file parameter, with one separator; empty
// (after a debug line) for a name that would leave the directory.
std::string ProfilePath(const QMCString& file) {
    if (!StaysInFolder(file.GetData())) {
        PW_DEBUG(UserData, "profile file \"%s\" refused: it names a place outside the title's folder",
                 file.GetData() != nullptr ? file.GetData() : "");
        return std::string();
    }
    // The override wins over the program's path.
    std::string path = ProfileDirectoryOverride();
    if (path.empty()) path = QMCMainFrame::GetProgramPath();
    // Without a folder the name would be taken from the root.
    if (path.empty()) {
        PW_DEBUG(UserData, "profile file \"%s\" refused: the program's folder is not known", file.GetData());
        return std::string();
    }
    // Example: "C:\\Game" and "save.ini" give "C:\\Game\\save.ini"; a folder already ending in
    // either separator gets none added.
    if ((path.back() != '\\' && path.back() != '/')) path += '\\';
    path += file.GetData();
    return path;
}

// Fills elements 1..count of the variable named by parameter 0 with distinct numbers from
// 1..poolSize, as a partial Fisher-Yates shuffle; parameter 1 is the count and parameter 2 the
// pool size. Every path answers 1 and pushes nothing.
QMCFlag Deal(const Parameters& p) {
    if (p.count < 3) return 1;
    std::int32_t objectId = -1;
    std::int32_t panelId = -1;
    std::int32_t pageId = -1;
    p.items[0]->GetObjectIdsAt(objectId, panelId, pageId, Element0());
    // Only the object id picks the variable; the panel and page ids read above are not used.
    QMCScriptVariable* target = GetScopeRegistry().FindVariable(objectId, -1, -1);
    std::int32_t count = p.Number(1);
    const std::int32_t poolSize = p.Number(2);
    if (target == nullptr || count <= 0 || poolSize <= 0) return 1;
    // No more draws than the pool holds or the target has elements.
    if (count > poolSize) count = poolSize;
    const std::int32_t elements = target->GetElementCount();
    if (count > elements) count = elements;
    // The pool 1..poolSize, kept sparse: an index without an entry still
    // holds index + 1.
    std::unordered_map<std::int32_t, std::int32_t> moved;
    auto at = [&](std::int32_t index) {
        auto it = moved.find(index);
        return it != moved.end() ? it->second : index + 1;
    };
    std::int32_t remaining = poolSize;
    QMCSubscripts subscript;
    subscript.SetSize(1);
    // Each draw takes the entry at a random index below `remaining`, then moves the last live
    // entry into that index, so no number repeats. Example with pool 5: r = 2 gives 3 and stores
    // moved[2] = 5; a later r = 2 gives 5.
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t r = Random(remaining) - 1;
        subscript.SetAt(0, i);
        target->SetNumberAt(at(r), subscript, 0);
        --remaining;
        moved[r] = at(remaining);
    }
    return 1;
}

}  // namespace

// Null is stored as empty, which restores the program's directory.
void SetBuiltinProfileDirectory(const char* directory) { ProfileDirectoryOverride() = directory ? directory : ""; }

QMCBuiltin::~QMCBuiltin() = default;

QMCFlag QMCBuiltin::Execute(QMCScriptVariableList& parameters, QMCEventTarget* runObject) {
    const Parameters p(parameters);
    switch (m_Number) {
        case BuiltinRandom: {
            // A count of zero or less pushes 1 without calling Random.
            const std::int32_t n = p.Number(0);
            return PushNumber(n <= 0 ? 1 : Random(n));
        }
        case BuiltinDeal: return Deal(p);
        case BuiltinPoint: {
            QMCValue* value = new (std::nothrow) QMCValue();
            if (value != nullptr) value->SetPoint(QMCPoint(p.Number(0), p.Number(1)));
            return PushResult(value);
        }
        case BuiltinRect: {
            QMCValue* value = new (std::nothrow) QMCValue();
            if (value != nullptr) value->SetRect(QMCRect(p.Number(0), p.Number(1), p.Number(2), p.Number(3)));
            return PushResult(value);
        }
        // Pushes a logical: 0 with fewer than two parameters or when parameter 0 names no object;
        // otherwise the sprite hit test of parameter 1's point against that object.
        case BuiltinHitTest: {
            QMCFlag hit = 0;
            if (p.count >= 2) {
                QMCEventTarget* object = p.items[0]->GetObjectAt(runObject, Element0());
                if (object != nullptr) hit = Sprites().HitTest(object, p.items[1]->GetPointAt(Element0()));
            }
            QMCValue* value = new (std::nothrow) QMCValue();
            if (value != nullptr) value->SetLogical(hit ? 1 : 0);
            return PushResult(value);
        }
        // Parameters are section, key, default and file name; a refused file name pushes the
        // default without reading.
        case BuiltinReadProfileInt: {
            const std::string path = ProfilePath(p.Text(3));
            if (path.empty()) return PushNumber(p.Number(2));
            const plat::UINT n = plat::GetPrivateProfileIntA(p.Text(0).GetData(), p.Text(1).GetData(), p.Number(2),
                                                             path.c_str());
            return PushNumber(static_cast<std::int32_t>(n));
        }
        case BuiltinReadProfileString: {
            const std::string path = ProfilePath(p.Text(3));
            if (path.empty()) return PushText(p.Text(2));
            // The platform call cuts the text read to what fits in these 512 bytes.
            char buffer[512] = {};
            plat::GetPrivateProfileStringA(p.Text(0).GetData(), p.Text(1).GetData(), p.Text(2).GetData(), buffer,
                                           sizeof buffer, path.c_str());
            return PushText(QMCBaseString(buffer));
        }
        // A write refused for its name (ProfilePath says so on the debug
        // channel) answers as any write does: the script goes on.
        case BuiltinWriteProfileInt: {
            const std::string path = ProfilePath(p.Text(3));
            if (path.empty()) return 1;
            char digits[16];
            // The 16-byte buffer leaves 15 characters before the end, more than the 11 of the
            // longest number.
            const char* text = IntegerToText(p.Number(2), digits + sizeof digits - 1);
            plat::WritePrivateProfileStringA(p.Text(0).GetData(), p.Text(1).GetData(), text, path.c_str());
            return 1;
        }
        case BuiltinWriteProfileString: {
            const std::string path = ProfilePath(p.Text(3));
            if (path.empty()) return 1;
            plat::WritePrivateProfileStringA(p.Text(0).GetData(), p.Text(1).GetData(), p.Text(2).GetData(),
                                             path.c_str());
            return 1;
        }
        case BuiltinNumberToString: {
            char digits[16];
            return PushText(QMCBaseString(IntegerToText(p.Number(0), digits + sizeof digits - 1)));
        }
        // An unknown built-in number pushes nothing.
        default: return 0;
    }
}

QMCFlag QMCBuiltinTable::Read(QMCArchive& archive) {
    // The old entries are dropped before reading, so a failed read leaves only the entries read so
    // far.
    RemoveAll();
    std::int32_t count = 0;
    if (archive.ReadCount(count).Fail()) return 0;
    // Each entry takes 8 bytes, so a count the rest of the archive can't hold fails before any
    // allocation. A negative count skips the loop and gives an empty table.
    if (count > 0 && static_cast<std::uint64_t>(count) * 8u > archive.Remaining()) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t procedureId = 0;
        std::int32_t number = 0;
        if (archive.ReadInt32(procedureId).ReadInt32(number).Fail()) return 0;
        QMCBuiltin* entry = new (std::nothrow) QMCBuiltin(procedureId, number);
        if (entry == nullptr) return 0;
        // When the add fails the list does not hold the entry, so it is deleted here.
        if (AddTail(entry) == 0) {
            delete entry;
            return 0;
        }
    }
    return 1;
}

QMCFlag QMCBuiltinTable::Execute(std::int32_t procedureId, QMCScriptVariableList& parameters,
                                 QMCEventTarget* runObject) {
    // A linear search; with duplicate ids only the first entry ever runs.
    for (QMCObject* o = GetHead(); o != nullptr; o = GetNext(o)) {
        QMCBuiltin* entry = static_cast<QMCBuiltin*>(o);
        if (entry->m_ProcedureId == procedureId) return entry->Execute(parameters, runObject);
    }
    return 0;
}

QMCBuiltinTable& GetBuiltinTable() {
    // One table for the program, created on first use.
    static QMCBuiltinTable table;
    return table;
}
