// Byte-order helpers for core and the layers above: big- and little-endian
// reads and writes of 16-, 32- and 64-bit values over byte spans.
//
// The one set of helpers lives in the platform layer, which needs them for
// its RIFF and version-resource readers; this header names it for core's
// users as QMCByteOrder::ReadBE32(bytes, at) and so on. See
// platform/byte_order.h for the preconditions and the checked forms.
#pragma once

#include "platform/byte_order.h"

namespace QMCByteOrder = plat::byte_order;
