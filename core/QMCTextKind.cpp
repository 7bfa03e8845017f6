// Text kinds, the character map, converters and kind chains.
#include "core/QMCTextKind.h"

#include <cstring>

#include "core/QMCArchive.h"
#include "core/QMCLanguage.h"
#include "core/QMCUnicodeChar.h"
#include "platform/codepages.h"

// QMCTextKind

QMCTextKind::~QMCTextKind() = default;

std::int32_t QMCTextKind::RefOperation4(std::intptr_t, std::intptr_t) { return 0; }

QMCRefObject* QMCTextKind::Clone() const { return nullptr; }

QMCFlag QMCTextKind::CanConvert(std::intptr_t, std::intptr_t) { return 1; }

// The base kind maps characters unchanged in both directions; a kind with tables overrides these.
std::uint16_t QMCTextKind::ToUnicode(std::uint16_t c) { return c; }

std::uint16_t QMCTextKind::FromUnicode(std::uint16_t u) { return u; }

// QMCMultiByteKind

QMCMultiByteKind::QMCMultiByteKind() {
    // For each byte b, "bb" is passed to CharNextA, and the step it takes (1 or 2) is stored as
    // that byte's character length in the active ANSI code page. Repeating the byte gives a lead
    // byte a following non-terminator byte to step over.
    for (int b = 0; b < 256; ++b) {
        char buffer[3] = {static_cast<char>(b), static_cast<char>(b), '\0'};
        const char* next = plat::CharNextA(buffer);
        const auto step = static_cast<std::uint16_t>(next - buffer);
        // The terminator does not step; it counts as one byte.
        m_Lengths[b] = step == 0 ? 1 : step;
    }
}

QMCMultiByteKind::~QMCMultiByteKind() = default;

std::int32_t QMCMultiByteKind::CharLength(const char* p) {
    // Only the first byte is looked up in the table; null gives 0.
    return p != nullptr ? m_Lengths[static_cast<unsigned char>(*p)] : 0;
}

QMCFlag QMCMultiByteKind::IsDoubleByte(const char* p) const {
    // Unlike CharLength, this asks CharNextA at the real position, so it looks at the byte that
    // actually follows in the text.
    return (p != nullptr && plat::CharNextA(p) == p + 2) ? 1 : 0;
}

void QMCMultiByteKind::ToUpper(char* p) {
    if (p != nullptr) {
        // A double-byte character has both of its bytes case-mapped together; any other character
        // has only its one byte mapped.
        plat::CharUpperBuffA(p, IsDoubleByte(p) ? 2 : 1);
    }
}

void QMCMultiByteKind::ToLower(char* p) {
    if (p != nullptr) {
        plat::CharLowerBuffA(p, IsDoubleByte(p) ? 2 : 1);
    }
}

// QMCCharMapKind

QMCCharMapKind::QMCCharMapKind() = default;

// The vector and the three fixed tables are copied, so the copy shares no storage with the
// original.
QMCCharMapKind::QMCCharMapKind(const QMCCharMapKind& other)
    : QMCTextKind(other),
      m_Flag(other.m_Flag),
      m_Columns(other.m_Columns),
      m_ColumnCount(other.m_ColumnCount),
      m_WindowsColumn(other.m_WindowsColumn),
      m_UnicodeColumn(other.m_UnicodeColumn) {
    std::memcpy(m_Table, other.m_Table, sizeof m_Table);
    std::memcpy(m_PairTo, other.m_PairTo, sizeof m_PairTo);
    std::memcpy(m_PairBack, other.m_PairBack, sizeof m_PairBack);
}

QMCCharMapKind::~QMCCharMapKind() = default;

QMCRefObject* QMCCharMapKind::Clone() const {
    // A heap-owned map hands back itself; any other map is copied into a new heap object that is
    // flagged as heap-owned.
    if (IsHeapOwned()) {
        return const_cast<QMCCharMapKind*>(this);
    }
    auto* copy = new QMCCharMapKind(*this);
    copy->SetHeapOwned(1);
    return copy;
}

