/*
 * Keeps a growable block of string pointers, tracking its count, capacity and allocated slots
 * apart. Grow makes a first block of exactly n slots, moves the pointers into a larger block, or
 * only moves the capacity within the block. ReSize and Add feed Grow, and adaptive growth counts
 * down through UpdateResizeCount to double the step. Only RemoveAll deletes strings, and only when
 * the array owns them.
 */
#include "core/QMCBaseStringArray.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/QMCPtrArray.h"

namespace {

QMCBaseString** AllocateSlots(std::int32_t n) { return AllocatePointerSlots<QMCBaseString>(n); }

}  // namespace

QMCBaseStringArray::QMCBaseStringArray()
    : m_Data(nullptr),
      m_Capacity(0),
      m_Count(0),
      // The step starts at 16 with a countdown of 4 and moves only when the
      // block grows, as for the pointer arrays: 16 for four growths, then
      // 32 for five, 64 for six.
      m_ResizeFactor(16),
      m_ResizeExponent(4),
      m_ResizeCount(4),
      m_Allocated(0),
      m_OwnsStrings(0) {
    m_Trace[0] = 0;
}

// All step fields start at 0, so SetResizeFactor does its work for any factor but 0, which the
// zeroed fields already describe.
QMCBaseStringArray::QMCBaseStringArray(std::int32_t capacity, std::int32_t resizeFactor)
    : m_Data(nullptr),
      m_Capacity(0),
      m_Count(0),
      m_ResizeFactor(0),
      m_ResizeExponent(0),
      m_ResizeCount(0),
      m_Allocated(0),
      m_OwnsStrings(0) {
    m_Trace[0] = 0;
    // With no capacity, or when the allocation fails, no block exists and the first Add makes one.
    if (capacity > 0) {
        m_Data = AllocateSlots(capacity);
        if (m_Data) m_Capacity = m_Allocated = capacity;
    }
    SetResizeFactor(resizeFactor);
}

QMCBaseStringArray::~QMCBaseStringArray() { RemoveAll(); }

void QMCBaseStringArray::SetResizeFactor(std::int32_t factor) {
    if (factor == m_ResizeFactor) return;
    m_ResizeFactor = factor;
    std::int32_t e = 0;
    // The exponent is the whole base-2 logarithm: 16 gives 4, 24 also gives 4, and 1 or less gives
    // 0.
    for (std::int32_t v = factor; v > 1; v >>= 1) ++e;
    m_ResizeExponent = e;
    m_ResizeCount = e;
    std::snprintf(m_Trace, sizeof m_Trace, "\nQMCBaseStringArray::SetResizeFactor()\nResizeFactor = %d\nResizeCount = %d",
                  static_cast<int>(m_ResizeFactor), static_cast<int>(m_ResizeCount));
}

void QMCBaseStringArray::UpdateResizeCount() {
    --m_ResizeCount;
    // Doubling stops once the step passes 0x3FFFFFFF, so it stays within 32 bits. A step of 0 or
    // less doubles to 0 or less and never adds room.
    if (m_ResizeCount < 1 && m_ResizeFactor <= 0x3FFFFFFF) {
        m_ResizeFactor *= 2;
        ++m_ResizeExponent;
        m_ResizeCount = m_ResizeExponent;
        std::snprintf(m_Trace, sizeof m_Trace,
                      "\nQMCBaseStringArray::UpdateResizeCount()\nResizeFactor = %d\nResizeCount = %d",
                      static_cast<int>(m_ResizeFactor), static_cast<int>(m_ResizeCount));
    }
}

QMCFlag QMCBaseStringArray::ReSize(std::int32_t n, std::int32_t resizeFactor) {
    // SetResizeFactor and UpdateResizeCount may overwrite this line, so the trace holds the last
    // step taken.
    std::snprintf(m_Trace, sizeof m_Trace, "\nQMCBaseStringArray::ReSize() to %d, ResizeFactor %d", static_cast<int>(n),
                  static_cast<int>(resizeFactor));
    bool adaptive = (resizeFactor == -1);
    if (!adaptive) SetResizeFactor(resizeFactor);
    return Grow(n, adaptive);
}

