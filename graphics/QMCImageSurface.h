// Where the picture decoders put their pixels: a maker that, once the
// decoder knows the picture's size, hands out top-down 8-bit rows of a
// given stride. The loaders use one that makes a DIB section in the
// application palette; tests, fuzzing and tools use a plain heap buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

class QMCImageSurfaceMaker {
public:
    virtual ~QMCImageSurfaceMaker();
    // Rows of `stride` bytes, the first row at the answer. Null refuses the
    // picture. Called at most once per decode.
    virtual plat::BYTE* Create(std::int32_t width, std::int32_t height, std::size_t stride) = 0;
    // The decode failed after Create: drop the surface.
    virtual void Discard() = 0;
};

// A surface over a zeroed heap buffer.
class QMCBufferSurfaceMaker : public QMCImageSurfaceMaker {
public:
    ~QMCBufferSurfaceMaker() override;
    plat::BYTE* Create(std::int32_t width, std::int32_t height, std::size_t stride) override;
    void Discard() override;
    plat::BYTE* Bits() const { return m_Bits; }
    std::int32_t Width() const { return m_Width; }
    std::int32_t Height() const { return m_Height; }
    std::size_t Stride() const { return m_Stride; }

private:
    plat::BYTE* m_Bits = nullptr;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::size_t m_Stride = 0;
};

// Largest picture a decoder makes a surface for (pixels); larger pictures
// are refused as hostile rather than allocated.
constexpr std::uint64_t kMaxImagePixels = 4096ull * 4096ull;

// The stride of an 8-bit row: width rounded up to a multiple of 4.
inline std::size_t ImageStride(std::int32_t width) {
    return (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}
