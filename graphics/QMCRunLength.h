// The innermost pixel loops of the imaging code: the run-length decoder of
// animation frames (plain, row-padded and transparent-keyed), the RLE8
// decoder of compressed DIB files, rectangle row copies between 8-bit DIBs,
// and the shift-register dissolve step.
//
// The decoders are given the size of their input and of their output and
// never read or write past either: a packet that would cross the end of the
// destination is cut there, a stream that ends early leaves the rest of the
// destination as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// Frame run-length format: control byte c; c < 0x80 repeats the next byte c
// times, c >= 0x80 copies the next c - 0x80 bytes. `length` is the number of
// destination bytes to fill (row padding included); decoding stops when the
// destination is full or the source is used up. Answers the number of
// destination bytes reached (== length for a complete frame).
std::size_t DecodeRun(const plat::BYTE* source, std::size_t sourceSize, std::size_t length,
                      plat::BYTE* destination);
// As DecodeRun; after every `rowWidth` pixels the destination steps over 2
// padding bytes (destination rows of rowWidth + 2 bytes).
std::size_t DecodeRunRows(const plat::BYTE* source, std::size_t sourceSize, std::size_t length,
                          plat::BYTE* destination, std::uint32_t rowWidth);
// As DecodeRun; pixels equal to `key` are not written (the destination keeps
// what it held).
std::size_t DecodeRunKeyed(const plat::BYTE* source, std::size_t sourceSize, std::size_t length,
                           plat::BYTE* destination, plat::BYTE key);
std::size_t DecodeRunRowsKeyed(const plat::BYTE* source, std::size_t sourceSize, std::size_t length,
                               plat::BYTE* destination, std::uint32_t rowWidth, plat::BYTE key);

// RLE8 (DIB compression 1) into 8-bit rows of (width + 3) & ~3 bytes.
// `imageSize` bytes of destination are available; the rows decoded are the
// smaller of `height` and what fits in imageSize. Bottom-up: the first line
// decoded goes to the first row in memory; topDown: to the last. Pixels that
// fall right of the width or below the last row are dropped. Answers 1 when
// the picture is whole: an end-of-bitmap item was reached, or the data ends
// with the last row (its end of line and end of bitmap may follow, either
// may be left out). Answers 0 when the data ran out before the last row was
// filled, went on past it, or was cut at the image size given (the rows
// decoded so far stay).
int DecodeRle8(plat::BYTE* destination, std::int32_t width, std::int32_t height,
               const plat::BYTE* source, std::size_t sourceSize, std::uint32_t imageSize,
               int topDown);

// Copies `height` rows of `width` bytes. The source advances by its stride;
// the destination by its stride, or with `flip` from its row height - 1
// backwards. The caller sizes both buffers.
void CopyRectBytes(plat::BYTE* destination, std::int32_t destinationStride, const plat::BYTE* source,
                   std::int32_t sourceStride, std::int32_t width, std::int32_t height, int flip);
// As CopyRectBytes; source bytes equal to `key` are not written.
void CopyRectBytesKeyed(plat::BYTE* destination, std::int32_t destinationStride, const plat::BYTE* source,
                        std::int32_t sourceStride, std::int32_t width, std::int32_t height, int flip,
                        plat::BYTE key);

// One pass of the pixel dissolve: a Galois shift register over pixel
// offsets (state >>= 1, ^ mask when a 1 fell out). Every offset <= limit is
// copied from source to destination and counts against `count`; the pass
// stops after `count` copies or when the state comes back to 1. Answers the
// state to continue from. Offset 0 is never produced. A state of 0, or a
// mask whose sequence never comes back to 1, ends the pass after at most
// one full period.
std::uint32_t DissolveStep(const plat::BYTE* source, plat::BYTE* destination, std::uint32_t limit,
                           std::uint32_t state, std::uint32_t mask, std::int32_t count,
                           std::int32_t width);

// Copies `rows` rows of `rowBytes` bytes (16 bits at a time where it can):
// the destination runs forward from destination + offset, the source starts
// at the row just above source + offset (source + offset - rowBytes) and
// moves one row towards the start per row copied. `flag` is kept for the
// callers and not used.
void CopyWordRowsReversed(plat::BYTE* destination, const plat::BYTE* source, std::uint32_t rowBytes,
                          std::uint32_t rows, std::uint32_t offset, int flag);