QMCFlag QMCBaseStringArray::Grow(std::int32_t n, bool adaptive) {
    if (n < 0) return 0;
    if (n == 0) {
        RemoveAll();
        return 1;
    }
    // The first block holds exactly n slots; the step applies only to later growth.
    if (!m_Data) {
        m_Data = AllocateSlots(n);
        m_Capacity = m_Allocated = m_Data ? n : 0;
        m_Count = 0;
        return m_Data ? 1 : 0;
    }
    if (n > m_Capacity) {
        // With capacity 16 and step 16, n = 17 gives 32 slots and n = 50 gives 50.
        std::int64_t sum = static_cast<std::int64_t>(m_Capacity) + (m_ResizeFactor > 0 ? m_ResizeFactor : 0);
        std::int64_t wanted = n < sum ? sum : n;
        if (wanted < m_Count) wanted = m_Count;
        if (wanted > 0x3FFFFFFF) return 0;
        if (!MovePointerSlots(m_Data, m_Count, static_cast<std::int32_t>(wanted))) return 0;
        m_Capacity = m_Allocated = static_cast<std::int32_t>(wanted);
        // The countdown moves after the step was used, so the growth that brings it to 0 still
        // grows by the old step.
        if (adaptive) UpdateResizeCount();
        return 1;
    }
    // Within the capacity nothing is allocated: new slots up to n are nulled and the capacity
    // becomes n, possibly below m_Allocated. That is why ElementAt and Add test both.
    if (n > m_Count) {
        std::int32_t end = n < m_Allocated ? n : m_Allocated;
        for (std::int32_t i = m_Count; i < end; ++i) m_Data[i] = nullptr;
    }
    m_Capacity = n;
    return 1;
}

// The slot may lie past m_Count; writing through it does not make the string visible to operator[]
// or Find.
QMCBaseString** QMCBaseStringArray::ElementAt(std::int32_t i) {
    if (i < 0) return nullptr;
    if (i >= m_Capacity || i >= m_Allocated) {
        if (!ReSize(i + 1, -1)) return nullptr;
        if (i >= m_Allocated) return nullptr;
    }
    return &m_Data[i];
}

QMCBaseString* QMCBaseStringArray::operator[](std::int32_t i) const {
    if (!m_Data || i < 0 || i >= m_Count) return nullptr;
    return m_Data[i];
}

// Answers the index of the new pointer, which is the count before it rose.
std::int32_t QMCBaseStringArray::Add(QMCBaseString* string) {
    if (m_Count >= m_Capacity || m_Count >= m_Allocated) {
        if (!ReSize(m_Count + 1, -1)) return -1;
    }
    m_Data[m_Count] = string;
    return m_Count++;
}

std::int32_t QMCBaseStringArray::Find(const QMCBaseString& string) const {
    if (m_Capacity == 0 || !m_Data) return -1;
    for (std::int32_t i = 0; i < m_Count; ++i) {
        if (m_Data[i] && m_Data[i]->IsEqual(string)) return i;
    }
    return -1;
}

void QMCBaseStringArray::FreeExtra() { FreeExtraPointerSlots(m_Data, m_Count, m_Capacity, m_Allocated); }

// Only the first m_Count pointers are deleted; without ownership the strings stay with whoever
// made them.
void QMCBaseStringArray::RemoveAll() {
    if (m_Count > 0 && m_OwnsStrings && m_Data) {
        for (std::int32_t i = 0; i < m_Count; ++i) delete m_Data[i];
    }
    std::free(m_Data);
    m_Data = nullptr;
    m_Capacity = m_Allocated = 0;
    m_Count = 0;
}

QMCFlag QMCBaseStringArray::removeAt(std::int32_t index, std::int32_t n) {
    // The sum is taken in 64 bits, and the strict test needs a string after the range. With 5
    // strings, index 1 and n 2 move slots 3 and 4 down to 1 and 2, but index 3 and n 2 fails.
    // Removed strings are never deleted, even when owned.
    if (index >= 0 && n >= 0 && static_cast<std::int64_t>(index) + n < m_Count) {
        std::int32_t tail = m_Count - index - n;
        // The array holds pointers: the pointers move.
        // NOLINTNEXTLINE(bugprone-sizeof-expression)
        std::memmove(&m_Data[index], &m_Data[index + n], sizeof(QMCBaseString*) * static_cast<std::size_t>(tail));
        m_Count -= n;
        return 1;
    }
    std::snprintf(m_Trace, sizeof m_Trace, "\nQMCBaseStringArray::removeAt %d elements from %d failure",
                  static_cast<int>(index), static_cast<int>(n));
    return 0;
}
