// QMCPtrArray<T>: a growable array of pointers to T, optionally owning what
// it holds. Its growth step adapts: with the default step of 16, repeated
// Add grows by 16 four times, then by 32 five times, by 64 six times, and so
// on (a step of 2^k serves k growths before it doubles; it stops doubling at
// 16384).
//
// The element kind decides how Find matches and how owned elements go:
//   QMCPtrArray<QMCBaseString>  string views: Find by IsEqual (ignoring case)
//   QMCPtrArray<QMCString>      owned strings: Find by IsEqual
//   QMCPtrArray<QMCStringValue> string-and-value records: Find by pointer
//   QMCPtrArray<std::uint32_t>  heap cells: Find by pointer
//   QMCPtrArray<std::int32_t>   heap cells: Find by the value pointed to
// Objects are deleted through their virtual destructors, cells with delete.
//
// Every index is checked: reads outside the array answer null.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/QMCObject.h"
#include "core/QMCString.h"

// A string with a 32-bit value (read from data files with the value -1).
class QMCStringValue : public QMCObject {
public:
    QMCStringValue() = default;
    QMCStringValue(const QMCBaseString& name, std::int32_t value) : m_Name(name), m_Value(value) {}
    QMCStringValue(const QMCStringValue& other) = default;
    QMCStringValue& operator=(const QMCStringValue& other) = default;
    ~QMCStringValue() override = default;

    QMCString m_Name;
    std::int32_t m_Value = -1;
};

// How an element kind is matched, copied and deleted.
template <class T>
struct QMCPtrArrayPolicy {
    static bool Matches(const T* a, const T* b) {
        if constexpr (std::is_base_of_v<QMCBaseString, T>) {
            return a && b && a->IsEqual(*b);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return a && b && *a == *b;
        } else {
            return a == b;
        }
    }
    static T* Copy(const T* p) {
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<QMCBaseString, T>) {
            // A string element is copied as an owned string.
            return new (std::nothrow) QMCString(*p);
        } else {
            return new (std::nothrow) T(*p);
        }
    }
    static void Delete(T* p) { delete p; }
};

// Blocks of pointer slots, shared by the pointer arrays.

// A zeroed block of n slots; null when memory runs out.
template <class T>
T** AllocatePointerSlots(std::int32_t n) {
    return static_cast<T**>(std::calloc(static_cast<std::size_t>(n), sizeof(T*)));
}

// Moves the first `count` pointers into a fresh zeroed block of `size` slots
// and frees the old block. Answers false, leaving `data` as it was, when
// memory runs out.
template <class T>
bool MovePointerSlots(T**& data, std::int32_t count, std::int32_t size) {
    T** block = AllocatePointerSlots<T>(size);
    if (!block) return false;
    if (count > 0) std::memcpy(block, data, sizeof(T*) * static_cast<std::size_t>(count));
    std::free(data);
    data = block;
    return true;
}

// Shrinks the block to exactly `count` slots (frees it when empty); nothing
// when it already fits or memory runs out.
template <class T>
void FreeExtraPointerSlots(T**& data, std::int32_t count, std::int32_t& capacity, std::int32_t& allocated) {
    if (count == capacity && count == allocated) return;
    if (count == 0) {
        std::free(data);
        data = nullptr;
        capacity = allocated = 0;
        return;
    }
    if (!MovePointerSlots(data, count, count)) return;
    capacity = allocated = count;
}

template <class T, class Policy = QMCPtrArrayPolicy<T>>
class QMCPtrArray {
public:
    QMCPtrArray() = default;

    QMCPtrArray(std::int32_t capacity, std::int16_t growBy) : m_GrowBy(0), m_Exponent(0), m_Countdown(0) {
        if (capacity > 0) {
            m_Data = Allocate(capacity);
            if (m_Data) m_Capacity = m_Allocated = capacity;
        }
        SetGrowBy(growBy);
    }

    QMCPtrArray(const QMCPtrArray& other) { CopyFrom(other); }

    QMCPtrArray& operator=(const QMCPtrArray& other) {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }

    ~QMCPtrArray() { RemoveAll(); }

    // Makes room for n elements (the count stays); growBy -1 (0xFFFF) lets the
    // step adapt, any other value becomes the step. n = 0 empties the array.
    // Answers 0, leaving the array as it was, when memory runs out.
    QMCFlag SetSize(std::int32_t n, std::int16_t growBy) {
        bool adaptive = (growBy == -1);
        if (!adaptive) SetGrowBy(growBy);
        if (n < 0) return 0;
        if (n == 0) {
            RemoveAll();
            return 1;
        }
        if (!m_Data) {
            m_Data = Allocate(n);
            m_Capacity = m_Allocated = m_Data ? n : 0;
            m_Count = 0;
            return m_Data ? 1 : 0;
        }
        if (n > m_Capacity) {
            std::int64_t sum = static_cast<std::int64_t>(m_Capacity) + m_GrowBy;
            std::int64_t wanted = n < sum ? sum : n;
            if (wanted < m_Count) wanted = m_Count;
            if (wanted > 0x3FFFFFFF) return 0;
            std::int32_t newCapacity = static_cast<std::int32_t>(wanted);
            if (!MovePointerSlots(m_Data, m_Count, newCapacity)) return 0;
            m_Capacity = m_Allocated = newCapacity;
            if (adaptive) AdaptGrowBy();
            return 1;
        }
        if (n > m_Count) {
            std::int32_t end = n < m_Allocated ? n : m_Allocated;
            for (std::int32_t i = m_Count; i < end; ++i) m_Data[i] = nullptr;
        }
        m_Capacity = n;
        return 1;
    }

