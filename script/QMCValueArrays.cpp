/*
 * Reads and writes the script engine's typed arrays from and to archives as a count followed by
 * the elements. Each array type pairs a per-element byte size with the archive call that reads or
 * writes one element. Reading first checks the count against the bytes left, sizes the array, then
 * reads element by element, emptying the array and returning 0 on any failure. Writing puts the
 * count and then each element.
 */
#include "script/QMCValueArrays.h"

#include <cstring>

#include "core/QMCArchive.h"

namespace {

// Reads the count and sizes the array; 0 when the count is negative or more
// than the data left can hold.
template <class T>
QMCFlag ReadCountAndSize(QMCArchive& archive, QMCArray<T>& array, std::uint32_t elementBytes,
                         std::int32_t& count) {
    // Cleared first so that a failed ReadCount leaves the caller's count at 0 rather than
    // undefined.
    count = 0;
    // The product is taken in 64 bits so it cannot overflow. A count of 1000 with 4-byte elements
    // needs 4000 bytes, and with 3000 left it is refused before SetSize allocates anything.
    if (archive.ReadCount(count).Fail() || count < 0 ||
        static_cast<std::uint64_t>(count) * elementBytes > archive.Remaining()) {
        array.SetSize(0);
        return 0;
    }
    // A SetSize answer of 0 is taken as an allocation failure.
    if (array.SetSize(count) == 0) return 0;
    return 1;
}

// Shared by every ReadArray overload: elementBytes feeds the size check, and readOne reads one
// element in place.
template <class T, class ReadOne>
QMCFlag ReadElements(QMCArchive& archive, QMCArray<T>& array, std::uint32_t elementBytes, ReadOne readOne) {
    std::int32_t count = 0;
    if (ReadCountAndSize(archive, array, elementBytes, count) == 0) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        T* element = array.ElementAt(i);
        readOne(*element);
        // The archive's failure state is checked after each element, so a record cut short in the
        // middle empties the array instead of leaving it half-filled.
        if (archive.Fail()) {
            array.SetSize(0);
            return 0;
        }
    }
    return 1;
}

// Writes the count, then each element through `writeOne`.
template <class T, class WriteOne>
void WriteElements(QMCOutArchive& archive, const QMCArray<T>& array, WriteOne writeOne) {
    // The count goes first, matching the ReadCount that ReadElements starts with.
    archive.WriteCount(static_cast<std::uint32_t>(array.GetSize()));
    for (std::int32_t i = 0; i < array.GetSize(); ++i) writeOne(array.GetAt(i));
}

}  // namespace

// The 4 here, and the figures in the other readers, are the bytes each element takes in the
// archive; they are used only by the count check.
QMCFlag ReadArray(QMCArchive& archive, QMCArray<std::int32_t>& array) {
    return ReadElements(archive, array, 4, [&](std::int32_t& v) { archive.ReadInt32(v); });
}

QMCFlag ReadArray(QMCArchive& archive, QMCLogicalArray& array) {
    return ReadElements(archive, array, 2, [&](std::int16_t& v) { archive.ReadInt16(v); });
}

QMCFlag ReadArray(QMCArchive& archive, QMCPointArray& array) {
    return ReadElements(archive, array, 4, [&](QMCPoint& v) { archive.ReadPoint(v); });
}

QMCFlag ReadArray(QMCArchive& archive, QMCRectArray& array) {
    return ReadElements(archive, array, 8, [&](QMCRect& v) { archive.ReadRect(v); });
}

QMCFlag ReadArray(QMCArchive& archive, QMCRealArray& array) {
    return ReadElements(archive, array, 8, [&](double& v) { archive.ReadInt64(v); });
}

void WriteArray(QMCOutArchive& archive, const QMCArray<std::int32_t>& array) {
    WriteElements(archive, array, [&](std::int32_t v) { archive.WriteInt32(v); });
}

void WriteArray(QMCOutArchive& archive, const QMCLogicalArray& array) {
    WriteElements(archive, array, [&](std::int16_t v) { archive.WriteInt16(v); });
}

void WriteArray(QMCOutArchive& archive, const QMCPointArray& array) {
    WriteElements(archive, array, [&](const QMCPoint& v) { archive.WritePoint(v); });
}

void WriteArray(QMCOutArchive& archive, const QMCRectArray& array) {
    WriteElements(archive, array, [&](const QMCRect& v) { archive.WriteRect(v); });
}

void WriteArray(QMCOutArchive& archive, const QMCRealArray& array) {
    WriteElements(archive, array, [&](double v) { archive.WriteInt64(v); });
}
