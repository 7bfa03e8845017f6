// The string family: QMCBaseString (a view: pointer and length, owns
// nothing), QMCOwnedString (owns a NUL-terminated heap copy), QMCString (the
// type passed everywhere) and QMCStaticString (global constants).
//
// Text is 8-bit ANSI. Equality and order ignore the case of A-Z. Every
// operation with positions clamps them to the string, so no call reads or
// writes outside the buffer.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/QMCObject.h"
#include "platform/win_types.h"

class QMCString;

class QMCBaseString : public QMCObject {
public:
    QMCBaseString();
    // Points at the text (no copy); length by strlen, 0 for null.
    QMCBaseString(const char* text);
    // Points at the first `length` bytes of a text (which need not end there).
    QMCBaseString(const char* text, std::int32_t length);
    QMCBaseString(const QMCBaseString& other);
    // A view takes the other's pointer and length (no copy); an owned
    // string reached through this class copies instead (AttachString).
    QMCBaseString& operator=(const QMCBaseString& other);
    ~QMCBaseString() override;

    // Re-point without copying. An owned string never points at text it
    // does not own: for it these copy the text.
    virtual void Attach(const char* text);
    virtual void AttachString(const QMCBaseString& other);

    std::int32_t GetLength() const { return m_Length; }
    // The characters; never null (a string without a buffer gives ""), so
    // the first character is readable even when the string is empty.
    const char* GetData() const { return m_Data ? m_Data : ""; }
    // The stored pointer itself (null when the string has no buffer); two
    // strings share characters when their buffers are the same.
    const char* GetBuffer() const { return m_Data; }
    // The pointer, null for an empty string.
    const char* GetText() const { return m_Length > 0 ? m_Data : nullptr; }
    // The same as GetData: the text, or "" for a string without a buffer.
    // NUL-terminated for every owned string; a view into a block ends at
    // its length.
    const char* CStr() const { return GetData(); }
    QMCFlag IsEmpty() const { return (m_Length == 0 || m_Data == nullptr) ? 1 : 0; }

    // Case-insensitive (A-Z) equality; two empty strings are equal.
    QMCFlag IsEqual(const QMCBaseString& other) const;
    QMCFlag IsDifferent(const QMCBaseString& other) const { return IsEqual(other) ? 0 : 1; }
    // Case-insensitive order; 0 when both use the same buffer. An empty
    // string sorts before every non-empty one.
    QMCFlag IsLess(const QMCBaseString& other) const;

    // Zero-based index of the first occurrence, -1 when absent.
    std::int32_t FindChar(char c) const;
    // First character of the string that is in `set`, null when none.
    const char* FindOneOf(const char* set) const;
    // First occurrence of `text` (case-sensitive); null when absent or when
    // this string is empty.
    const char* FindString(const char* text) const;

    // Stores the character; an index outside the string is ignored.
    void SetAt(std::int32_t index, char c);
    char GetAt(std::int32_t index) const;

    // Characters first..last inclusive, clamped to the string; empty when
    // last < first.
    QMCString Mid(std::int32_t first, std::int32_t last) const;
    QMCString UpTo(std::int32_t i) const;    // Mid(0, i)
    QMCString From(std::int32_t i) const;    // Mid(i, length - 1)
    QMCString Left(std::int32_t n) const;    // the first n characters
    QMCString Right(std::int32_t n) const;   // the last n characters
    // Characters from start up to, not including, end. start -1 (any
    // negative start) gives an empty string; end -1 means to the end.
    QMCString Span(std::int32_t start, std::int32_t end) const;
    QMCString SpanTo(std::int32_t n) const;    // Span(0, n)
    QMCString SpanFrom(std::int32_t n) const;  // Span(n, -1)
    // The same with positions given as pointers into this string's buffer:
    // a null (or foreign) start gives an empty string, a null (or foreign)
    // end means to the end.
    QMCString SpanPointer(const char* start, const char* end) const;
    QMCString SpanToPointer(const char* end) const;
    QMCString SpanFromPointer(const char* start) const;
    // From the start through `last` inclusive; empty for null or foreign.
    QMCString UpToPointer(const char* last) const;

protected:
    // Index of `p` in the buffer when it lies in 0..length, else -1.
    std::int32_t IndexOf(const char* p) const;

    char* m_Data;
    std::int32_t m_Length;
};

// Free case-insensitive equality with the IsEqual rule.
bool operator==(const QMCBaseString& a, const QMCBaseString& b);

// Text stream output: decimal length, a blank, the characters, a blank.
std::ostream& operator<<(std::ostream& out, const QMCBaseString& s);

class QMCOwnedString : public QMCBaseString {
public:
    QMCOwnedString();
    // Copies the text; null gives no buffer, "" a one-byte buffer.
    QMCOwnedString(const char* text);
    QMCOwnedString(const char* text, std::int32_t length);
    QMCOwnedString(const QMCBaseString& other);
    QMCOwnedString(const QMCOwnedString& other);
    QMCOwnedString(QMCOwnedString&& other) noexcept;
    // Room for n characters: a buffer of n + 1 bytes holding "", length 0.
    explicit QMCOwnedString(std::int32_t room);
    ~QMCOwnedString() override;

    QMCOwnedString& operator=(const QMCOwnedString& other);
    QMCOwnedString& operator=(QMCOwnedString&& other) noexcept;
    QMCOwnedString& operator=(const QMCBaseString& other);
    QMCOwnedString& operator=(const char* text);

