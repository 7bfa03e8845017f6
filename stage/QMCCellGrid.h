// QMCCellGrid: an irregular region stored as runs of square cells on
// horizontal (or vertical) lines: the hit mask of a display object and the
// boundary region of a sprite. The stored part (origin, size, line count,
// cell size, cells, order) is QMCCellGridData, which the archive reads;
// this class adds the point test, the edge search and the palette remap.
//
// A cell packs one run of a line into 32 bits: bits 31-22 the start of the
// run and bits 21-12 its length (both in cells along the line), bits 11-0
// the distance in cells to the next run of the same line (0: last run).
// The first `line count` cells are the first runs of lines 0, 1, 2 ...
#pragma once

#include <cstdint>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"

class QMCOffscreenCanvas;

class QMCCellGrid : public QMCCellGridData {
public:
    QMCCellGrid() = default;
    QMCCellGrid(const QMCCellGrid& other);
    QMCCellGrid& operator=(const QMCCellGrid& other);
    ~QMCCellGrid() override;

    // Whether the point lies on a run. A line index is used only when it is
    // below both the line count and the cell count, and every step along a
    // line stays inside the cells, so a hostile grid answers "outside"
    // rather than reading past its cells. A cell size of 0 or less contains
    // nothing.
    virtual QMCFlag Contains(const QMCPoint& point) const;
    // Where the straight line from `from` (outside) toward `to` (inside)
    // first enters the region; `from` when the two are equal, `to` is
    // outside or `from` is inside.
    virtual QMCPoint FindEdge(const QMCPoint& from, const QMCPoint& to) const;

    // Rewrites, in the canvas's pixel bits, the pixels of the first run of
    // every line through the table (each becomes the low byte of its entry);
    // the grid stands at `at` in the canvas. 0 when the canvas has no bits.
    QMCFlag RemapRegion(QMCOffscreenCanvas* canvas, const QMCPoint& at, const std::uint16_t* table) const;

    // Whether every line has a first cell (line count <= cell count) and
    // every run chain stays inside the cells.
    QMCFlag IsConsistent() const;

    static std::uint32_t RunStart(std::uint32_t cell) { return cell >> 22; }
    static std::uint32_t RunLength(std::uint32_t cell) { return (cell >> 12) & 0x3FF; }
    static std::uint32_t RunOffset(std::uint32_t cell) { return cell & 0xFFF; }
    static std::uint32_t MakeCell(std::uint32_t start, std::uint32_t length, std::uint32_t offset) {
        return ((start & 0x3FF) << 22) | ((length & 0x3FF) << 12) | (offset & 0xFFF);
    }

    // Copied with the grid; the grid's own operations do not use them.
    std::int16_t m_Extra = 1;
    QMCPointList m_Points;
};
