// The two built-in character sets and their registry.
#include "graphics/QMCCharSet.h"

#include <array>

#include "platform/gdi_text.h"

namespace {

// Starts from the identity mapping and replaces only the 32 codes from 0x80 with the c1 values,
// where 0xFFFF marks a code with no character. The function-local static builds the table once, on
// first use.
const std::array<std::uint16_t, 256>& AnsiTable() {
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint16_t>(i);
        static const std::uint16_t c1[32] = {0xFFFF, 0xFFFF, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFF, 0xFFFF, 0xFFFF,
                                             0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFF, 0xFFFF, 0x0178};
        for (int i = 0; i < 32; ++i) t[0x80 + i] = c1[i];
        return t;
    }();
    return table;
}

// The Symbol font's codes: the drawing layer's symbol encoding.
const std::array<std::uint16_t, 256>& SymbolTable() {
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = plat::SymbolCodeToUnicode(static_cast<plat::BYTE>(i));
        return t;
    }();
    return table;
}

}  // namespace

// Keeps the table pointer without copying it, so the table must outlive the set. Both built-in
// sets point at function-local static tables.
QMCCharSet::QMCCharSet(std::int32_t id, const std::uint16_t* table, std::uint16_t first, std::uint16_t last,
                       std::uint16_t defaultChar)
    : m_Table(table), m_Id(id), m_First(first), m_Last(last), m_DefaultChar(defaultChar) {}

QMCFlag QMCCharSet::Encode(char* buffer, std::int32_t size, std::uint16_t code) const {
    if (buffer == nullptr || size < 2) return 0;
    // Only the low byte is kept, so code 0x141 is written as the byte 0x41.
    buffer[0] = static_cast<char>(code & 0xFF);
    buffer[1] = '\0';
    return 1;
}

std::uint16_t QMCCharSet::Map(std::uint16_t unicode) const {
    if (m_Table == nullptr) return 0xFFFF;
    // 0xFFFF is searched like any other value: it finds the first code that
    // has no character.
    for (std::uint32_t code = m_First; code <= m_Last; ++code) {
        // The index is the code minus first. The 32-bit loop counter lets last be 0xFFFF without
        // wrapping.
        if (m_Table[code - m_First] == unicode) return static_cast<std::uint16_t>(code);
    }
    return 0xFFFF;
}

QMCAnsiCharSet::QMCAnsiCharSet() : QMCCharSet(0, AnsiTable().data(), 0, 255, '?') {}

std::uint16_t QMCAnsiCharSet::Map(std::uint16_t unicode) const {
    // Unicode 0x41 returns 0x41 and 0xE9 returns 0xE9 with no search. Anything else, including
    // 0x80-0x9F themselves and 0xFFFF, is matched against the 32 replaced entries. So 0xFFFF finds
    // 0x80, the first code with no character, as the base Map would.
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF)) return unicode;
    for (int code = 0x80; code <= 0x9F; ++code) {
        if (m_Table[code] == unicode) return static_cast<std::uint16_t>(code);
    }
    return 0xFFFF;
}

QMCCharSet& GetAnsiCharSet() {
    static QMCAnsiCharSet set;
    return set;
}

QMCCharSet& GetSymbolCharSet() {
    // Id 1, covering codes 0-255, with a space as its default character.
    static QMCCharSet set(1, SymbolTable().data(), 0, 255, ' ');
    return set;
}

// Frees only the nodes; the registered sets are function-local statics and are not deleted here.
QMCCharSetRegistry::~QMCCharSetRegistry() {
    while (m_Head != nullptr) {
        Node* next = m_Head->next;
        delete m_Head;
        m_Head = next;
    }
    m_Tail = nullptr;
}

void QMCCharSetRegistry::Add(QMCCharSet* set) {
    if (set == nullptr) return;
    // Appends at the tail in constant time. A set added twice gets two nodes.
    Node* node = new Node{set, nullptr};
    if (m_Tail != nullptr) m_Tail->next = node;
    else m_Head = node;
    m_Tail = node;
}

QMCCharSetRegistry& GetCharSetRegistry() {
    static QMCCharSetRegistry registry;
    // The initialiser of a function-local static runs once, so the two sets are added only on the
    // first call, in this order.
    static bool filled = [] {
        registry.Add(&GetAnsiCharSet());
        registry.Add(&GetSymbolCharSet());
        return true;
    }();
    (void)filled;
    return registry;
}
