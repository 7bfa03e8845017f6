/*
 * Strings in two layers: QMCBaseString is a pointer-and-length view that never allocates or frees,
 * and QMCOwnedString keeps its own malloc'd, terminated copy and frees it when replaced or
 * destroyed. Slices and joins are returned as new QMCString values, so a result never shares the
 * source's buffer. Equality and ordering fold only ASCII letters through CompareBounded, while
 * searching is byte-exact. Owned copies stop at the first terminator inside the given length, and
 * an allocation failure leaves the string empty. Free helpers build four-character codes,
 * upper-case copies and case-blind compares, and resource strings come from a module that can be
 * set once and otherwise defaults to the program's own.
 */
#include "core/QMCString.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <ostream>
#include <vector>

#include "platform/resources.h"

namespace {

// Only ASCII A to Z are folded; bytes 128 to 255 stay as they are, so accented letters compare
// with their case.
inline unsigned char FoldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Case-insensitive compare of two bounded texts; a position past a text's
// length reads as the terminator, and the compare stops at a terminator, so
// terminated texts give the same answer as an unbounded compare.
int CompareBounded(const char* a, std::int32_t lenA, const char* b, std::int32_t lenB) {
    for (std::int32_t i = 0;; ++i) {
        unsigned char ca = (a && i < lenA) ? FoldCase(static_cast<unsigned char>(a[i])) : 0;
        unsigned char cb = (b && i < lenB) ? FoldCase(static_cast<unsigned char>(b[i])) : 0;
        // Example: "abc" (3) against "ABD" (3) ties on a and b, then 'c' minus 'd' gives -1.
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) return 0;
    }
}

// Length of a text stopping at the terminator or at `max` bytes.
std::int32_t BoundedLength(const char* text, std::int32_t max) {
    if (!text || max <= 0) return 0;
    const void* end = std::memchr(text, 0, static_cast<std::size_t>(max));
    // When no terminator lies within max, max is the length: "hello" bounded by 3 gives 3.
    return end ? static_cast<std::int32_t>(static_cast<const char*>(end) - text) : max;
}

// A heap copy of `length` bytes plus a terminator; null when out of memory.
char* DupBytes(const char* text, std::int32_t length) {
    if (length < 0) length = 0;
    // The size is computed in size_t, so a length of INT32_MAX plus one cannot overflow.
    char* p = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!p) return nullptr;
    if (length > 0 && text) std::memcpy(p, text, static_cast<std::size_t>(length));
    p[length] = 0;
    return p;
}

// Null means QMCGetStringModule falls back to the program's own module.
plat::HINSTANCE g_StringModule = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// QMCBaseString

QMCBaseString::QMCBaseString() : m_Data(nullptr), m_Length(0) {}

// The pointer is borrowed, not copied: the text has to outlive this view.
QMCBaseString::QMCBaseString(const char* text)
    : m_Data(const_cast<char*>(text)),
      m_Length(text ? static_cast<std::int32_t>(std::strlen(text)) : 0) {}

// A null text or a length below 1 gives length 0; the length is not checked against a terminator.
QMCBaseString::QMCBaseString(const char* text, std::int32_t length)
    : m_Data(const_cast<char*>(text)), m_Length(text && length > 0 ? length : 0) {}

// Copying a view shares the same buffer; assignment does the same through AttachString.
QMCBaseString::QMCBaseString(const QMCBaseString& other)
    : QMCObject(other), m_Data(other.m_Data), m_Length(other.m_Length) {}

QMCBaseString& QMCBaseString::operator=(const QMCBaseString& other) {
    if (this != &other) AttachString(other);
    return *this;
}

QMCBaseString::~QMCBaseString() = default;