std::uint16_t* QMCCharMapKind::Column(std::int32_t column) {
    if (column < 0 || column >= m_ColumnCount) {
        return nullptr;
    }
    // The columns lie back to back in one vector, so column 2 starts at 2 * kEntries.
    return m_Columns.data() + static_cast<std::size_t>(column) * kEntries;
}

const std::uint16_t* QMCCharMapKind::Column(std::int32_t column) const {
    if (column < 0 || column >= m_ColumnCount) {
        return nullptr;
    }
    return m_Columns.data() + static_cast<std::size_t>(column) * kEntries;
}

QMCFlag QMCCharMapKind::SetColumnCount(std::int32_t n) {
    // The count can be set only once: after SetColumnCount(3), a call to SetColumnCount(5) keeps 3
    // columns and answers 1. A first call with n above kMaxColumns allocates nothing and answers
    // 0.
    if (m_ColumnCount == 0 && n > 0 && n <= kMaxColumns) {
        m_Columns.assign(static_cast<std::size_t>(n) * kEntries, 0);
        m_ColumnCount = n;
    }
    return m_ColumnCount > 0 ? 1 : 0;
}

void QMCCharMapKind::NameColumn(std::int32_t index, const char* name) {
    if (index < 0 || index >= m_ColumnCount || name == nullptr) {
        return;
    }
    // Names are compared ignoring case; "Windows" and "All" both choose the Windows column, other
    // names are ignored, and a later call replaces an earlier choice.
    if (StrCompareNoCase(name, "Unicode") == 0) {
        m_UnicodeColumn = index;
    } else if (StrCompareNoCase(name, "Windows") == 0 || StrCompareNoCase(name, "All") == 0) {
        m_WindowsColumn = index;
    }
}

std::uint16_t QMCCharMapKind::Lookup(std::uint16_t value, std::int32_t column, std::int32_t* index) const {
    std::int32_t found = -1;
    if (const std::uint16_t* entries = Column(column)) {
        for (int i = 0; i < kEntries; ++i) {
            if (entries[i] == value) {
                found = i;
                break;
            }
        }
    }
    if (index != nullptr) {
        *index = found;
    }
    const std::uint16_t* windows = Column(m_WindowsColumn);
    if (windows == nullptr) {
        return 0;
    }
    // On a miss this reads position 0 of the Windows column, so callers must check `index` to tell
    // a miss from a real match at position 0; with no Windows column the answer is 0.
    return windows[found >= 0 ? found : 0];
}

void QMCCharMapKind::SetEntry(std::int32_t column, std::int32_t index, std::uint16_t value, QMCFlag flag) {
    std::uint16_t* entries = Column(column);
    if (entries == nullptr) {
        return;
    }
    // With flag 0 a value that is already anywhere in the column is not stored again, so its first
    // row stays; a nonzero flag writes it anyway.
    if (flag == 0 && ColumnHolds(column, value)) {
        return;
    }
    if (column == m_WindowsColumn) {
        // The Windows column is indexed by the code: the value must be one.
        if (value < kEntries && index >= 0 && index <= 0xFFFF) {
            entries[value] = static_cast<std::uint16_t>(index);
        }
    } else if (index >= 0 && index < kEntries) {
        // Every other column is indexed by row: the value goes into slot `index`.
        entries[index] = value;
    }
}

std::uint16_t QMCCharMapKind::GetEntry(std::int32_t column, std::int32_t index) const {
    const std::uint16_t* entries = Column(column);
    if (entries == nullptr || index < 0 || index >= kEntries) {
        return 0;
    }
    return entries[index];
}

