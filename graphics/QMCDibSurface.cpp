/*
 * Builds the surface that an image decoder writes into. Create first discards any section it
 * already holds, then borrows a DC from the pool or makes a temporary one, makes a top-down 8-bit
 * section in the application palette, and gives the DC back. It refuses a size whose section rows
 * would not match the stride the decoder writes. Take passes ownership to the caller; Discard and
 * the destructor delete whatever is still held.
 */
#include "graphics/QMCDibSurface.h"

#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"

using namespace plat;

QMCDibSurfaceMaker::~QMCDibSurfaceMaker() { Discard(); }

BYTE* QMCDibSurfaceMaker::Create(std::int32_t width, std::int32_t height, std::size_t stride) {
    Discard();
    if (width <= 0 || height <= 0) return nullptr;
    bool pooled = false;
    HDC dc = AcquireSectionDC(pooled);
    if (!dc) return nullptr;
    void* bits = nullptr;
    // Negative height makes the section top-down, so row 0 of the decoder's output lands at the
    // start of the returned bits.
    m_Bitmap = CreatePaletteDibSection(dc, gfx::AppPalette(), width, -height, &bits, nullptr);
    ReleaseSectionDC(dc, pooled);
    if (m_Bitmap.IsNull() || !bits) {
        m_Bitmap.Delete();
        return nullptr;
    }
    // The section's rows must be the stride the decoder writes.
    if (static_cast<std::size_t>(DibStride(width, 8)) != stride) {
        m_Bitmap.Delete();
        return nullptr;
    }
    return static_cast<BYTE*>(bits);
}

void QMCDibSurfaceMaker::Discard() { m_Bitmap.Delete(); }

QMCDibSection QMCDibSurfaceMaker::Take() {
    QMCDibSection b = m_Bitmap;
    // Clearing the member is what stops the destructor's Discard from deleting a handle that now
    // belongs to the caller.
    m_Bitmap = QMCDibSection();
    return b;
}

HDC AcquireSectionDC(bool& pooled) {
    QMCDCPool& pool = GetDCPool();
    if (pool.InUse() < pool.GetCount()) {
        if (HDC dc = pool.Acquire()) {
            pooled = true;
            return dc;
        }
    }
    pooled = false;
    return CreateCompatibleDC(nullptr);
}

void ReleaseSectionDC(HDC dc, bool pooled) {
    if (!dc) return;
    if (pooled) {
        GetDCPool().Release(dc);
    } else {
        DeleteDC(dc);
    }
}
