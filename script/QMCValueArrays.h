// The typed arrays of the script engine (code words, tokens, subscripts,
// dimensions and variable elements), each with its archive reader: a 32-bit
// count, then the elements in their stored form. A count larger than the
// data left is refused before anything is allocated.
#pragma once

#include <cstdint>

#include "core/QMCArray.h"
#include "core/QMCGeometry.h"
#include "core/QMCObject.h"

class QMCArchive;
class QMCOutArchive;

using QMCLogicalArray = QMCArray<std::int16_t>;
using QMCNumberArray = QMCArray<std::int32_t>;
using QMCPointArray = QMCArray<QMCPoint>;
using QMCRectArray = QMCArray<QMCRect>;
using QMCRealArray = QMCArray<double>;

// 1, or 0 (array emptied) when the data runs out or memory does.
QMCFlag ReadArray(QMCArchive& archive, QMCArray<std::int32_t>& array);
QMCFlag ReadArray(QMCArchive& archive, QMCLogicalArray& array);
QMCFlag ReadArray(QMCArchive& archive, QMCPointArray& array);
QMCFlag ReadArray(QMCArchive& archive, QMCRectArray& array);
QMCFlag ReadArray(QMCArchive& archive, QMCRealArray& array);

void WriteArray(QMCOutArchive& archive, const QMCArray<std::int32_t>& array);
void WriteArray(QMCOutArchive& archive, const QMCLogicalArray& array);
void WriteArray(QMCOutArchive& archive, const QMCPointArray& array);
void WriteArray(QMCOutArchive& archive, const QMCRectArray& array);
void WriteArray(QMCOutArchive& archive, const QMCRealArray& array);