void QMCBaseString::Attach(const char* text) {
    m_Data = const_cast<char*>(text);
    m_Length = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

void QMCBaseString::AttachString(const QMCBaseString& other) {
    m_Data = other.m_Data;
    m_Length = other.m_Length;
}

// Two empty strings are equal whether each is null or of length 0; otherwise the compare folds
// case, so "Wav" equals "wav".
QMCFlag QMCBaseString::IsEqual(const QMCBaseString& other) const {
    bool e1 = IsEmpty() != 0;
    bool e2 = other.IsEmpty() != 0;
    if (e1 && e2) return 1;
    if (e1 || e2) return 0;
    return CompareBounded(m_Data, m_Length, other.m_Data, other.m_Length) == 0 ? 1 : 0;
}

QMCFlag QMCBaseString::IsLess(const QMCBaseString& other) const {
    // Two views on one pointer are never less than each other, whatever their lengths.
    if (m_Data == other.m_Data) return 0;
    // An empty string (null or length 0) reads as "".
    const char* a = IsEmpty() ? nullptr : m_Data;
    const char* b = other.IsEmpty() ? nullptr : other.m_Data;
    return CompareBounded(a, m_Length, b, other.m_Length) < 0 ? 1 : 0;
}

std::int32_t QMCBaseString::FindChar(char c) const {
    if (IsEmpty()) return -1;
    // memchr searches the whole length and can find a byte past an embedded terminator, while
    // FindOneOf stops at the first terminator.
    const void* p = std::memchr(m_Data, c, static_cast<std::size_t>(m_Length));
    return p ? static_cast<std::int32_t>(static_cast<const char*>(p) - m_Data) : -1;
}

const char* QMCBaseString::FindOneOf(const char* set) const {
    if (IsEmpty() || !set) return nullptr;
    for (std::int32_t i = 0; i < m_Length && m_Data[i]; ++i) {
        if (std::strchr(set, m_Data[i])) return m_Data + i;
    }
    return nullptr;
}

const char* QMCBaseString::FindString(const char* text) const {
    if (IsEmpty() || !text) return nullptr;
    std::int32_t len = BoundedLength(m_Data, m_Length);
    std::size_t n = std::strlen(text);
    // An empty search text matches at the start; the search is case-sensitive, unlike IsEqual.
    if (n == 0) return m_Data;
    if (n > static_cast<std::size_t>(len)) return nullptr;
    for (std::int32_t i = 0; i + static_cast<std::int32_t>(n) <= len; ++i) {
        if (std::memcmp(m_Data + i, text, n) == 0) return m_Data + i;
    }
    return nullptr;
}

void QMCBaseString::SetAt(std::int32_t index, char c) {
    // Indexes outside the length are ignored; a view writes into the text it borrows.
    if (m_Data && index >= 0 && index < m_Length) m_Data[index] = c;
}

char QMCBaseString::GetAt(std::int32_t index) const {
    if (m_Data && index >= 0 && index < m_Length) return m_Data[index];
    return 0;
}

// Both ends are inclusive: Mid(1, 3) of "abcdef" gives "bcd", and a first past the end gives an
// empty string.
QMCString QMCBaseString::Mid(std::int32_t first, std::int32_t last) const {
    if (IsEmpty()) return QMCString();
    if (first < 0) first = 0;
    // A last beyond the string stops at its last character.
    if (last > m_Length - 1) last = m_Length - 1;
    if (last < first) return QMCString();
    return QMCString(m_Data + first, last - first + 1);
}

// The character at i is included: UpTo(2) of "abcdef" gives "abc".
QMCString QMCBaseString::UpTo(std::int32_t i) const { return Mid(0, i); }

QMCString QMCBaseString::From(std::int32_t i) const { return Mid(i, m_Length - 1); }

// Left(3) of "abcdef" gives "abc"; an n at or beyond the length copies the whole string.
QMCString QMCBaseString::Left(std::int32_t n) const {
    if (n < 1) return QMCString();
    if (n >= m_Length) return QMCString(*this);
    return Mid(0, n - 1);
}

QMCString QMCBaseString::Right(std::int32_t n) const {
    if (n <= 0) return QMCString();
    if (n >= m_Length) return QMCString(*this);
    // Right(2) of "abcdef" gives "ef" through Mid(4, 5).
    return Mid(m_Length - n, m_Length - 1);
}

// The range is half-open: Span(2, 4) of "abcdef" gives "cd", and a negative or too large end runs
// to the end.
QMCString QMCBaseString::Span(std::int32_t start, std::int32_t end) const {
    if (start < 0 || IsEmpty()) return QMCString();
    if (start > m_Length) return QMCString();
    if (end < 0 || end > m_Length) end = m_Length;
    if (end <= start) return QMCString();
    return QMCString(m_Data + start, end - start);
}

QMCString QMCBaseString::SpanTo(std::int32_t n) const { return Span(0, n); }

QMCString QMCBaseString::SpanFrom(std::int32_t n) const { return Span(n, -1); }

std::int32_t QMCBaseString::IndexOf(const char* p) const {
    if (!p || !m_Data) return -1;
    // std::less_equal orders any two pointers, which built-in <= does not promise for pointers
    // into different objects.
    std::less_equal<const char*> le;
    // The one-past-end pointer counts as inside and gives m_Length.
    if (le(m_Data, p) && le(p, m_Data + m_Length)) return static_cast<std::int32_t>(p - m_Data);
    return -1;
}

QMCString QMCBaseString::SpanPointer(const char* start, const char* end) const {
    std::int32_t s = IndexOf(start);
    if (s < 0) return QMCString();
    // An end outside the string gives -1, which Span reads as the string's end; a start outside
    // gives an empty string.
    return Span(s, IndexOf(end));
}

QMCString QMCBaseString::SpanToPointer(const char* end) const {
    return SpanPointer(m_Data, end);
}

QMCString QMCBaseString::SpanFromPointer(const char* start) const {
    return SpanPointer(start, nullptr);
}

// The pointed character is included, as in UpTo.
QMCString QMCBaseString::UpToPointer(const char* last) const {
    std::int32_t i = IndexOf(last);
    if (i < 0) return QMCString();
    return Mid(0, i);
}

bool operator==(const QMCBaseString& a, const QMCBaseString& b) { return a.IsEqual(b) != 0; }

// The form is the length, a space, the raw bytes and a space; an empty string writes "0 ", which
// operator>> reads back.
std::ostream& operator<<(std::ostream& out, const QMCBaseString& s) {
    if (s.IsEmpty()) {
        out << "0 ";
        return out;
    }
    out << s.GetLength() << ' ';
    out.write(s.GetData(), s.GetLength());
    out << ' ';
    return out;
}

// ---------------------------------------------------------------------------
// QMCOwnedString

QMCOwnedString::QMCOwnedString() = default;

QMCOwnedString::QMCOwnedString(const char* text) {
    if (text) CopyFrom(text, static_cast<std::int32_t>(std::strlen(text)));
}

QMCOwnedString::QMCOwnedString(const char* text, std::int32_t length) {
    // The copy stops at the first terminator inside the given length.
    if (text) CopyFrom(text, BoundedLength(text, length));
}

QMCOwnedString::QMCOwnedString(const QMCBaseString& other) {
    if (other.GetBuffer()) CopyFrom(other.GetBuffer(), BoundedLength(other.GetBuffer(), other.GetLength()));
}

// A deep copy: the base starts empty rather than sharing the other's buffer.
QMCOwnedString::QMCOwnedString(const QMCOwnedString& other) : QMCBaseString() {  // NOLINT(bugprone-copy-constructor-init)
    if (other.m_Data) CopyFrom(other.m_Data, other.m_Length);
}

// The moved-from string is left null and empty, so its destructor frees nothing.
QMCOwnedString::QMCOwnedString(QMCOwnedString&& other) noexcept : QMCBaseString() {
    m_Data = other.m_Data;
    m_Length = other.m_Length;
    other.m_Data = nullptr;
    other.m_Length = 0;
}

// The buffer has room + 1 bytes but holds "" with length 0.
QMCOwnedString::QMCOwnedString(std::int32_t room) {
    if (room < 0) room = 0;
    m_Data = static_cast<char*>(std::malloc(static_cast<std::size_t>(room) + 1));
    if (m_Data) m_Data[0] = 0;
    m_Length = 0;
}

QMCOwnedString::~QMCOwnedString() { Release(); }

QMCOwnedString& QMCOwnedString::operator=(const QMCOwnedString& other) {
    // Assign does nothing when the other already uses this buffer, which covers self-assignment.
    Assign(other);
    return *this;
}

QMCOwnedString& QMCOwnedString::operator=(QMCOwnedString&& other) noexcept {
    if (this != &other) {
        Release();
        m_Data = other.m_Data;
        m_Length = other.m_Length;
        other.m_Data = nullptr;
        other.m_Length = 0;
    }
    return *this;
}

QMCOwnedString& QMCOwnedString::operator=(const QMCBaseString& other) {
    Assign(other);
    return *this;
}

QMCOwnedString& QMCOwnedString::operator=(const char* text) {
    Assign(text);
    return *this;
}

void QMCOwnedString::Release() {
    std::free(m_Data);
    m_Data = nullptr;
    m_Length = 0;
}

void QMCOwnedString::Empty() { Release(); }

void QMCOwnedString::CopyFrom(const char* text, std::int32_t length) {
    // Copy first: the source may lie inside the buffer being replaced.
    char* p = text ? DupBytes(text, length) : nullptr;
    std::free(m_Data);
    m_Data = p;
    // A failed copy leaves the string null and empty.
    m_Length = p ? length : 0;
}

void QMCOwnedString::SetText(const char* text) {
    // SetText skips only a non-null text that is its own buffer; Assign also skips when both are
    // null.
    if (text == m_Data && text) return;
    CopyFrom(text, text ? static_cast<std::int32_t>(std::strlen(text)) : 0);
}

void QMCOwnedString::Assign(const char* text) {
    if (text == m_Data) return;
    CopyFrom(text, text ? static_cast<std::int32_t>(std::strlen(text)) : 0);
}

void QMCOwnedString::Assign(const QMCBaseString& other) {
    if (other.GetBuffer() == m_Data) return;
    const char* text = other.GetBuffer();
    CopyFrom(text, text ? BoundedLength(text, other.GetLength()) : 0);
}

void QMCOwnedString::AssignChar(char c) {
    char buf[2] = {c, 0};
    CopyFrom(buf, 1);
}

void QMCOwnedString::SetInteger(std::int32_t value) {
    char buf[16];
    // 16 bytes hold the longest value, "-2147483648", which is 11 characters plus a terminator.
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    Assign(buf);
}

std::int32_t QMCOwnedString::ToInteger() const {
    if (IsEmpty()) return 0;
    // Decimal text as atol reads it; a value beyond 32 bits is held to the
    // nearest 32-bit limit, as the 32-bit runtime does.
    long long v = std::strtoll(m_Data, nullptr, 10);
    // Example: "99999999999" gives INT32_MAX, and "-99999999999" gives INT32_MIN.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

void QMCOwnedString::Append(const QMCBaseString& other) {
    if (other.IsEmpty()) return;
    std::int32_t mine = m_Data ? m_Length : 0;
    std::int32_t theirs = BoundedLength(other.GetBuffer(), other.GetLength());
    std::size_t total = static_cast<std::size_t>(mine) + static_cast<std::size_t>(theirs);
    // A join longer than 0x7FFFFFFE bytes is skipped and leaves the string unchanged.
    if (total > 0x7FFFFFFEu) return;
    char* p = static_cast<char*>(std::malloc(total + 1));
    if (!p) {
        // Out of memory: the string becomes empty, as any failed copy does.
        Release();
        return;
    }
    if (mine) std::memcpy(p, m_Data, static_cast<std::size_t>(mine));
    std::memcpy(p + mine, other.GetBuffer(), static_cast<std::size_t>(theirs));
    p[total] = 0;
    std::free(m_Data);
    m_Data = p;
    // The length is recounted from the joined text, so a terminator inside this string's own bytes
    // shortens the result to it.
    m_Length = static_cast<std::int32_t>(std::strlen(p));
}

QMCFlag QMCOwnedString::LoadString(plat::UINT id) {
    char buffer[512];
    int n = plat::LoadStringA(QMCGetStringModule(), id, buffer, static_cast<int>(sizeof buffer));
    // A result of 0 leaves the string unchanged and answers 0.
    if (n == 0) return 0;
    // The last byte is forced to a terminator, so a text cut at 511 characters still ends.
    buffer[sizeof buffer - 1] = 0;
    Assign(buffer);
    return 1;
}

std::istream& operator>>(std::istream& in, QMCOwnedString& s) {
    long length = 0;
    // A missing or negative length leaves the string unchanged.
    if (!(in >> length)) return in;
    if (length < 0) return in;
    if (length > 0x7FFFFFFE) {
        in.setstate(std::ios::failbit);
        return in;
    }
    // This takes the single space that operator<< writes after the length.
    in.get();  // the separator
    // Read in pieces, so that a hostile length cannot force a huge buffer
    // before the data is seen.
    std::vector<char> text;
    char chunk[4096];
    long left = length;
    while (left > 0) {
        std::streamsize want = left < static_cast<long>(sizeof chunk) ? left : static_cast<long>(sizeof chunk);
        in.read(chunk, want);
        std::streamsize got = in.gcount();
        text.insert(text.end(), chunk, chunk + got);
        if (got != want) {
            in.setstate(std::ios::failbit);
            return in;
        }
        left -= got;
    }
    // A length of 0 gives an owned "" rather than null, since DupBytes copies nothing and only
    // writes the terminator.
    char* p = DupBytes(text.data(), static_cast<std::int32_t>(length));
    if (!p) return in;
    std::free(s.m_Data);
    s.m_Data = p;
    s.m_Length = static_cast<std::int32_t>(length);
    return in;
}

// ---------------------------------------------------------------------------

QMCString::~QMCString() = default;

QMCStaticString::~QMCStaticString() = default;

QMCString operator+(const QMCBaseString& a, const QMCBaseString& b) {
    QMCString result(a);
    result.Append(b);
    return result;
}

QMCString operator+(const QMCBaseString& a, const char* b) {
    QMCString result(a);
    result.Append(QMCBaseString(b));
    return result;
}

plat::HINSTANCE QMCGetStringModule() {
    return g_StringModule ? g_StringModule : plat::GetModuleHandleA(nullptr);
}

void QMCSetStringModule(plat::HINSTANCE instance) { g_StringModule = instance; }

// ---------------------------------------------------------------------------
// Free helpers

std::uint32_t MakeFourCC(const char* text) {
    // The first character goes in the high byte, letters are upper-cased, and zeros pad after the
    // end: "wav" gives 'W', 'A', 'V', 0, which is 0x57415600.
    std::uint32_t value = 0;
    bool ended = (text == nullptr);
    for (int i = 0; i < 4; ++i) {
        unsigned char c = 0;
        if (!ended) {
            c = static_cast<unsigned char>(text[i]);
            if (c == 0) ended = true;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - ('a' - 'A'));
        value = (value << 8) | c;
    }
    return value;
}

char* StrDupUpper(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) return nullptr;
    // The loop runs to n inclusive, so the terminator is copied too.
    for (std::size_t i = 0; i <= n; ++i) {
        char c = text[i];
        p[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
    }
    return p;
}

void StrFreeUpper(char* text) { std::free(text); }

int StrCompareNoCase(const char* a, const char* b) {
    // A null text compares as "", and the result is the difference of the first pair of folded
    // bytes that differ.
    return CompareBounded(a ? a : "", 0x7FFFFFFF, b ? b : "", 0x7FFFFFFF);
}

// ---------------------------------------------------------------------------
// Global string constants, in the order the program builds them.

QMCStaticString g_Tab1("\t");
QMCStaticString g_Tab2("\t\t");
QMCStaticString g_Tab3("\t\t\t");
QMCStaticString g_LineEnd("\r\n");
QMCStaticString g_BlankLine("\r\n\r\n");
QMCStaticString g_BlockOpen0("{\r\n");
QMCStaticString g_BlockClose0("}\r\n");
QMCStaticString g_BlockOpen1("\t{\r\n");
QMCStaticString g_BlockClose1("\t}\r\n");
QMCStaticString g_BlockOpen2("\t\t{\r\n");
QMCStaticString g_BlockClose2("\t\t}\r\n");
QMCStaticString g_Separator(",");
QMCStaticString g_ExtWav(".wav");
QMCStaticString g_ExtPag(".pag");
QMCStaticString g_ExtPng(".png");
QMCStaticString g_ExtAni(".ani");
QMCStaticString g_ExtPan(".pan");
QMCStaticString g_ExtPin(".pin");
QMCStaticString g_ExtMic(".mic");
QMCStaticString g_ExtSbm(".sbm");
QMCStaticString g_ExtPbk(".pbk");
QMCStaticString g_ExtTxt(".txt");
QMCStaticString g_ExtDib(".dib");
QMCStaticString g_ExtTrs(".trs");
QMCStaticString g_ExtMov(".mov");
// This one is an owned QMCString holding the same text as g_ExtMov.
QMCString g_ExtMovString(".mov");
QMCStaticString g_PathSeparator("\\");
QMCStaticString g_EmptyString("");
QMCStaticString g_CursorArrow("Arrow");
QMCStaticString g_CursorHand("Hand");
