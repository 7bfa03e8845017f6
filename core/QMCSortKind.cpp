// Sort kinds and kinded strings.
#include "core/QMCSortKind.h"

#include <cstring>
#include <string>

#include "core/QMCTextReader.h"

// QMCSortKind

QMCSortKind::QMCSortKind() { std::memset(m_Keys, 0, sizeof m_Keys); }

QMCSortKind::~QMCSortKind() = default;

// An object that is already heap-owned is returned as itself, so repeated clones share one table;
// a stack or member object gets a heap copy that is marked heap-owned.
QMCRefObject* QMCSortKind::Clone() const {
    if (IsHeapOwned()) {
        return const_cast<QMCSortKind*>(this);
    }
    auto* copy = new QMCSortKind(*this);
    copy->SetHeapOwned(1);
    return copy;
}

// Because only the low byte of each key survives, characters whose keys differ only in the high
// byte fold to the same character: keys 0x0141 and 0x0241 both give 0x41. A null text gives an
// empty string.
QMCString QMCSortKind::FoldString(const char* text, const char* skip) const {
    std::string out;
    if (text != nullptr) {
        for (const char* p = text; *p != '\0'; ++p) {
            if (skip != nullptr && std::strchr(skip, *p) != nullptr) {
                continue;
            }
            // The cast to unsigned char makes codes 128 to 255 index the upper half of the table
            // instead of going negative.
            const std::uint16_t key = m_Keys[static_cast<unsigned char>(*p)];
            // A key whose low byte is 0 would end the text: it is dropped too.
            if (key != 0 && (key & 0xFF) != 0) {
                out.push_back(static_cast<char>(key & 0xFF));
            }
        }
    }
    return QMCString(out.c_str());
}

// QMCSortKindFromKind

QMCSortKindFromKind::QMCSortKindFromKind(const QMCCharMapKind& kind, QMCCharConversion conversion,
                                         std::intptr_t argument) {
    const std::int32_t unicode = kind.GetUnicodeColumn();
    const std::int32_t windows = kind.GetWindowsColumn();
    // Positions that no code maps to keep the 0 written by the base constructor, and when two
    // codes map to one position the later code's key wins.
    for (int code = 0; code < 256; ++code) {
        std::uint16_t u = kind.GetEntry(unicode, code);
        // A null conversion keeps the map's Unicode value as it stands.
        if (conversion != nullptr) {
            u = conversion(u, argument);
        }
        const std::uint16_t key = kind.Lookup(u, unicode);
        const std::uint16_t position = kind.GetEntry(windows, code);
        // The position comes from the map: only positions inside the table.
        if (position < 256) {
            m_Keys[position] = key;
        }
    }
}

QMCSortKindFromKind::~QMCSortKindFromKind() = default;

QMCRefObject* QMCSortKindFromKind::Clone() const {
    if (IsHeapOwned()) {
        return const_cast<QMCSortKindFromKind*>(this);
    }
    auto* copy = new QMCSortKindFromKind(*this);
    copy->SetHeapOwned(1);
    return copy;
}

// QMCSortKindFromFile

QMCSortKindFromFile::QMCSortKindFromFile(const QMCCharMapKind& kind, const char* fileName) {
    // The Windows column fills every entry first, so the table is complete even when ReadTable
    // then fails.
    const std::int32_t windows = kind.GetWindowsColumn();
    for (int code = 0; code < 256; ++code) {
        m_Keys[code] = kind.GetEntry(windows, code);
    }
    // A null name appends nothing and leaves only the directory part of the path.
    QMCString path = QMCString("..\\..\\generic\\") + (fileName != nullptr ? fileName : "");
    // The result is not checked: a table that cannot be read leaves the keys taken from the map.
    ReadTable(path.CStr());
}

QMCSortKindFromFile::~QMCSortKindFromFile() = default;

QMCRefObject* QMCSortKindFromFile::Clone() const {
    if (IsHeapOwned()) {
        return const_cast<QMCSortKindFromFile*>(this);
    }
    auto* copy = new QMCSortKindFromFile(*this);
    copy->SetHeapOwned(1);
    return copy;
}

