/*
 * Region operations over packed cell runs. Contains maps a point to a line and a position along
 * it, then walks that line's chain of runs. FindEdge steps pixel by pixel from an outside point
 * toward an inside one, calling Contains at each step. RemapRegion rewrites the 8-bit pixels under
 * each line's first run through a table. IsConsistent checks that every run chain stays within the
 * cells.
 */
#include "stage/QMCCellGrid.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"

QMCCellGrid::QMCCellGrid(const QMCCellGrid& other)
    : QMCCellGridData(other), m_Extra(other.m_Extra), m_Points(other.m_Points) {}

QMCCellGrid& QMCCellGrid::operator=(const QMCCellGrid& other) {
    if (this == &other) return *this;
    QMCCellGridData::operator=(other);
    m_Extra = other.m_Extra;
    m_Points.Copy(other.m_Points);
    return *this;
}

// Empties the point list when the grid goes.
QMCCellGrid::~QMCCellGrid() { m_Points.RemoveAll(); }

QMCFlag QMCCellGrid::Contains(const QMCPoint& p) const {
    // A cell size of zero or less would divide by zero below; it contains nothing.
    if (m_CellSize <= 0 || m_Cells == nullptr) return 0;
    std::int32_t line = 0;
    std::int32_t position = 0;
    // Division truncates toward zero, as stored grids expect.
    if (m_Order != 0) {
        line = (p.y - m_Origin.y) / m_CellSize;
        position = (p.x - m_Origin.x) / m_CellSize;
    } else {
        line = (p.x - m_Origin.x) / m_CellSize;
        position = (p.y - m_Origin.y) / m_CellSize;
    }
    if (line < 0 || line >= m_LineCount || line >= m_CellCount) return 0;
    std::int32_t index = line;
    for (;;) {
        const std::uint32_t cell = m_Cells[index];
        const std::int32_t start = static_cast<std::int32_t>(RunStart(cell));
        // Runs of a line are treated as ascending by start, so a position before the current run
        // lies in no run. Example: start 3, length 2 covers positions 3 and 4.
        if (position < start) return 0;
        if (position < start + static_cast<std::int32_t>(RunLength(cell))) return 1;
        const std::int32_t offset = static_cast<std::int32_t>(RunOffset(cell));
        if (offset == 0) return 0;
        // Offsets are unsigned, so the index only moves forward and the loop ends at a zero offset
        // or past the last cell.
        index += offset;
        if (index >= m_CellCount) return 0;
    }
}

QMCPoint QMCCellGrid::FindEdge(const QMCPoint& from, const QMCPoint& to) const {
    if (from == to || !Contains(to) || Contains(from)) return from;
    std::int32_t x = from.x;
    std::int32_t y = from.y;
    const std::int32_t dx = to.x - from.x;
    const std::int32_t dy = to.y - from.y;
    const std::int32_t adx = std::abs(dx);
    const std::int32_t ady = std::abs(dy);
    const std::int32_t sx = dx < 0 ? -1 : 1;
    const std::int32_t sy = dy < 0 ? -1 : 1;
    std::int32_t error = 0;
    // Stepping along the longer axis, error-accumulating line: from (0,0) to (2,5), error grows by
    // 2 per y step, and x advances when twice the error reaches 5. The visited points are (0,1),
    // (1,2), (1,3), (2,4), (2,5).
    if (adx < ady) {
        // Steps along y.
        for (;;) {
            // Reaching the end coordinate along the major axis returns the current point even if
            // no step tested inside.
            if (y == to.y) return QMCPoint(x, y);
            y += sy;
            error += adx;
            if (2 * error >= ady) {
                x += sx;
                error -= ady;
            }
            if (Contains(QMCPoint(x, y))) return QMCPoint(x, y);
        }
    }
    // Also covers the diagonal, where adx equals ady; both zero cannot reach here, since equal
    // points returned earlier.
    for (;;) {
        if (x == to.x) return QMCPoint(x, y);
        x += sx;
        error += ady;
        if (2 * error >= adx) {
            y += sy;
            error -= adx;
        }
        if (Contains(QMCPoint(x, y))) return QMCPoint(x, y);
    }
}

QMCFlag QMCCellGrid::RemapRegion(QMCOffscreenCanvas* canvas, const QMCPoint& at, const std::uint16_t* table) const {
    if (canvas == nullptr || table == nullptr || m_Cells == nullptr || m_CellSize <= 0) return 0;
    plat::BITMAPINFOHEADER header{};
    plat::BYTE* bits = GetDibBits(canvas->GetBitmap(), &header);
    if (bits == nullptr) return 0;
    const std::int32_t width = DibWidth(&header);
    const std::int32_t height = DibHeight(&header);
    // A negative height marks top-down bits; bottom-up bits flip the row as height-1-y.
    const bool topDown = header.biHeight < 0;
    // The stride is computed for one byte per pixel.
    const std::int32_t stride = DibStride(width, 8);
    // Lines past the cell count have no first cell, so both counts bound the loop.
    const std::int32_t lines = m_LineCount < m_CellCount ? m_LineCount : m_CellCount;
    // The rectangle at the point with the grid's size, clipped to the canvas.
    const std::int32_t clipLeft = at.x < 0 ? 0 : at.x;
    const std::int32_t clipTop = at.y < 0 ? 0 : at.y;
    const std::int32_t clipRight = std::min<std::int32_t>(width, at.x + m_Size.width);
    const std::int32_t clipBottom = std::min<std::int32_t>(height, at.y + m_Size.height);
    for (std::int32_t line = 0; line < lines; ++line) {
        const std::uint32_t cell = m_Cells[line];
        // Runs convert from cells to pixels: start 3, length 2, cell size 4 covers pixels 12 to 19
        // along the line.
        const std::int32_t runStart = static_cast<std::int32_t>(RunStart(cell)) * m_CellSize;
        const std::int32_t runEnd = runStart + static_cast<std::int32_t>(RunLength(cell)) * m_CellSize;
        // Each line is cell-size pixels thick across.
        for (std::int32_t across = 0; across < m_CellSize; ++across) {
            for (std::int32_t along = runStart; along < runEnd; ++along) {
                std::int32_t x = 0;
                std::int32_t y = 0;
                if (m_Order != 0) {
                    x = at.x + along;
                    y = at.y + line * m_CellSize + across;
                } else {
                    x = at.x + line * m_CellSize + across;
                    y = at.y + along;
                }
                // Pixels outside the grid's rectangle clipped to the canvas are skipped.
                if (x < clipLeft || x >= clipRight || y < clipTop || y >= clipBottom) continue;
                const std::int32_t row = topDown ? y : height - 1 - y;
                plat::BYTE& pixel = bits[static_cast<std::size_t>(row) * stride + x];
                pixel = static_cast<plat::BYTE>(table[pixel] & 0xFF);
            }
        }
    }
    return 1;
}

QMCFlag QMCCellGrid::IsConsistent() const {
    if (m_LineCount > m_CellCount) return 0;
    for (std::int32_t line = 0; line < m_LineCount; ++line) {
        std::int32_t index = line;
        std::int32_t steps = 0;
        for (;;) {
            // Offsets are unsigned and the index only grows; the step count is a further bound on
            // each chain.
            const std::int32_t offset = static_cast<std::int32_t>(RunOffset(m_Cells[index]));
            if (offset == 0) break;
            index += offset;
            if (index >= m_CellCount || ++steps > m_CellCount) return 0;
        }
    }
    return 1;
}
