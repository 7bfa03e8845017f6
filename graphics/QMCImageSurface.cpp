/*
 * Keeps one zeroed heap buffer per maker: Create frees any earlier buffer and then allocates
 * stride × height bytes. Discard, which the destructor also runs, frees the buffer and zeroes the
 * sizes.
 */
#include "graphics/QMCImageSurface.h"

#include <new>

QMCImageSurfaceMaker::~QMCImageSurfaceMaker() = default;

QMCBufferSurfaceMaker::~QMCBufferSurfaceMaker() { Discard(); }

plat::BYTE* QMCBufferSurfaceMaker::Create(std::int32_t width, std::int32_t height, std::size_t stride) {
    Discard();
    if (width <= 0 || height <= 0) return nullptr;
    m_Bits = new (std::nothrow) plat::BYTE[stride * static_cast<std::size_t>(height)]();
    if (!m_Bits) return nullptr;
    m_Width = width;
    m_Height = height;
    m_Stride = stride;
    return m_Bits;
}

void QMCBufferSurfaceMaker::Discard() {
    delete[] m_Bits;
    m_Bits = nullptr;
    m_Width = m_Height = 0;
    m_Stride = 0;
}
