// Byte-order helpers: 16-, 32- and 64-bit values read from and written to
// byte spans, least significant byte first (LE) or most significant byte
// first (BE), whatever the host's order and alignment.
//
// Read*/Write* take the offset of the value in the span; the value must lie
// wholly inside it (at + size <= span size), which debug builds assert.
// Callers reading a file's bytes check the length first, or use TryRead*,
// which answers std::nullopt when the span is too short.
// Append* add a value to the end of a byte container (std::vector of
// std::uint8_t or char, std::string).
//
// The platform layer (RIFF files, version resources) uses these too, so they
// live here; core re-exports them as QMCByteOrder (core/QMCByteOrder.h).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace plat::byte_order {

// True when `size` bytes starting at `at` lie inside a span of `length` bytes
// (written so that a huge `at` cannot wrap round).
constexpr bool Fits(std::size_t length, std::size_t at, std::size_t size) noexcept {
    return at <= length && size <= length - at;
}

namespace detail {

template <std::size_t N>
constexpr std::uint64_t Load(std::span<const std::uint8_t> bytes, std::size_t at, bool little) noexcept {
    assert(Fits(bytes.size(), at, N));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < N; ++i) v = (v << 8) | bytes[at + (little ? N - 1 - i : i)];
    return v;
}

template <std::size_t N>
constexpr void Store(std::span<std::uint8_t> bytes, std::size_t at, std::uint64_t v, bool little) noexcept {
    assert(Fits(bytes.size(), at, N));
    for (std::size_t i = 0; i < N; ++i)
        bytes[at + (little ? i : N - 1 - i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

template <std::size_t N, class Bytes>
void Append(Bytes& out, std::uint64_t v, bool little) {
    using Byte = typename Bytes::value_type;
    for (std::size_t i = 0; i < N; ++i)
        out.push_back(static_cast<Byte>(static_cast<std::uint8_t>(v >> (8 * (little ? i : N - 1 - i)))));
}

}  // namespace detail

// --- reads (precondition: the value lies inside the span) ---
constexpr std::uint16_t ReadLE16(std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return static_cast<std::uint16_t>(detail::Load<2>(bytes, at, true));
}
constexpr std::uint32_t ReadLE32(std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return static_cast<std::uint32_t>(detail::Load<4>(bytes, at, true));
}
constexpr std::uint16_t ReadBE16(std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return static_cast<std::uint16_t>(detail::Load<2>(bytes, at, false));
}
constexpr std::uint32_t ReadBE32(std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return static_cast<std::uint32_t>(detail::Load<4>(bytes, at, false));
}
constexpr std::uint64_t ReadLE64(std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return detail::Load<8>(bytes, at, true);
}
constexpr std::uint64_t ReadBE64(std::span<const std::uint8_t> bytes, std::size_t at = 0) noexcept {
    return detail::Load<8>(bytes, at, false);
}

// --- checked reads: std::nullopt when the value runs past the span ---
constexpr std::optional<std::uint16_t> TryReadLE16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    if (!Fits(bytes.size(), at, 2)) return std::nullopt;
    return ReadLE16(bytes, at);
}
constexpr std::optional<std::uint32_t> TryReadLE32(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    if (!Fits(bytes.size(), at, 4)) return std::nullopt;
    return ReadLE32(bytes, at);
}
constexpr std::optional<std::uint16_t> TryReadBE16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    if (!Fits(bytes.size(), at, 2)) return std::nullopt;
    return ReadBE16(bytes, at);
}
constexpr std::optional<std::uint32_t> TryReadBE32(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    if (!Fits(bytes.size(), at, 4)) return std::nullopt;
    return ReadBE32(bytes, at);
}

// --- writes in place (precondition: the value lies inside the span) ---
constexpr void WriteLE16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t v) noexcept {
    detail::Store<2>(bytes, at, v, true);
}
constexpr void WriteLE32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t v) noexcept {
    detail::Store<4>(bytes, at, v, true);
}
constexpr void WriteBE16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t v) noexcept {
    detail::Store<2>(bytes, at, v, false);
}
constexpr void WriteBE32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t v) noexcept {
    detail::Store<4>(bytes, at, v, false);
}
constexpr void WriteLE64(std::span<std::uint8_t> bytes, std::size_t at, std::uint64_t v) noexcept {
    detail::Store<8>(bytes, at, v, true);
}
constexpr void WriteBE64(std::span<std::uint8_t> bytes, std::size_t at, std::uint64_t v) noexcept {
    detail::Store<8>(bytes, at, v, false);
}

// --- appends to a growing byte container ---
template <class Bytes>
void AppendLE16(Bytes& out, std::uint16_t v) {
    detail::Append<2>(out, v, true);
}
template <class Bytes>
void AppendLE32(Bytes& out, std::uint32_t v) {
    detail::Append<4>(out, v, true);
}
template <class Bytes>
void AppendBE16(Bytes& out, std::uint16_t v) {
    detail::Append<2>(out, v, false);
}
template <class Bytes>
void AppendBE32(Bytes& out, std::uint32_t v) {
    detail::Append<4>(out, v, false);
}
template <class Bytes>
void AppendBE64(Bytes& out, std::uint64_t v) {
    detail::Append<8>(out, v, false);
}

}  // namespace plat::byte_order