void QMCCharMapKind::SetPair(std::int32_t column, std::int32_t a, std::int32_t b) {
    // Pairs are accepted only for the Windows column once columns exist; the two pair tables
    // belong to the whole map, not to one column.
    if (column != m_WindowsColumn || Column(column) == nullptr) {
        return;
    }
    if (a < 0 || a >= kEntries || b < 0 || b >= kEntries) {
        return;
    }
    // SetPair(w, 10, 20) makes TranslateChar turn byte 10 into 20 and TranslateCharBack turn 20
    // back into 10.
    m_PairTo[a] = static_cast<std::uint16_t>(b);
    m_PairBack[b] = static_cast<std::uint16_t>(a);
}

void QMCCharMapKind::GetPair(std::int32_t i, std::uint16_t& partner, std::uint16_t& back) const {
    if (i < 0 || i >= kEntries) {
        partner = 0;
        back = 0;
        return;
    }
    partner = m_PairTo[i];
    back = m_PairBack[i];
}

QMCFlag QMCCharMapKind::ColumnHolds(std::int32_t column, std::uint16_t value) const {
    const std::uint16_t* entries = Column(column);
    if (entries == nullptr) {
        return 0;
    }
    for (int i = 0; i < kEntries; ++i) {
        if (entries[i] == value) {
            return 1;
        }
    }
    return 0;
}

void QMCCharMapKind::TranslateChar(char* p) const {
    if (p != nullptr && m_ColumnCount > 0) {
        std::uint16_t e = m_PairTo[static_cast<unsigned char>(*p)];
        // An entry of 0 means no translation, so no byte can be translated into byte 0; only the
        // low byte of the entry is stored.
        if (e != 0) {
            *p = static_cast<char>(e & 0xFF);
        }
    }
}

void QMCCharMapKind::TranslateCharBack(char* p) const {
    if (p != nullptr && m_ColumnCount > 0) {
        std::uint16_t e = m_PairBack[static_cast<unsigned char>(*p)];
        if (e != 0) {
            *p = static_cast<char>(e & 0xFF);
        }
    }
}

std::uint16_t QMCCharMapKind::ToUnicode(std::uint16_t c) {
    const std::uint16_t* windows = Column(m_WindowsColumn);
    const std::uint16_t* unicode = Column(m_UnicodeColumn);
    if (windows == nullptr || unicode == nullptr || c >= kEntries) {
        return c;
    }
    // The code gives a row through the Windows column, and the row gives the Unicode value; with a
    // missing column, a code at or beyond kEntries, or a row out of range, c comes back unchanged.
    const std::uint16_t row = windows[c];
    return row < kEntries ? unicode[row] : c;
}

std::uint16_t QMCCharMapKind::FromUnicode(std::uint16_t u) {
    std::int32_t index = -1;
    std::uint16_t code = Lookup(u, m_UnicodeColumn, &index);
    // When u is not in the Unicode column it comes back unchanged.
    return index >= 0 ? code : u;
}

std::int32_t QMCCharMapKind::CharLength(const char* p) { return p != nullptr ? 1 : 0; }

void QMCCharMapKind::ToUpper(char* p) {
    if (p == nullptr) {
        return;
    }
    const auto c = static_cast<unsigned char>(*p);
    // Case goes through Unicode: the byte is mapped to Unicode, upper-cased, then looked up again.
    // The byte changes only when the upper-case value is in the Unicode column and the code found
    // is below kEntries.
    const std::uint16_t u = ToUnicode(c);
    const std::uint16_t upper = ToUpper16(u);
    if (upper == u) {
        return;
    }
    std::int32_t index = -1;
    const std::uint16_t code = Lookup(upper, m_UnicodeColumn, &index);
    if (index >= 0 && code < kEntries) {
        *p = static_cast<char>(code);
    }
}

void QMCCharMapKind::ToLower(char* p) {
    if (p == nullptr) {
        return;
    }
    const auto c = static_cast<unsigned char>(*p);
    const std::uint16_t u = ToUnicode(c);
    // The same path as ToUpper, using ToLower16.
    const std::uint16_t lower = ToLower16(u);
    if (lower == u) {
        return;
    }
    std::int32_t index = -1;
    const std::uint16_t code = Lookup(lower, m_UnicodeColumn, &index);
    if (index >= 0 && code < kEntries) {
        *p = static_cast<char>(code);
    }
}

