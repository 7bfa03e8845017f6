/*
 * Answers the Windows resource calls from the compiled-in pack. String lookups binary-search the
 * id-sorted string table; binary lookups scan the binary entries for one whose type and name both
 * match. A resource handle is the address of the matching BinaryEntry, so LoadResource passes it
 * through unchanged and LockResource and SizeofResource read that entry's data and size, with
 * nothing allocated or freed. The module handle is the address of a private token, given only for
 * a null name.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/resource_pack.h"

namespace plat {

namespace {

// Resource handles point at the pack's entries; the module handle is a token.
struct ModuleToken {};
ModuleToken g_module;

// A name or type from the caller: a number, or a text (with "#N" as a number).
struct Key {
    const char* text = nullptr;
    unsigned id = 0;
};

// A pointer value that IS_INTRESOURCE accepts is a number, "#123" becomes the number 123 (strtoul
// gives 0 for a bare "#"), and any other text is kept for comparison ignoring case.
Key MakeKey(LPCSTR p) {
    Key k;
    if (IS_INTRESOURCE(p)) {
        k.id = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
    } else if (p[0] == '#') {
        k.id = static_cast<unsigned>(std::strtoul(p + 1, nullptr, 10));
    } else {
        k.text = p;
    }
    return k;
}

// A text key matches only a text entry; a number key matches only an entry with a null text and an
// equal id, so "#5" finds numbered entry 5, never one named "5".
bool Matches(const Key& k, const char* text, unsigned id) {
    if (k.text) return text && strcasecmp(k.text, text) == 0;
    return !text && k.id == id;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
    if (name) return nullptr;
    return reinterpret_cast<HMODULE>(&g_module);
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    const pack::StringEntry* begin = pack::kStrings;
    const pack::StringEntry* end = pack::kStrings + pack::kStringCount;
    const pack::StringEntry* e =
        std::lower_bound(begin, end, id, [](const pack::StringEntry& s, UINT v) { return s.id < v; });
    // A missing id and an empty string both answer 0 and leave an empty buffer.
    if (e == end || e->id != id || e->length == 0) {
        buffer[0] = '\0';
        return 0;
    }
    // Keeps one byte for the terminator: a 10-character string into an 8-byte buffer copies 7
    // characters.
    int n = std::min<int>(static_cast<int>(e->length), bufferMax - 1);
    std::memcpy(buffer, e->text, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    if (!name || !type) return nullptr;
    Key kn = MakeKey(name);
    Key kt = MakeKey(type);
    // The scan is linear, and the first entry matching both keys wins.
    for (unsigned i = 0; i < pack::kBinaryCount; ++i) {
        const pack::BinaryEntry& e = pack::kBinaries[i];
        if (Matches(kt, e.typeName, e.typeId) && Matches(kn, e.name, e.id))
            return reinterpret_cast<HRSRC>(const_cast<pack::BinaryEntry*>(&e));
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL resource) {
    if (!resource) return nullptr;
    auto* e = reinterpret_cast<const pack::BinaryEntry*>(resource);
    return const_cast<unsigned char*>(e->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) return 0;
    return reinterpret_cast<const pack::BinaryEntry*>(resource)->size;
}

// Nothing was allocated, so there is nothing to free.
BOOL FreeResource(HGLOBAL) { return FALSE; }

std::string ResourceNumberName(std::uintptr_t id) {
    // Appended rather than "#" + text: GCC 12 warns falsely (-Wrestrict) on
    // the inserting form at -O2.
    std::string name(1, '#');
    name += std::to_string(id);
    return name;
}

}  // namespace plat
