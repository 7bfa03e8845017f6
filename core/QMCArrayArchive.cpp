/*
 * Reads the pointer and string arrays from an archive and writes some of them out again. Readers
 * take a count, then elements: ReadElements drives the typed lambdas, and the heap string array
 * passes its lambda to its own ReadStrings. Writers put one entry per slot, so the count matches
 * what follows.
 */
#include "core/QMCArrayArchive.h"

#include <new>

namespace {

// Reads count elements with `readOne` (which answers a new element or null
// when the data ran out) and appends them; stops at the end of the data.
template <class T, class ReadOne>
void ReadElements(QMCArchive& archive, QMCPtrArray<T>& array, ReadOne readOne) {
    std::uint32_t count = 0;
    if (!archive.ReadCount(count)) return;
    // Testing the archive on each pass ends the loop after a failed read. A count of 1000 over
    // data holding 3 elements reads those 3 and stops at the fourth.
    for (std::uint32_t k = 0; k < count && archive; ++k) {
        T* element = readOne();
        if (!element) break;
        // A result of -1 means the array could not grow. The element is not in the array yet, so
        // it is deleted here.
        if (array.Add(element) < 0) {
            delete element;
            break;
        }
    }
}

}  // namespace

QMCArchive& operator>>(QMCArchive& archive, QMCStringArray& array) {
    ReadElements(archive, array, [&]() -> QMCString* {
        QMCString* s = new (std::nothrow) QMCString();
        if (!s) return nullptr;
        // A string cut short leaves the fail state set, and the negated archive reports it.
        if (!archive.ReadString(*s)) {
            delete s;
            return nullptr;
        }
        return s;
    });
    return archive;
}

QMCOutArchive& operator<<(QMCOutArchive& archive, const QMCStringArray& array) {
    archive.WriteCount(static_cast<std::uint32_t>(array.GetCount()));
    for (std::int32_t k = 0; k < array.GetCount(); ++k) {
        const QMCString* s = array[k];
        if (s) {
            archive.WriteString(*s);
        } else {
            // A null slot still writes an empty string, so the entries match the count written
            // above.
            archive.WriteString(QMCBaseString());
        }
    }
    return archive;
}

QMCArchive& operator>>(QMCArchive& archive, QMCStringValueArray& array) {
    ReadElements(archive, array, [&]() -> QMCStringValue* {
        QMCStringValue* r = new (std::nothrow) QMCStringValue();
        if (!r) return nullptr;
        if (!archive.ReadString(r->m_Name)) {
            delete r;
            return nullptr;
        }
        // The value is not in the data; every record read starts at -1.
        r->m_Value = -1;
        return r;
    });
    return archive;
}

QMCArchive& operator>>(QMCArchive& archive, QMCCellArray& array) {
    ReadElements(archive, array, [&]() -> std::uint32_t* {
        std::uint32_t v = 0;
        if (!archive.ReadUInt32(v)) return nullptr;
        // A failed allocation gives null, which ends the reading just as a short read does.
        return new (std::nothrow) std::uint32_t(v);
    });
    return archive;
}

QMCArchive& operator>>(QMCArchive& archive, QMCIntCellArray& array) {
    ReadElements(archive, array, [&]() -> std::int32_t* {
        std::int32_t v = 0;
        if (!archive.ReadInt32(v)) return nullptr;
        return new (std::nothrow) std::int32_t(v);
    });
    return archive;
}

QMCOutArchive& operator<<(QMCOutArchive& archive, const QMCIntCellArray& array) {
    archive.WriteCount(static_cast<std::uint32_t>(array.GetCount()));
    for (std::int32_t k = 0; k < array.GetCount(); ++k) {
        const std::int32_t* cell = array[k];
        archive.WriteInt32(cell ? *cell : 0);
    }
    return archive;
}

QMCArchive& operator>>(QMCArchive& archive, QMCBaseStringArray& array) {
    std::uint32_t count = 0;
    if (!archive.ReadCount(count)) return archive;
    // The lambda turns the archive's state into the bool that ReadStrings expects, so the first
    // failed string ends the loop.
    array.ReadStrings(count, [&](QMCOwnedString& s) { return static_cast<bool>(archive.ReadString(s)); });
    return archive;
}