    // Replaces the text with a copy of `text` (frees the old buffer).
    void SetText(const char* text);
    // Copies the source unless it is this string's own buffer. A source that
    // points into this string is copied before the old buffer goes.
    void Assign(const char* text);
    void Assign(const QMCBaseString& other);
    void AssignChar(char c);
    // Decimal text of the number ("%d").
    void SetInteger(std::int32_t value);
    // The text read as a decimal integer (atol); 0 for an empty string.
    std::int32_t ToInteger() const;
    // Appends the other string's characters; nothing when it is empty.
    void Append(const QMCBaseString& other);
    void Append(const char* text) { Append(QMCBaseString(text)); }
    // Loads string-table entry `id`; 0 and unchanged when it is missing.
    QMCFlag LoadString(plat::UINT id);
    // Frees the buffer; the string becomes (null, 0).
    void Empty();
    // Copies: an owned string keeps only text it owns.
    void Attach(const char* text) override { Assign(text); }
    void AttachString(const QMCBaseString& other) override { Assign(other); }

    // Text stream input: a decimal length (negative: nothing more), one
    // separator character, then exactly that many characters. A short read
    // leaves the string unchanged and sets the stream's failbit.
    friend std::istream& operator>>(std::istream& in, QMCOwnedString& s);

protected:
    // Replaces the buffer with a copy of `length` bytes of `text`.
    void CopyFrom(const char* text, std::int32_t length);
    void Release();
};

class QMCString : public QMCOwnedString {
public:
    using QMCOwnedString::QMCOwnedString;
    QMCString() = default;
    QMCString(const QMCString& other) = default;
    QMCString(QMCString&& other) noexcept = default;
    ~QMCString() override;
    QMCString& operator=(const QMCString& other) {
        QMCOwnedString::operator=(other);
        return *this;
    }
    QMCString& operator=(QMCString&& other) noexcept {
        QMCOwnedString::operator=(static_cast<QMCOwnedString&&>(other));
        return *this;
    }
    QMCString& operator=(const QMCBaseString& other) {
        QMCOwnedString::operator=(other);
        return *this;
    }
    QMCString& operator=(const char* text) {
        QMCOwnedString::operator=(text);
        return *this;
    }
};

QMCString operator+(const QMCBaseString& a, const QMCBaseString& b);
QMCString operator+(const QMCBaseString& a, const char* b);

// The class of the global string constants.
class QMCStaticString : public QMCString {
public:
    using QMCString::QMCString;
    ~QMCStaticString() override;
};

// The module whose string table LoadString reads. Until the main frame sets
// it, the program's own module (GetModuleHandleA(nullptr)) is used.
plat::HINSTANCE QMCGetStringModule();
void QMCSetStringModule(plat::HINSTANCE instance);

// Free text helpers.
// Up to four characters, upper-cased, first character in the highest byte.
std::uint32_t MakeFourCC(const char* text);
// An upper-cased heap copy of the text (null for null) and its release.
char* StrDupUpper(const char* text);
void StrFreeUpper(char* text);
// Case-insensitive (A-Z) compare of two texts; null counts as "".
int StrCompareNoCase(const char* a, const char* b);

// Global string constants, built at start-up in this order. They are the
// tokens of the program's structured text output and its common names; use
// them only after static initialisation.
extern QMCStaticString g_Tab1;          // "\t"
extern QMCStaticString g_Tab2;          // "\t\t"
extern QMCStaticString g_Tab3;          // "\t\t\t"
extern QMCStaticString g_LineEnd;       // "\r\n"
extern QMCStaticString g_BlankLine;     // "\r\n\r\n"
extern QMCStaticString g_BlockOpen0;    // "{\r\n"
extern QMCStaticString g_BlockClose0;   // "}\r\n"
extern QMCStaticString g_BlockOpen1;    // "\t{\r\n"
extern QMCStaticString g_BlockClose1;   // "\t}\r\n"
extern QMCStaticString g_BlockOpen2;    // "\t\t{\r\n"
extern QMCStaticString g_BlockClose2;   // "\t\t}\r\n"
extern QMCStaticString g_Separator;     // ","
extern QMCStaticString g_ExtWav;        // ".wav"
extern QMCStaticString g_ExtPag;        // ".pag"
extern QMCStaticString g_ExtPng;        // ".png"
extern QMCStaticString g_ExtAni;        // ".ani"
extern QMCStaticString g_ExtPan;        // ".pan"
extern QMCStaticString g_ExtPin;        // ".pin"
extern QMCStaticString g_ExtMic;        // ".mic"
extern QMCStaticString g_ExtSbm;        // ".sbm"
extern QMCStaticString g_ExtPbk;        // ".pbk"
extern QMCStaticString g_ExtTxt;        // ".txt"
extern QMCStaticString g_ExtDib;        // ".dib"
extern QMCStaticString g_ExtTrs;        // ".trs"
extern QMCStaticString g_ExtMov;        // ".mov"
extern QMCString g_ExtMovString;        // ".mov" (plain string)
extern QMCStaticString g_PathSeparator; // "\\"
extern QMCStaticString g_EmptyString;   // ""
extern QMCStaticString g_CursorArrow;   // "Arrow"
extern QMCStaticString g_CursorHand;    // "Hand"