void QMCCharMapKind::Write(QMCOutArchive& archive) const {
    // The layout is the Windows index, the Unicode index, the column count, every column entry,
    // and then m_Table, m_PairTo and m_PairBack with kEntries values each; Read expects exactly
    // this order.
    archive.WriteInt32(m_WindowsColumn);
    archive.WriteInt32(m_UnicodeColumn);
    archive.WriteInt32(m_ColumnCount);
    for (std::uint16_t v : m_Columns) {
        archive.WriteUInt16(v);
    }
    for (const std::uint16_t* table : {m_Table, m_PairTo, m_PairBack}) {
        for (int i = 0; i < kEntries; ++i) {
            archive.WriteUInt16(table[i]);
        }
    }
}

QMCFlag QMCCharMapKind::Read(QMCArchive& archive) {
    std::int32_t windows = -1;
    std::int32_t unicode = -1;
    std::int32_t count = 0;
    archive.ReadInt32(windows).ReadInt32(unicode).ReadInt32(count);
    if (archive.Fail() || count < 0 || count > kMaxColumns) {
        return 0;
    }
    // The byte count is checked before anything is allocated: count 2 needs (2 * kEntries + 3 *
    // kEntries) * 2 bytes left in the archive.
    const std::size_t entries = static_cast<std::size_t>(count) * kEntries;
    // Columns and the three tables, two bytes an entry.
    if (archive.Remaining() < (entries + 3 * kEntries) * 2) {
        return 0;
    }
    // Everything is read into temporaries and committed only after the whole read succeeds, so a
    // failed Read leaves the map as it was.
    std::vector<std::uint16_t> columns(entries);
    for (std::uint16_t& v : columns) {
        archive.ReadUInt16(v);
    }
    std::uint16_t tables[3][kEntries];
    for (auto& table : tables) {
        for (std::uint16_t& v : table) {
            archive.ReadUInt16(v);
        }
    }
    if (archive.Fail()) {
        return 0;
    }
    m_Columns.swap(columns);
    m_ColumnCount = count;
    // A stored index outside the columns becomes -1, and Column then gives null for it, which
    // turns off the lookups that need that column.
    m_WindowsColumn = (windows >= 0 && windows < count) ? windows : -1;
    m_UnicodeColumn = (unicode >= 0 && unicode < count) ? unicode : -1;
    std::memcpy(m_Table, tables[0], sizeof m_Table);
    std::memcpy(m_PairTo, tables[1], sizeof m_PairTo);
    std::memcpy(m_PairBack, tables[2], sizeof m_PairBack);
    return 1;
}

// QMCCharConverter

QMCCharConverter::QMCCharConverter(QMCCharConversion conversion, std::intptr_t argument)
    : m_Conversion(conversion), m_Argument(argument) {}

QMCCharConverter::~QMCCharConverter() = default;

QMCRefObject* QMCCharConverter::Clone() const {
    if (IsHeapOwned()) {
        return const_cast<QMCCharConverter*>(this);
    }
    auto* copy = new QMCCharConverter(*this);
    copy->SetHeapOwned(1);
    return copy;
}

std::uint16_t QMCCharConverter::Convert(std::uint16_t c) const {
    // A null conversion function leaves the character unchanged.
    return m_Conversion != nullptr ? m_Conversion(c, m_Argument) : c;
}

void QMCCharConverter::Convert(QMCString& text) const {
    const std::int32_t n = text.GetLength();
    for (std::int32_t i = 0; i < n; ++i) {
        // Each byte is converted as unsigned and only the low byte of the result is written back.
        // NationalCharConversion, for one, keeps only its lower-case byte here and drops the
        // weight.
        const auto c = static_cast<unsigned char>(text.GetAt(i));
        text.SetAt(i, static_cast<char>(Convert(c) & 0xFF));
    }
}

// QMCTextKindChain