    // Address of slot i, null outside the block.
    T** GetAt(std::int32_t i) {
        if (!m_Data || i < 0 || i >= m_Capacity || i >= m_Allocated) return nullptr;
        return &m_Data[i];
    }
    // The element in slot i, null outside the elements.
    T* operator[](std::int32_t i) const {
        if (!m_Data || i < 0 || i >= m_Count) return nullptr;
        return m_Data[i];
    }
    std::int32_t GetCount() const { return m_Count; }
    std::int32_t GetCapacity() const { return m_Capacity; }
    std::int16_t GetGrowBy() const { return m_GrowBy; }
    QMCFlag GetOwnsElements() const { return m_OwnsElements; }
    void SetOwnsElements(QMCFlag owns) { m_OwnsElements = owns; }

    // Appends; the new element's index, -1 when the array cannot grow.
    std::int32_t Add(T* element) {
        if (m_Count >= m_Capacity || m_Count >= m_Allocated) {
            if (!SetSize(m_Count + 1, -1)) return -1;
        }
        m_Data[m_Count] = element;
        return m_Count++;
    }

    // Appends a copy when the array owns its elements, else the element.
    std::int32_t AddCopy(const T* element) {
        if (m_OwnsElements) {
            T* copy = Policy::Copy(element);
            if (element && !copy) return -1;
            std::int32_t index = Add(copy);
            if (index < 0 && copy) Policy::Delete(copy);
            return index;
        }
        return Add(const_cast<T*>(element));
    }

    std::int32_t Find(const T* element) const {
        if (m_Capacity == 0 || !m_Data) return -1;
        for (std::int32_t i = 0; i < m_Count; ++i) {
            if (Policy::Matches(m_Data[i], element)) return i;
        }
        return -1;
    }

    // Takes n elements out at index (they are not deleted); nothing when the
    // range does not lie inside the elements. Answers 1.
    QMCFlag RemoveAt(std::int32_t index, std::int32_t n) {
        if (index < 0 || n < 0 || static_cast<std::int64_t>(index) + n > m_Count) return 1;
        std::int32_t tail = m_Count - index - n;
        if (tail > 0) std::memmove(&m_Data[index], &m_Data[index + n], sizeof(T*) * static_cast<std::size_t>(tail));
        m_Count -= n;
        return 1;
    }

    void FreeExtra() { FreeExtraPointerSlots(m_Data, m_Count, m_Capacity, m_Allocated); }

    // Deletes the elements when owning, frees the block.
    void RemoveAll() {
        if (m_Count > 0 && m_OwnsElements && m_Data) {
            for (std::int32_t i = 0; i < m_Count; ++i) {
                if (m_Data[i]) Policy::Delete(m_Data[i]);
            }
        }
        std::free(m_Data);
        m_Data = nullptr;
        m_Capacity = m_Allocated = 0;
        m_Count = 0;
    }

    // A new step: the exponent is floor(log2 g) (0 for g <= 1).
    void SetGrowBy(std::int16_t g) {
        if (g == m_GrowBy) return;
        m_GrowBy = g;
        std::int16_t e = 0;
        for (std::int32_t v = g; v > 1; v >>= 1) ++e;
        m_Exponent = e;
        m_Countdown = e;
    }

    // One growth done: after `exponent` growths at a step, the step doubles
    // (while twice the step is still a positive 16-bit number).
    void AdaptGrowBy() {
        --m_Countdown;
        if (m_Countdown < 1 && 2 * static_cast<std::int32_t>(m_GrowBy) > 0 &&
            2 * static_cast<std::int32_t>(m_GrowBy) <= 0x7FFF) {
            m_GrowBy = static_cast<std::int16_t>(m_GrowBy * 2);
            ++m_Exponent;
            m_Countdown = m_Exponent;
        }
    }

private:
    static T** Allocate(std::int32_t n) { return AllocatePointerSlots<T>(n); }

    void CopyFrom(const QMCPtrArray& other) {
        m_Data = nullptr;
        m_Count = 0;
        m_Capacity = m_Allocated = 0;
        if (other.m_Capacity > 0) {
            m_Data = Allocate(other.m_Capacity);
            if (m_Data) m_Capacity = m_Allocated = other.m_Capacity;
        }
        m_OwnsElements = other.m_OwnsElements;
        m_GrowBy = other.m_GrowBy;
        m_Exponent = other.m_Exponent;
        m_Countdown = other.m_Countdown;
        for (std::int32_t i = 0; i < other.m_Count; ++i) AddCopy(other.m_Data[i]);
    }

    T** m_Data = nullptr;
    std::int32_t m_Capacity = 0;
    std::int32_t m_Count = 0;
    // Slots actually in the block (the capacity may be set below it).
    std::int32_t m_Allocated = 0;
    QMCFlag m_OwnsElements = 0;
    std::int16_t m_GrowBy = 16;
    std::int16_t m_Exponent = 4;
    std::int16_t m_Countdown = 4;
};

// The instances the system uses.
using QMCStringViewArray = QMCPtrArray<QMCBaseString>;
using QMCStringArray = QMCPtrArray<QMCString>;
using QMCStringValueArray = QMCPtrArray<QMCStringValue>;
using QMCCellArray = QMCPtrArray<std::uint32_t>;
using QMCIntCellArray = QMCPtrArray<std::int32_t>;
