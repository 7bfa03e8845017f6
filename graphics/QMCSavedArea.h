// The image buffer of the animation player: the current frame, either as a
// finished bitmap or as its raw data still to be turned into one, with the
// place on the screen where it belongs.
//
// Reading frame data and building bitmaps from it belong to the animation
// player (a higher layer); it hands them in as a QMCFrameBuilder.
#pragma once

#include <cstdint>

#include "graphics/QMCDibSection.h"
#include "platform/gdi.h"

class QMCCanvas;

// The fields of an animation frame header this buffer uses: the frame
// rectangle (four signed 16-bit values), the data size and the data flag.
struct QMCFrameHeader {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dataFlag = 0;
};

// What the animation player provides: its source and builder arguments
// live inside the object.
class QMCFrameBuilder {
public:
    virtual ~QMCFrameBuilder();
    // Reads one frame's data and returns its bitmap; `failed` set non-zero
    // on failure.
    virtual QMCDibSection ReadFrameImage(const QMCFrameHeader& frame, int colourDepth, plat::HPALETTE palette,
                                         int& failed, int flag) = 0;
    // Reads one frame's raw data into a locked GlobalAlloc block and returns
    // the pointer (freed by whoever holds it last).
    virtual plat::BYTE* ReadFrameBits(std::uint32_t dataSize, std::uint32_t dataFlag, int& failed) = 0;
    // Builds the bitmap from raw data and takes the data over.
    virtual QMCDibSection BuildFrameBitmap(const QMCFrameHeader& frame, plat::BYTE* raw, QMCCanvas* target,
                                           std::int32_t builderArgument, plat::HPALETTE palette, int colourDepth,
                                           int flag) = 0;
    // Copies the bitmap onto the canvas at the rectangle; 0 for a null bitmap.
    virtual int BlitDibSection(QMCCanvas* target, const QMCDibSection& bitmap, plat::HPALETTE palette, int x, int y,
                               int width, int height) = 0;
};

class QMCSavedArea {
public:
    // Records the colour depth (bits per pixel x planes) of the window's DC.
    QMCSavedArea(plat::HWND window, plat::HPALETTE palette);
    ~QMCSavedArea();
    QMCSavedArea(const QMCSavedArea&) = delete;
    QMCSavedArea& operator=(const QMCSavedArea&) = delete;

    // Positions the frame at (x, y) (the header's rectangle is moved in
    // place), drops the previous bitmap and builds the new one at once.
    void ReadFrame(QMCFrameBuilder& builder, QMCFrameHeader& frame, int x, int y, int flag);
    // Positions the frame and keeps its raw data for BuildAndRestore.
    void ReadFrameData(QMCFrameBuilder& builder, QMCFrameHeader& frame, int x, int y);
    // Draws the frame bitmap at its place when a frame is present; always 1.
    int Restore(QMCFrameBuilder& builder, QMCCanvas* target);
    // Builds the bitmap from the kept raw data, then draws it; always 1.
    int BuildAndRestore(QMCFrameBuilder& builder, QMCCanvas* target, std::int32_t builderArgument, int flag);
    // Deletes the bitmap and frees the raw data.
    void Clear();

    const QMCDibSection& GetBitmap() const { return m_Bitmap; }
    const plat::BYTE* GetRawData() const { return m_RawData; }
    const QMCFrameHeader& GetFrame() const { return m_Frame; }
    std::uint32_t GetFramePresent() const { return m_FramePresent; }
    int GetColourDepth() const { return m_ColourDepth; }
    int GetX() const { return m_X; }
    int GetY() const { return m_Y; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    void Position(QMCFrameHeader& frame, int x, int y);
    void FreeRawData();

    QMCDibSection m_Bitmap;
    plat::BYTE* m_RawData = nullptr;
    QMCFrameHeader m_Frame;  // rectangle as moved, size and flag
    plat::HPALETTE m_Palette = nullptr;
    std::uint32_t m_FramePresent = 0;
    int m_ColourDepth = 0;
    std::int32_t m_X = 0;
    std::int32_t m_Y = 0;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
};