QMCFlag QMCSortKindFromFile::ReadTable(const char* path) {
    QMCTextReader reader(path);
    if (!reader.IsOpen()) {
        return 0;
    }
    reader.SetReport(0);
    // Keys go into a local array and are copied over m_Keys only after all 256 were read, so a
    // short or bad file never leaves the table half replaced.
    std::uint16_t keys[256];
    for (int i = 0; i < 256; ++i) {
        if (reader.AtEnd() || !reader.ReadUInt16(keys[i])) {
            return 0;
        }
        reader.IsSeparator(0);  // a comma, or a line end, or nothing at the end
        reader.AtEndOfLine();
    }
    std::memcpy(m_Keys, keys, sizeof m_Keys);
    return 1;
}

// QMCKindedString

QMCKindedString::QMCKindedString(const char* text) : QMCString(text) {}

QMCKindedString::QMCKindedString(const QMCBaseString& text) : QMCString(text) {}

// The cached pointers are copied along with the handles, so the copy compares through the same
// sort kind and chain.
QMCKindedString::QMCKindedString(const QMCKindedString& other)
    : QMCString(other),
      m_Value(other.m_Value),
      m_SortKind(other.m_SortKind),
      m_Chain(other.m_Chain),
      m_SortKindPtr(other.m_SortKindPtr),
      m_ChainPtr(other.m_ChainPtr) {}

QMCKindedString& QMCKindedString::operator=(const QMCKindedString& other) {
    if (this != &other) {
        QMCString::operator=(other);
        m_Value = other.m_Value;
        m_SortKind = other.m_SortKind;
        m_Chain = other.m_Chain;
        m_SortKindPtr = other.m_SortKindPtr;
        m_ChainPtr = other.m_ChainPtr;
    }
    return *this;
}

QMCKindedString::~QMCKindedString() = default;

// The pointer is read back from the handle rather than taken from the argument, so it names
// whatever object the handle ended up holding.
void QMCKindedString::SetSortKind(QMCSortKind& sortKind) {
    sortKind.ShareInto(m_SortKind);
    m_SortKindPtr = static_cast<const QMCSortKind*>(m_SortKind.Get());
}

void QMCKindedString::SetChain(QMCTextKindChain& chain) {
    chain.ShareInto(m_Chain);
    m_ChainPtr = static_cast<const QMCTextKindChain*>(m_Chain.Get());
}

// Example with a sort kind that gives 'a' and 'A' one key: "abc" against "ABD" ties on the first
// two keys, and the keys of 'c' and 'D' decide.
std::int32_t QMCKindedString::Compare(const QMCKindedString& other) const {
    const QMCSortKind* sortKind = m_SortKindPtr != nullptr ? m_SortKindPtr : other.m_SortKindPtr;
    const QMCTextKindChain* chain = m_ChainPtr != nullptr ? m_ChainPtr : other.m_ChainPtr;
    const char* a = CStr();
    const char* b = other.CStr();
    if (sortKind != nullptr) {
        const auto* pa = reinterpret_cast<const unsigned char*>(a);
        const auto* pb = reinterpret_cast<const unsigned char*>(b);
        for (; *pa != 0 && *pb != 0; ++pa, ++pb) {
            const std::uint16_t ka = sortKind->GetKey(*pa);
            const std::uint16_t kb = sortKind->GetKey(*pb);
            if (ka != kb) {
                return ka < kb ? -1 : 1;
            }
        }
        // When one text ends first, the shorter one sorts first: "ab" against "abc" gives -1.
        if ((*pa != 0) != (*pb != 0)) {
            return *pa != 0 ? 1 : -1;
        }
    }
    if (chain != nullptr) {
        return chain->Compare(a, b);
    }
    // With a sort kind and no chain, equal keys mean equal texts even when their bytes differ.
    if (sortKind != nullptr) {
        return 0;
    }
    const int r = std::strcmp(a, b);
    // The strcmp result is reduced to -1, 0 or 1.
    return (r > 0) - (r < 0);
}
