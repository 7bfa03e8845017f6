// QMCArray<T>: a growable heap array of plain values with a fixed growth
// step (one instance per element kind of the script engine). New elements
// are value-initialised (zero for numbers). Every index is checked: writes
// outside the array are ignored and reads answer a zero value.
#pragma once

#include <cstdint>
#include <new>

#include "core/QMCObject.h"

template <class T>
class QMCArray {
public:
    QMCArray() = default;
    QMCArray(const QMCArray& other) { *this = other; }

    // An exact-size copy.
    QMCArray& operator=(const QMCArray& other) {
        if (this == &other) return *this;
        if (other.m_Size == 0) {
            Free();
            return *this;
        }
        T* block = new (std::nothrow) T[static_cast<std::size_t>(other.m_Size)]();
        if (!block) return *this;
        for (std::int32_t i = 0; i < other.m_Size; ++i) block[i] = other.m_Data[i];
        delete[] m_Data;
        m_Data = block;
        m_Size = m_Capacity = other.m_Size;
        return *this;
    }

    ~QMCArray() { delete[] m_Data; }

    // Resizes to n elements; growBy -1 keeps the step. Growing past the
    // capacity allocates capacity + step when n is below that, else n.
    // Answers 0, leaving the array as it was, when memory runs out.
    QMCFlag SetSize(std::int32_t n, std::int32_t growBy = -1) {
        if (growBy != -1) m_GrowBy = growBy < 0 ? 0 : growBy;
        if (n < 0) return 0;
        if (n == 0) {
            Free();
            return 1;
        }
        if (!m_Data) {
            m_Data = new (std::nothrow) T[static_cast<std::size_t>(n)]();
            if (!m_Data) return 0;
            m_Size = m_Capacity = n;
            return 1;
        }
        if (n > m_Capacity) {
            std::int64_t sum = static_cast<std::int64_t>(m_Capacity) + m_GrowBy;
            std::int64_t wanted = n < sum ? sum : n;
            if (wanted > 0x3FFFFFFF) return 0;
            T* block = new (std::nothrow) T[static_cast<std::size_t>(wanted)]();
            if (!block) return 0;
            // m_Size <= m_Capacity < wanted; the bound on both says so to the
            // compiler as well.
            for (std::int64_t i = 0; i < m_Size && i < wanted; ++i) block[i] = m_Data[i];
            delete[] m_Data;
            m_Data = block;
            m_Capacity = static_cast<std::int32_t>(wanted);
            m_Size = n;
            return 1;
        }
        for (std::int32_t i = m_Size; i < n; ++i) m_Data[i] = T();
        m_Size = n;
        return 1;
    }

    std::int32_t GetSize() const { return m_Size; }
    std::int32_t GetCapacity() const { return m_Capacity; }
    std::int32_t GetGrowBy() const { return m_GrowBy; }
    const T* GetData() const { return m_Data; }

    T GetAt(std::int32_t i) const { return (i >= 0 && i < m_Size) ? m_Data[i] : T(); }
    T operator[](std::int32_t i) const { return GetAt(i); }
    // Address of element i, null outside the array.
    T* ElementAt(std::int32_t i) { return (i >= 0 && i < m_Size) ? &m_Data[i] : nullptr; }
    void SetAt(std::int32_t i, const T& value) {
        if (i >= 0 && i < m_Size) m_Data[i] = value;
    }
    // Grows to i + 1 first when needed; answers 0 when it cannot.
    QMCFlag SetAtGrow(std::int32_t i, const T& value) {
        if (i < 0) return 0;
        if (i >= m_Size && !SetSize(i + 1, -1)) return 0;
        m_Data[i] = value;
        return 1;
    }
    // Appends; the new size (-1 when the array cannot grow).
    std::int32_t Add(const T& value) { return SetAtGrow(m_Size, value) ? m_Size : -1; }

    // n copies of value at i: inside the array the elements from i move up
    // by n (the gap zero-filled first); past the end the array grows to
    // i + n with the new elements before i zero.
    QMCFlag InsertAt(std::int32_t i, const T& value, std::int32_t n = 1) {
        if (i < 0 || n <= 0) return 0;
        if (i < m_Size) {
            std::int32_t oldSize = m_Size;
            if (!SetSize(m_Size + n, -1)) return 0;
            for (std::int32_t k = oldSize - 1; k >= i; --k) m_Data[k + n] = m_Data[k];
            for (std::int32_t k = i; k < i + n; ++k) m_Data[k] = T();
        } else {
            if (!SetSize(i + n, -1)) return 0;
        }
        for (std::int32_t k = i; k < i + n; ++k) m_Data[k] = value;
        return 1;
    }

    // Takes n elements out at i; the range is held to the array.
    void RemoveAt(std::int32_t i, std::int32_t n = 1) {
        if (i < 0 || i >= m_Size || n <= 0) return;
        if (n > m_Size - i) n = m_Size - i;
        for (std::int32_t k = i + n; k < m_Size; ++k) m_Data[k - n] = m_Data[k];
        for (std::int32_t k = m_Size - n; k < m_Size; ++k) m_Data[k] = T();
        m_Size -= n;
    }

    void FreeExtra() {
        if (m_Size == m_Capacity) return;
        if (m_Size == 0) {
            Free();
            return;
        }
        T* block = new (std::nothrow) T[static_cast<std::size_t>(m_Size)]();
        if (!block) return;
        for (std::int32_t k = 0; k < m_Size; ++k) block[k] = m_Data[k];
        delete[] m_Data;
        m_Data = block;
        m_Capacity = m_Size;
    }

    void RemoveAll() { Free(); }

    // Same size and equal elements.
    QMCFlag IsEqual(const QMCArray& other) const {
        if (m_Size != other.m_Size) return 0;
        for (std::int32_t k = 0; k < m_Size; ++k) {
            if (!(m_Data[k] == other.m_Data[k])) return 0;
        }
        return 1;
    }

private:
    void Free() {
        delete[] m_Data;
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
    }

    T* m_Data = nullptr;
    std::int32_t m_Size = 0;
    std::int32_t m_Capacity = 0;
    std::int32_t m_GrowBy = 0;
};
