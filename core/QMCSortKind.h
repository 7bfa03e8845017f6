// Sort kinds: 256-entry tables that turn each 8-bit character into a 16-bit
// sort key, built from a character map (QMCSortKindFromKind,
// QMCSortKindFromFile), and the kinded string that compares itself through
// a sort kind and a chain of text kinds.
#pragma once

#include <cstdint>

#include "core/QMCRef.h"
#include "core/QMCString.h"
#include "core/QMCTextKind.h"

class QMCSortKind : public QMCRefObject {
public:
    QMCSortKind();
    QMCSortKind(const QMCSortKind& other) = default;
    ~QMCSortKind() override;

    QMCRefObject* Clone() const override;

    std::uint16_t GetKey(unsigned char c) const { return m_Keys[c]; }
    void SetKey(unsigned char c, std::uint16_t key) { m_Keys[c] = key; }

    // A new string of the keys of the text's characters (the low byte of
    // each), skipping the characters of `skip` (null: none) and dropping
    // keys that are 0.
    QMCString FoldString(const char* text, const char* skip = nullptr) const;

protected:
    std::uint16_t m_Keys[256];
};

// For each code, its Unicode value (from the map's Unicode column) goes
// through the conversion and is looked up again in the Unicode column; the
// result is the key at the code's position in the Windows column.
class QMCSortKindFromKind : public QMCSortKind {
public:
    QMCSortKindFromKind(const QMCCharMapKind& kind, QMCCharConversion conversion, std::intptr_t argument = 0);
    QMCSortKindFromKind(const QMCSortKindFromKind& other) = default;
    ~QMCSortKindFromKind() override;
    QMCRefObject* Clone() const override;
};

// Each code's key is first its Windows value through the map; then the
// table file "..\..\generic\" + name is read when it exists: 256 numbers in
// code order (commas or line ends between them). A missing, short or bad
// file leaves the keys built from the map.
class QMCSortKindFromFile : public QMCSortKind {
public:
    QMCSortKindFromFile(const QMCCharMapKind& kind, const char* fileName);
    QMCSortKindFromFile(const QMCSortKindFromFile& other) = default;
    ~QMCSortKindFromFile() override;
    QMCRefObject* Clone() const override;

    // Reads 256 keys from a table file; 1 when all were read (and stored).
    QMCFlag ReadTable(const char* path);
};

// A text with a 32-bit value and two handles (a sort kind and a text-kind
// chain) through which it compares itself with another.
class QMCKindedString : public QMCString {
public:
    QMCKindedString(const char* text = nullptr);
    QMCKindedString(const QMCBaseString& text);
    QMCKindedString(const QMCKindedString& other);
    QMCKindedString& operator=(const QMCKindedString& other);
    ~QMCKindedString() override;

    const char* GetText() const { return CStr(); }
    std::int32_t GetValue() const { return m_Value; }
    void SetValue(std::int32_t value) { m_Value = value; }
    // The handles take a counted share (QMCRefObject::ShareInto).
    void SetSortKind(QMCSortKind& sortKind);
    void SetChain(QMCTextKindChain& chain);
    const QMCRef& GetSortKind() const { return m_SortKind; }
    const QMCRef& GetChain() const { return m_Chain; }

    // Negative, 0 or positive: the sort kind's keys first; when they tie,
    // the chain; texts with neither compare by their bytes. This string's
    // handles are used, or the other's when this one has none.
    std::int32_t Compare(const QMCKindedString& other) const;

private:
    std::int32_t m_Value = 0;
    QMCRef m_SortKind;
    QMCRef m_Chain;
    const QMCSortKind* m_SortKindPtr = nullptr;
    const QMCTextKindChain* m_ChainPtr = nullptr;
};
