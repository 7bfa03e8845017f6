// QMCBaseStringArray: a heap array of string pointers, optionally owning the
// strings. Its growth step adapts as QMCPtrArray's does, and each resize
// leaves a trace line in a small buffer of the array's own (only the last
// line is kept).
#pragma once

#include <cstdint>
#include <new>

#include "core/QMCObject.h"
#include "core/QMCString.h"

class QMCBaseStringArray {
public:
    QMCBaseStringArray();
    QMCBaseStringArray(std::int32_t capacity, std::int32_t resizeFactor);
    QMCBaseStringArray(const QMCBaseStringArray&) = delete;
    QMCBaseStringArray& operator=(const QMCBaseStringArray&) = delete;
    ~QMCBaseStringArray();

    // Room for n strings (the count stays); resizeFactor -1 lets the step
    // adapt, any other value becomes the step. Answers 0 when memory runs
    // out (the array is unchanged).
    QMCFlag ReSize(std::int32_t n, std::int32_t resizeFactor);
    void SetResizeFactor(std::int32_t factor);
    void UpdateResizeCount();

    // Address of slot i, growing first so that it lies within the capacity;
    // null for a negative index or when the array cannot grow.
    QMCBaseString** ElementAt(std::int32_t i);
    // The string at i, null outside the elements.
    QMCBaseString* operator[](std::int32_t i) const;
    // Appends; the index, -1 when the array cannot grow.
    std::int32_t Add(QMCBaseString* string);
    // Index of the first string equal to `string` (ignoring case), -1 if none.
    std::int32_t Find(const QMCBaseString& string) const;
    void FreeExtra();
    // Deletes the strings when owning and frees the block.
    void RemoveAll();
    // Takes n strings out at index when strings follow them (1); otherwise
    // leaves the array as it is, traces the failure and answers 0.
    QMCFlag removeAt(std::int32_t index, std::int32_t n);

    // Reads a 32-bit count and that many strings, each appended as a new
    // owned string; `readString` reads one (answering false at the end of
    // the data, which stops the reading).
    template <class ReadString>
    void ReadStrings(std::uint32_t count, ReadString readString) {
        for (std::uint32_t k = 0; k < count; ++k) {
            QMCOwnedString* s = new (std::nothrow) QMCOwnedString();
            if (!s) return;
            if (!readString(*s) || Add(s) < 0) {
                delete s;
                return;
            }
        }
    }

    std::int32_t GetCount() const { return m_Count; }
    std::int32_t GetCapacity() const { return m_Capacity; }
    std::int32_t GetResizeFactor() const { return m_ResizeFactor; }
    QMCFlag GetOwnsStrings() const { return m_OwnsStrings; }
    void SetOwnsStrings(QMCFlag owns) { m_OwnsStrings = owns; }
    // The last trace line.
    const char* GetTrace() const { return m_Trace; }

private:
    QMCFlag Grow(std::int32_t n, bool adaptive);

    char m_Trace[128];
    QMCBaseString** m_Data;
    std::int32_t m_Capacity;
    std::int32_t m_Count;
    std::int32_t m_ResizeFactor;
    std::int32_t m_ResizeExponent;
    std::int32_t m_ResizeCount;
    // Slots actually in the block (the capacity may be set below it).
    std::int32_t m_Allocated;
    QMCFlag m_OwnsStrings;
};
