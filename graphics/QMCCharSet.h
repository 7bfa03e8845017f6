// Character sets: how the one-byte codes of a GDI font relate to Unicode.
// Each font has one of the two built-in sets (ANSI for text faces, Symbol
// for the Symbol face); the registry lists every set in the order a font
// tries them when its own set cannot show a value.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCCharSet {
public:
    QMCCharSet(std::int32_t id, const std::uint16_t* table, std::uint16_t first, std::uint16_t last,
               std::uint16_t defaultChar);

    // Writes the code as one byte and a NUL; 0 (and nothing written) when
    // the buffer holds fewer than 2 bytes.
    virtual QMCFlag Encode(char* buffer, std::int32_t size, std::uint16_t code) const;
    // The code that shows the Unicode value: the first table index holding
    // it (plus the first code); 0xFFFF when the set has none.
    virtual std::uint16_t Map(std::uint16_t unicode) const;

    // The Unicode value of a code (0xFFFF outside first..last).
    std::uint16_t ToUnicode(std::uint16_t code) const {
        return (code < m_First || code > m_Last) ? 0xFFFF : m_Table[code - m_First];
    }
    std::int32_t GetId() const { return m_Id; }
    std::uint16_t GetFirst() const { return m_First; }
    std::uint16_t GetLast() const { return m_Last; }
    std::uint16_t GetDefaultChar() const { return m_DefaultChar; }
    const std::uint16_t* GetTable() const { return m_Table; }

protected:
    const std::uint16_t* m_Table;
    std::int32_t m_Id;
    std::uint16_t m_First;
    std::uint16_t m_Last;
    std::uint16_t m_DefaultChar;
};

// The ANSI set: code page 1252 as the fonts of the time had it (no euro,
// no Z caron).
class QMCAnsiCharSet : public QMCCharSet {
public:
    QMCAnsiCharSet();
    // Values below 0x80 and 0xA0-0xFF are their own codes; others are
    // looked up in the codes 0x80-0x9F.
    std::uint16_t Map(std::uint16_t unicode) const override;
};

// The two built-in sets (ids 0 and 1).
QMCCharSet& GetAnsiCharSet();
QMCCharSet& GetSymbolCharSet();

class QMCCharSetRegistry {
public:
    QMCCharSetRegistry() = default;
    ~QMCCharSetRegistry();  // frees the nodes, not the sets
    QMCCharSetRegistry(const QMCCharSetRegistry&) = delete;
    QMCCharSetRegistry& operator=(const QMCCharSetRegistry&) = delete;

    struct Node {
        QMCCharSet* set;
        Node* next;
    };
    // Appends a node (nothing for a null set).
    void Add(QMCCharSet* set);
    const Node* GetHead() const { return m_Head; }

private:
    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
};

// The registry of the process: the ANSI set, then the Symbol set.
QMCCharSetRegistry& GetCharSetRegistry();
