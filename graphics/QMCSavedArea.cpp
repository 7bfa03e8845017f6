/*
 * Keeps one animation frame ready to be drawn again, either as a finished bitmap or as raw data
 * still to be built, together with its screen rectangle. ReadFrame and ReadFrameData both start
 * with Position, which records that rectangle and moves the caller's header by (x, y). ReadFrame
 * builds the bitmap at once; ReadFrameData keeps the raw block for BuildAndRestore. m_FramePresent
 * holds the frame's data size after a good read and 0 after a failed one, and both drawing methods
 * do nothing while it is 0.
 */
#include "graphics/QMCSavedArea.h"

#include "graphics/QMCGraphicsEnv.h"
#include "platform/memory.h"

using namespace plat;

QMCFrameBuilder::~QMCFrameBuilder() = default;

// m_ColourDepth stays 0 when no DC can be had for the window.
QMCSavedArea::QMCSavedArea(HWND window, HPALETTE palette) : m_Palette(palette) {
    if (HDC dc = GetDC(window)) {
        m_ColourDepth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
        ReleaseDC(window, dc);
    }
}

QMCSavedArea::~QMCSavedArea() { Clear(); }

// Example: header (10,20)-(110,70) placed at x=5, y=3 gives m_X=15, m_Y=23, width 100 and height
// 50, and the header becomes (15,23)-(115,73).
void QMCSavedArea::Position(QMCFrameHeader& frame, int x, int y) {
    m_X = x + frame.left;
    m_Y = y + frame.top;
    m_Width = frame.right - frame.left;
    m_Height = frame.bottom - frame.top;
    frame.left = static_cast<std::int16_t>(frame.left + x);
    frame.right = static_cast<std::int16_t>(frame.right + x);
    frame.top = static_cast<std::int16_t>(frame.top + y);
    frame.bottom = static_cast<std::int16_t>(frame.bottom + y);
}

void QMCSavedArea::FreeRawData() {
    if (!m_RawData) return;
    // The pointer points into a locked GlobalAlloc block, so its handle is looked up to unlock the
    // block and free it.
    if (HGLOBAL block = GlobalHandle(m_RawData)) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    m_RawData = nullptr;
}

void QMCSavedArea::ReadFrame(QMCFrameBuilder& builder, QMCFrameHeader& frame, int x, int y, int flag) {
    Position(frame, x, y);
    m_Bitmap.Delete();
    m_Frame = frame;
    int failed = 0;
    m_Bitmap = builder.ReadFrameImage(frame, m_ColourDepth, m_Palette, failed, flag);
    m_FramePresent = failed ? 0 : frame.dataSize;
}

void QMCSavedArea::ReadFrameData(QMCFrameBuilder& builder, QMCFrameHeader& frame, int x, int y) {
    Position(frame, x, y);
    FreeRawData();
    int failed = 0;
    m_RawData = builder.ReadFrameBits(frame.dataSize, frame.dataFlag, failed);
    m_Frame = frame;
    // A null block counts as a failure even when the builder left `failed` at 0.
    m_FramePresent = (failed || !m_RawData) ? 0 : frame.dataSize;
}

int QMCSavedArea::Restore(QMCFrameBuilder& builder, QMCCanvas* target) {
    if (m_FramePresent && !m_Bitmap.IsNull())
        builder.BlitDibSection(target, m_Bitmap, m_Palette, m_X, m_Y, m_Width, m_Height);
    return 1;
}

int QMCSavedArea::BuildAndRestore(QMCFrameBuilder& builder, QMCCanvas* target, std::int32_t builderArgument,
                                  int flag) {
    if (!m_FramePresent || !m_RawData) return 1;
    BYTE* raw = m_RawData;
    // Cleared before the call so that Clear and FreeRawData never free a block the builder now
    // owns.
    m_RawData = nullptr;  // the builder takes the data over
    m_Bitmap.Delete();
    m_Bitmap = builder.BuildFrameBitmap(m_Frame, raw, target, builderArgument, m_Palette, m_ColourDepth, flag);
    if (!m_Bitmap.IsNull())
        builder.BlitDibSection(target, m_Bitmap, gfx::AppPalette(), m_X, m_Y, m_Width, m_Height);
    return 1;
}

void QMCSavedArea::Clear() {
    m_Bitmap.Delete();
    FreeRawData();
}
