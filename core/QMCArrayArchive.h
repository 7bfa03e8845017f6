// Archive input and output of the pointer and string arrays. Each stored
// array is a 32-bit big-endian count followed by its elements; every element
// read is newly allocated and appended with Add (the array's owns flag
// decides whether it deletes them later). Reading stops at the end of the
// data, so a count larger than the data holds reads only what is there.
#pragma once

#include "core/QMCArchive.h"
#include "core/QMCBaseStringArray.h"
#include "core/QMCPtrArray.h"

// Owned strings: count, then each a string (16-bit length and bytes).
QMCArchive& operator>>(QMCArchive& archive, QMCStringArray& array);
QMCOutArchive& operator<<(QMCOutArchive& archive, const QMCStringArray& array);
// String-and-value records: count, then each a string; the value is -1.
QMCArchive& operator>>(QMCArchive& archive, QMCStringValueArray& array);
// Cells of unsigned 32-bit values.
QMCArchive& operator>>(QMCArchive& archive, QMCCellArray& array);
// Cells of signed 32-bit values.
QMCArchive& operator>>(QMCArchive& archive, QMCIntCellArray& array);
QMCOutArchive& operator<<(QMCOutArchive& archive, const QMCIntCellArray& array);
// The heap string array: an unsigned count, then each string.
QMCArchive& operator>>(QMCArchive& archive, QMCBaseStringArray& array);

// String views of the page data's string block: count, then per element a
// string reference that `readReference` turns into a view (the page data
// reader's ReadTableString).
template <class ReadReference>
QMCArchive& ReadStringViews(QMCArchive& archive, QMCStringViewArray& array, ReadReference readReference) {
    std::uint32_t count = 0;
    if (!archive.ReadCount(count)) return archive;
    for (std::uint32_t k = 0; k < count && archive; ++k) {
        QMCBaseString* view = new (std::nothrow) QMCBaseString();
        if (!view) break;
        readReference(archive, *view);
        if (!archive || array.Add(view) < 0) {
            delete view;
            break;
        }
    }
    return archive;
}
