// A picture surface that is an 8-bit top-down DIB section in the
// application palette: what the GIF and PNG loaders decode into.
#pragma once

#include "graphics/QMCImageSurface.h"
#include "graphics/QMCDibSection.h"

class QMCDibSurfaceMaker : public QMCImageSurfaceMaker {
public:
    ~QMCDibSurfaceMaker() override;
    plat::BYTE* Create(std::int32_t width, std::int32_t height, std::size_t stride) override;
    void Discard() override;
    // Hands the section out (the maker forgets it).
    QMCDibSection Take();

private:
    QMCDibSection m_Bitmap;
};

// A DC to make DIB sections with: one of the off-screen pool's, or a
// temporary memory DC when the pool has none free (no message then). Give
// it back with ReleaseSectionDC and the same `pooled`.
plat::HDC AcquireSectionDC(bool& pooled);
void ReleaseSectionDC(plat::HDC dc, bool pooled);