QMCTextKindChain::QMCTextKindChain() = default;

// Each kind is shared into its own slot in the order given; slots not given stay empty handles.
QMCTextKindChain::QMCTextKindChain(QMCTextKind& first) { first.ShareInto(m_Handles[0]); }

QMCTextKindChain::QMCTextKindChain(QMCTextKind& first, QMCTextKind& second) {
    first.ShareInto(m_Handles[0]);
    second.ShareInto(m_Handles[1]);
}

QMCTextKindChain::QMCTextKindChain(QMCTextKind& first, QMCTextKind& second, QMCTextKind& third) {
    first.ShareInto(m_Handles[0]);
    second.ShareInto(m_Handles[1]);
    third.ShareInto(m_Handles[2]);
}

QMCTextKindChain::QMCTextKindChain(QMCCharConversion conversion, std::intptr_t argument) {
    auto* converter = new QMCCharConverter(conversion, argument);
    converter->SetHeapOwned(1);
    // The converter goes into slot 1 and is remembered in m_Converters[1], and ConvertChar checks
    // the pair of them against each other.
    converter->ShareInto(m_Handles[1]);
    m_Converters[1] = converter;
}

QMCTextKindChain::QMCTextKindChain(const QMCTextKindChain& other) : QMCRefObject(other) {
    for (int i = 0; i < kSlots; ++i) {
        m_Handles[i] = other.m_Handles[i];
        m_Converters[i] = other.m_Converters[i];
    }
}

QMCTextKindChain& QMCTextKindChain::operator=(const QMCTextKindChain& other) {
    if (this != &other) {
        for (int i : {2, 0, 1}) {
            m_Handles[i] = other.m_Handles[i];
            m_Converters[i] = other.m_Converters[i];
        }
    }
    return *this;
}

QMCTextKindChain::~QMCTextKindChain() {
    // Slots are released from last to first, each handle before its converter pointer.
    for (int i = kSlots - 1; i >= 0; --i) {
        m_Handles[i] = QMCRef();
        m_Converters[i] = nullptr;
    }
}

QMCRefObject* QMCTextKindChain::Clone() const {
    if (IsHeapOwned()) {
        return const_cast<QMCTextKindChain*>(this);
    }
    auto* copy = new QMCTextKindChain(*this);
    copy->SetHeapOwned(1);
    return copy;
}

std::uint16_t QMCTextKindChain::ConvertChar(std::uint16_t c) const {
    for (int i = 0; i < kSlots; ++i) {
        // A slot's converter runs only while its handle still refers to that same object;
        // converters run in slot order, each on the previous result.
        if (m_Converters[i] != nullptr && m_Handles[i].Get() == m_Converters[i]) {
            c = m_Converters[i]->Convert(c);
        }
    }
    return c;
}

std::int32_t QMCTextKindChain::Compare(const char* a, const char* b) const {
    // Null texts compare like "".
    const auto* pa = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "");
    const auto* pb = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "");
    for (;; ++pa, ++pb) {
        if (*pa == 0 || *pb == 0) {
            // When one text ends the shorter sorts first: for "ab" against "abc" this gives 0 - 1
            // = -1, and two texts ending together give 0.
            return static_cast<std::int32_t>(*pa != 0) - static_cast<std::int32_t>(*pb != 0);
        }
        // Converted values are compared, so with NationalCharConversion the sort weight in the
        // high byte decides first and the lower-case byte breaks ties.
        const std::int32_t ca = ConvertChar(*pa);
        const std::int32_t cb = ConvertChar(*pb);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
}

std::uint16_t NationalCharConversion(std::uint16_t c, std::intptr_t) {
    // Values above 0xFF pass through unchanged; a byte becomes its sort weight shifted into the
    // high byte, with its lower-case form in the low byte.
    if (c > 0xFF) {
        return c;
    }
    const auto byte = static_cast<unsigned char>(c);
    return static_cast<std::uint16_t>((GetSortWeight(byte) << 8) | ToLowerChar(byte));
}
