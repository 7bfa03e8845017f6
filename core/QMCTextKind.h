// Text kinds: shareable, reference-counted objects that know how to step
// through, case-convert and translate the characters of a text in one
// encoding: the ANSI multi-byte code page (QMCMultiByteKind) or a character
// map with named columns such as "Unicode" and "Windows" (QMCCharMapKind).
// A chain of up to four kinds (QMCTextKindChain) is what list data sources
// keep to compare item texts; QMCCharConverter wraps a per-character
// conversion function.
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCRef.h"
#include "core/QMCString.h"

class QMCArchive;
class QMCOutArchive;

// A per-character conversion: character code and argument -> new code.
using QMCCharConversion = std::uint16_t (*)(std::uint16_t c, std::intptr_t argument);

class QMCTextKind : public QMCRefObject {
public:
    QMCTextKind() = default;
    QMCTextKind(const QMCTextKind& other) = default;
    ~QMCTextKind() override;

    // Slot 4 does nothing for text kinds.
    std::int32_t RefOperation4(std::intptr_t a, std::intptr_t b) override;
    // Text kinds make no copy (null); the character map overrides this.
    QMCRefObject* Clone() const override;
    // Whether a conversion between the two is possible; 1 by default.
    virtual QMCFlag CanConvert(std::intptr_t from, std::intptr_t to);
    // The Unicode value of an 8-bit code and the code of a Unicode value
    // (only the character map translates; the defaults keep the value).
    virtual std::uint16_t ToUnicode(std::uint16_t c);
    virtual std::uint16_t FromUnicode(std::uint16_t u);
    // Case-convert the character at p in place.
    virtual void ToUpper(char* p) = 0;
    virtual void ToLower(char* p) = 0;
    // Bytes of the character at p.
    virtual std::int32_t CharLength(const char* p) = 0;
};

class QMCMultiByteKind : public QMCTextKind {
public:
    // Fills the lead-byte table from CharNextA under the current code page.
    QMCMultiByteKind();
    ~QMCMultiByteKind() override;

    void ToUpper(char* p) override;
    void ToLower(char* p) override;
    std::int32_t CharLength(const char* p) override;
    // 1 when the character at p is a double-byte character.
    QMCFlag IsDoubleByte(const char* p) const;

private:
    std::uint16_t m_Lengths[256];
};

class QMCCharMapKind : public QMCTextKind {
public:
    static constexpr int kEntries = 256;
    // Column counts beyond this are refused (a column is 512 bytes).
    static constexpr int kMaxColumns = 256;

    QMCCharMapKind();
    QMCCharMapKind(const QMCCharMapKind& other);
    ~QMCCharMapKind() override;

    QMCRefObject* Clone() const override;
    std::uint16_t ToUnicode(std::uint16_t c) override;
    std::uint16_t FromUnicode(std::uint16_t u) override;
    void ToUpper(char* p) override;
    void ToLower(char* p) override;
    std::int32_t CharLength(const char* p) override;

    QMCFlag GetFlag() const { return m_Flag; }
    // Allocates n zero-filled columns when none exist yet (n at most
    // kMaxColumns); later calls change nothing. Answers 1 when columns exist.
    QMCFlag SetColumnCount(std::int32_t n);
    std::int32_t GetColumnCount() const { return m_ColumnCount; }
    // "Unicode" names the Unicode column; "Windows" and "All" the Windows
    // column; other names, and indexes outside the columns, change nothing.
    void NameColumn(std::int32_t index, const char* name);
    std::int32_t GetWindowsColumn() const { return m_WindowsColumn; }
    std::int32_t GetUnicodeColumn() const { return m_UnicodeColumn; }
    // The Windows column's entry at the index of the first entry of `column`
    // equal to value (its entry 0 when none matches, 0 without a Windows
    // column); the index, or -1, into *index when given.
    std::uint16_t Lookup(std::uint16_t value, std::int32_t column, std::int32_t* index = nullptr) const;
    // With flag 0 a value the column already holds is not stored again. In
    // the Windows column the entry at the value's position takes the index;
    // in any other column the entry at the index takes the value. Positions
    // outside the 256 entries and columns that do not exist are ignored.
    void SetEntry(std::int32_t column, std::int32_t index, std::uint16_t value, QMCFlag flag);
    // Entry of a column (0 outside the map).
    std::uint16_t GetEntry(std::int32_t column, std::int32_t index) const;
    // Only for the Windows column: a's partner is b, and back.
    void SetPair(std::int32_t column, std::int32_t a, std::int32_t b);
    // Both partners of i (0 outside the table).
    void GetPair(std::int32_t i, std::uint16_t& partner, std::uint16_t& back) const;
    QMCFlag ColumnHolds(std::int32_t column, std::uint16_t value) const;
    // Replace the byte at p by its partner (or back) when it has one.
    void TranslateChar(char* p) const;
    void TranslateCharBack(char* p) const;

