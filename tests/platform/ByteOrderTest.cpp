// The byte-order helpers: each width and order read back from a known byte
// pattern at unaligned offsets, written into a span without touching its
// neighbours, appended to containers, and refused past a short span.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/byte_order.h"

using namespace plat::byte_order;

namespace {

// One value per row, with its bytes in both orders. The rows cover the sign
// bits (0x80 in the top byte), all-ones, zero and a pattern whose every byte
// differs, so a swapped or dropped byte shows.
struct Case32 {
    // The value that both byte arrays below must read back as, and that writing or appending it
    // must produce.
    std::uint32_t value;
    // The bytes lowest first; `be` holds the same bytes highest first.
    std::array<std::uint8_t, 4> le;
    std::array<std::uint8_t, 4> be;
};
// Every read, write and append test loops over all of these rows, so a row added here is checked
// by each of them.
constexpr Case32 kCases32[] = {
    {0x00000000u, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
    {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
    {0x80000000u, {0x00, 0x00, 0x00, 0x80}, {0x80, 0x00, 0x00, 0x00}},
    {0x00000080u, {0x80, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x80}},
    {0x00008000u, {0x00, 0x80, 0x00, 0x00}, {0x00, 0x00, 0x80, 0x00}},
    {0x12345678u, {0x78, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0x78}},
    {0x7FFFFFFFu, {0xFF, 0xFF, 0xFF, 0x7F}, {0x7F, 0xFF, 0xFF, 0xFF}},
};

// Same layout at 16 bits, with the rows mirroring the 32-bit cases.
struct Case16 {
    std::uint16_t value;
    std::array<std::uint8_t, 2> le;
    std::array<std::uint8_t, 2> be;
};
constexpr Case16 kCases16[] = {
    {0x0000, {0x00, 0x00}, {0x00, 0x00}}, {0xFFFF, {0xFF, 0xFF}, {0xFF, 0xFF}},
    {0x8000, {0x00, 0x80}, {0x80, 0x00}}, {0x0080, {0x80, 0x00}, {0x00, 0x80}},
    {0x1234, {0x34, 0x12}, {0x12, 0x34}}, {0x7FFF, {0xFF, 0x7F}, {0x7F, 0xFF}},
};

// The bytes `pattern` placed at `at` in a buffer filled with 0xA5.
template <std::size_t N>
std::vector<std::uint8_t> Placed(const std::array<std::uint8_t, N>& pattern, std::size_t at, std::size_t size) {
    // 0xA5 appears in no pattern byte, so a read that takes in a neighbour, or a write that
    // touches one, shows up in the comparison.
    std::vector<std::uint8_t> b(size, 0xA5);
    // Requires at + N <= size: operator[] does no bounds check, and every caller sizes the buffer
    // to fit.
    for (std::size_t i = 0; i < N; ++i) b[at + i] = pattern[i];
    return b;
}

// Offsets 1, 3 and 5 are deliberately unaligned. The little-endian buffer ends exactly at the
// value's last byte, so nothing past it is needed. The big-endian one leaves three 0xA5 bytes
// after the value, and they must not leak into the result.
TEST(ByteOrder, ReadsEachWidthAndOrderAtUnalignedOffsets) {
    for (const auto& c : kCases32) {
        for (std::size_t at : {0u, 1u, 3u, 5u}) {
            EXPECT_EQ(c.value, ReadLE32(Placed(c.le, at, at + 4), at)) << std::hex << c.value << " @" << at;
            EXPECT_EQ(c.value, ReadBE32(Placed(c.be, at, at + 7), at)) << std::hex << c.value << " @" << at;
            // Signed values come from a cast of the unsigned read.
            EXPECT_EQ(static_cast<std::int32_t>(c.value), static_cast<std::int32_t>(ReadBE32(Placed(c.be, at, 9), at)));
        }
    }
    // The same checks at 16 bits: an exact-size buffer for little-endian, three trailing bytes for
    // big-endian.
    for (const auto& c : kCases16) {
        for (std::size_t at : {0u, 1u, 3u}) {
            EXPECT_EQ(c.value, ReadLE16(Placed(c.le, at, at + 2), at)) << std::hex << c.value << " @" << at;
            EXPECT_EQ(c.value, ReadBE16(Placed(c.be, at, at + 5), at)) << std::hex << c.value << " @" << at;
        }
    }
    const std::uint8_t be64[] = {0xFF, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // From offset 1 the eight bytes are 80 01 02 03 04 05 06 07, taken highest first.
    EXPECT_EQ(0x8001020304050607ull, ReadBE64(be64, 1));
    // With no offset the read starts at byte 0: FF 80 01 02 03 04 05 06.
    EXPECT_EQ(0xFF80010203040506ull, ReadBE64(be64));
    // From offset 2 the bytes are 01..08; read lowest first they give 0x0807060504030201.
    EXPECT_EQ(0x0807060504030201ull, ReadLE64(be64, 2));
}

// Each buffer has at least two spare 0xA5 bytes after the value, and the whole vector is compared,
// so any stray byte fails.
TEST(ByteOrder, WritesLeaveTheNeighboursAlone) {
    for (const auto& c : kCases32) {
        for (std::size_t at : {0u, 1u, 3u}) {
            std::vector<std::uint8_t> le(at + 6, 0xA5), be(at + 6, 0xA5);
            WriteLE32(le, at, c.value);
            WriteBE32(be, at, c.value);
            EXPECT_EQ(Placed(c.le, at, at + 6), le) << std::hex << c.value << " @" << at;
            EXPECT_EQ(Placed(c.be, at, at + 6), be) << std::hex << c.value << " @" << at;
        }
    }
    for (const auto& c : kCases16) {
        std::vector<std::uint8_t> le(5, 0xA5), be(5, 0xA5);
        // Offset 3 of 5 fills the last two bytes; offset 1 leaves bytes 0, 3 and 4 untouched.
        WriteLE16(le, 3, c.value);
        WriteBE16(be, 1, c.value);
        EXPECT_EQ(Placed(c.le, 3, 5), le) << std::hex << c.value;
        EXPECT_EQ(Placed(c.be, 1, 5), be) << std::hex << c.value;
    }
    std::vector<std::uint8_t> b64(10, 0xA5);
    WriteBE64(b64, 1, 0x8001020304050607ull);
    EXPECT_EQ((std::vector<std::uint8_t>{0xA5, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xA5}), b64);
    EXPECT_EQ(0x8001020304050607ull, ReadBE64(b64, 1));
    // Overwriting the same eight bytes in the other order shows that nothing of the big-endian
    // write is left behind.
    WriteLE64(b64, 1, 0x8001020304050607ull);
    EXPECT_EQ((std::vector<std::uint8_t>{0xA5, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x80, 0xA5}), b64);
    EXPECT_EQ(0x8001020304050607ull, ReadLE64(b64, 1));
}

TEST(ByteOrder, AppendsToByteAndCharContainers) {
    for (const auto& c : kCases32) {
        // `le` starts with one byte so the append must land after the existing contents rather
        // than over them.
        std::vector<std::uint8_t> le{0xA5}, be;
        AppendLE32(le, c.value);
        AppendBE32(be, c.value);
        EXPECT_EQ(Placed(c.le, 1, 5), le);
        EXPECT_EQ(std::vector<std::uint8_t>(c.be.begin(), c.be.end()), be);
    }
    // char containers hold the same bits (0x80 and 0xFF become negative chars).
    std::vector<char> chars;
    // 0x80FF appends FF 80 little-endian and 80 FF big-endian.
    AppendLE16(chars, 0x80FF);
    AppendBE16(chars, 0x80FF);
    EXPECT_EQ((std::vector<char>{'\xFF', '\x80', '\x80', '\xFF'}), chars);
    std::string text;
    // Highest byte first gives 0x52 0x49 0x46 0x46, the characters R I F F.
    AppendBE32(text, 0x52494646u);
    EXPECT_EQ("RIFF", text);
    std::vector<std::uint8_t> wide;
    AppendBE64(wide, 0x8001020304050607ull);
    EXPECT_EQ((std::vector<std::uint8_t>{0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}), wide);
}

// fits16 holds when at + 2 <= size and fits32 when at + 4 <= size. For example, size 5 at 2 gives
// 4 <= 5 but 6 > 5.
TEST(ByteOrder, CheckedReadsRefuseShortSpans) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    const std::span<const std::uint8_t> all(bytes);
    struct Row {
        std::size_t size, at;
        bool fits16, fits32;
    };
    // The max() and max()-1 rows make at + 2 wrap past zero, so they check that refusal still
    // holds where a plain sum would overflow.
    const Row rows[] = {
        {5, 0, true, true},   {5, 1, true, true},   {5, 2, true, false}, {5, 3, true, false},
        {5, 4, false, false}, {5, 5, false, false}, {5, 6, false, false}, {0, 0, false, false},
        {1, 0, false, false}, {3, 0, true, false},  {4, 0, true, true},
        {5, std::numeric_limits<std::size_t>::max(), false, false},
        {5, std::numeric_limits<std::size_t>::max() - 1, false, false},
    };
    for (const auto& r : rows) {
        // first() shortens the view, so the same five bytes serve every size.
        const auto span = all.first(r.size);
        EXPECT_EQ(r.fits16, TryReadLE16(span, r.at).has_value()) << r.size << " @" << r.at;
        EXPECT_EQ(r.fits16, TryReadBE16(span, r.at).has_value()) << r.size << " @" << r.at;
        EXPECT_EQ(r.fits32, TryReadLE32(span, r.at).has_value()) << r.size << " @" << r.at;
        EXPECT_EQ(r.fits32, TryReadBE32(span, r.at).has_value()) << r.size << " @" << r.at;
    }
    // The optional compares equal to the value when present: bytes 03 04 at offset 2 give 0x0403.
    EXPECT_EQ(0x0403u, TryReadLE16(all, 2));
    EXPECT_EQ(0x02030405u, TryReadBE32(all, 1));
    EXPECT_EQ(0x05040302u, TryReadLE32(all, 1));
    EXPECT_EQ(0x0405u, TryReadBE16(all, 3));
}

// The helpers are constexpr: file signatures can be built at compile time.
static_assert(ReadBE32(std::array<std::uint8_t, 4>{0x89, 'P', 'N', 'G'}) == 0x89504E47u);
// 'B' is the low byte and 'M' the high one, giving 0x4D42.
static_assert(ReadLE16(std::array<std::uint8_t, 2>{'B', 'M'}) == 0x4D42);

}  // namespace
