#include "graphics/QMCPngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/debug.h"


namespace {

struct ReadContext {
    QMCPngRead read;
    void* context;
};

void ReadData(png_structp png, png_bytep data, png_size_t length) {
    auto* rc = static_cast<ReadContext*>(png_get_io_ptr(png));
    if (rc->read(rc->context, data, length) != length) png_error(png, "short read");
}

// libpng's messages are not shown (only on the debug channel); an error
// ends the decode with a status.
void OnError(png_structp png, png_const_charp message) {
    PW_DEBUG(Graphics, "PNG refused: %s", message ? message : "");
    std::longjmp(png_jmpbuf(png), 1);
}
void OnWarning(png_structp, png_const_charp message) { PW_DEBUG(Graphics, "PNG: %s", message ? message : ""); }

// Largest side libpng accepts from a file.
constexpr png_uint_32 kMaxSide = 16384;
// Largest block libpng may allocate for one chunk (or its decompressed
// text), and how many ancillary chunks it may keep.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;
constexpr png_uint_32 kMaxCachedChunks = 64;

png_structp NewReader(ReadContext* rc) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return nullptr;
    png_set_read_fn(png, rc, ReadData);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    // Only the image, its palette and transparency are used: every other
    // chunk (text, profiles, ...) is skipped unread. libpng would otherwise
    // allocate the length a text chunk declares (gigabytes from a file of a
    // few hundred bytes), since it only warns when a chunk passes the limit.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    return png;
}

// The reading sequence. Only plain locals live across setjmp.
int ReadImage(png_structp png, png_infop info, QMCImageSurfaceMaker& maker, const plat::PALETTEENTRY* appPalette) {
    png_bytep* volatile rows = nullptr;
    volatile bool created = false;
    png_color colours[256];
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        if (created) maker.Discard();
        return kPngBadData;
    }
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
        PW_DEBUG(Graphics, "PNG of %ux%u pixels refused", static_cast<unsigned>(width), static_cast<unsigned>(height));
        return kPngUnsupported;
    }

    if (depth < 8) png_set_packing(png);  // one byte per pixel, values unscaled
    if (depth == 16) png_set_strip_16(png);
    if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) {
        // True colour, with or without a suggested palette: the nearest
        // colours of the application palette.
        for (int i = 0; i < 256; ++i) {
            colours[i].red = appPalette ? appPalette[i].peRed : 0;
            colours[i].green = appPalette ? appPalette[i].peGreen : 0;
            colours[i].blue = appPalette ? appPalette[i].peBlue : 0;
        }
        png_set_quantize(png, colours, 256, 256, nullptr, 1);
    }
    // Palette images keep their indexes: a palette chunk never holds more
    // than 256 entries, so there is nothing to reduce.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const std::size_t stride = ImageStride(static_cast<std::int32_t>(width));
    if (png_get_channels(png, info) != 1 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) > stride) {
        PW_DEBUG(Graphics, "PNG of colour type %d and depth %d does not give one byte per pixel", type, depth);
        return kPngUnsupported;
    }

    plat::BYTE* bits = maker.Create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), stride);
    if (!bits) return kPngNoMemory;
    created = true;
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows) {
        maker.Discard();
        return kPngNoMemory;
    }
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = bits + y * stride;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    rows = nullptr;
    return kPngOk;
}

int ReadHeaderChunks(png_structp png, png_infop info, QMCPngHeader& header) {
    if (setjmp(png_jmpbuf(png))) return kPngBadData;
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.colourType = png_get_color_type(png, info);
    header.bitDepth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) && palette) {
        if (count > 256) count = 256;
        header.paletteCount = count;
        for (int i = 0; i < count; ++i) {
            header.palette[i].peRed = palette[i].red;
            header.palette[i].peGreen = palette[i].green;
            header.palette[i].peBlue = palette[i].blue;
            header.palette[i].peFlags = 0;
        }
    }
    return kPngOk;
}

// Runs body(png, info) on a fresh reader over the source and frees the
// reader afterwards; kPngNoMemory when the reader cannot be made.
template <class F>
int WithReader(QMCPngRead read, void* context, F body) {
    ReadContext rc{read, context};
    png_structp png = NewReader(&rc);
    if (!png) return kPngNoMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kPngNoMemory;
    }
    const int status = body(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return status;
}

}  // namespace

int DecodePng(QMCPngRead read, void* context, QMCImageSurfaceMaker& maker, const plat::PALETTEENTRY* appPalette) {
    return WithReader(read, context,
                      [&](png_structp png, png_infop info) { return ReadImage(png, info, maker, appPalette); });
}

int ReadPngHeader(QMCPngRead read, void* context, QMCPngHeader& header) {
    header = QMCPngHeader{};
    return WithReader(read, context,
                      [&](png_structp png, png_infop info) { return ReadHeaderChunks(png, info, header); });
}

std::size_t QMCPngMemorySource::Read(void* context, plat::BYTE* buffer, std::size_t count) {
    auto* s = static_cast<QMCPngMemorySource*>(context);
    const std::size_t n = count < s->size - s->pos ? count : s->size - s->pos;
    if (n) std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}