    // The stored form: Windows and Unicode column indexes and the column
    // count (32-bit each), then the columns, the 256-entry table and the two
    // pair tables (16-bit entries). Reading checks every index and count and
    // changes nothing when the data is short or inconsistent (answer 0).
    void Write(QMCOutArchive& archive) const;
    QMCFlag Read(QMCArchive& archive);

private:
    std::uint16_t* Column(std::int32_t column);
    const std::uint16_t* Column(std::int32_t column) const;

    QMCFlag m_Flag = 1;
    std::vector<std::uint16_t> m_Columns;  // m_ColumnCount * 256 entries
    std::int32_t m_ColumnCount = 0;
    std::int32_t m_WindowsColumn = -1;
    std::int32_t m_UnicodeColumn = -1;
    std::uint16_t m_Table[kEntries] = {};
    std::uint16_t m_PairTo[kEntries] = {};
    std::uint16_t m_PairBack[kEntries] = {};
};

// A per-character conversion function and its argument.
class QMCCharConverter : public QMCRefObject {
public:
    explicit QMCCharConverter(QMCCharConversion conversion, std::intptr_t argument = 0);
    QMCCharConverter(const QMCCharConverter& other) = default;
    ~QMCCharConverter() override;

    QMCRefObject* Clone() const override;
    std::uint16_t Convert(std::uint16_t c) const;
    // Converts the string's characters in place (results cut to 8 bits).
    void Convert(QMCString& text) const;

private:
    QMCCharConversion m_Conversion;
    std::intptr_t m_Argument;
};

class QMCTextKindChain : public QMCRefObject {
public:
    static constexpr int kSlots = 4;

    QMCTextKindChain();
    explicit QMCTextKindChain(QMCTextKind& first);
    QMCTextKindChain(QMCTextKind& first, QMCTextKind& second);
    QMCTextKindChain(QMCTextKind& first, QMCTextKind& second, QMCTextKind& third);
    // The second handle holds a new converter of the function.
    explicit QMCTextKindChain(QMCCharConversion conversion, std::intptr_t argument = 0);
    QMCTextKindChain(const QMCTextKindChain& other);
    // Copies the third, first and second handles (not the fourth).
    QMCTextKindChain& operator=(const QMCTextKindChain& other);
    // Releases the handles fourth, third, second, first.
    ~QMCTextKindChain() override;

    QMCRefObject* Clone() const override;
    const QMCRef& GetHandle(int slot) const { return m_Handles[slot & 3]; }

    // A character through every converter of the chain, in order.
    std::uint16_t ConvertChar(std::uint16_t c) const;
    // Compares two texts character by character after conversion: negative,
    // 0 or positive. Null counts as an empty text.
    std::int32_t Compare(const char* a, const char* b) const;

private:
    QMCRef m_Handles[kSlots];
    // The converter a handle holds, when it holds one.
    const QMCCharConverter* m_Converters[kSlots] = {};
};

// The system's default character conversion for list comparison: the
// national sort weight in the high byte and the lower-case code in the low
// byte, so that texts compare in the running language's order.
std::uint16_t NationalCharConversion(std::uint16_t c, std::intptr_t argument);
