// The one 640x480 8-bit screen on which windows are composed, and its
// 256-entry system palette (20 static colours, 10 at each end). The drawing
// layer writes pixels here; the backends show it (SDL) or capture it (headless).
#pragma once

#include <array>
#include <cstdint>

#include "platform/win_types.h"

namespace plat {

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kStaticColours = 20;

struct Screen {
    std::array<BYTE, kScreenWidth * kScreenHeight> pixels{};  // top-down rows
    std::array<PALETTEENTRY, 256> palette{};                  // the realised system palette
    // Bumped whenever pixels or palette change, so a backend shows only new frames.
    std::uint64_t generation = 0;

    BYTE* Row(int y) { return pixels.data() + y * kScreenWidth; }
    const BYTE* Row(int y) const { return pixels.data() + y * kScreenWidth; }
    void Touch() { ++generation; }
};

// The process's screen. Its palette starts as the default system palette.
Screen& GetScreen();

// The 20 static colours as a 640x480 palette device has them: entries 0-9 and 246-255.
const std::array<PALETTEENTRY, 20>& StaticColours();

// Puts the static colours at both ends and black in between.
void ResetSystemPalette(Screen& s);

// Saves the screen as an 8-bit palette PNG. Answers false on failure.
bool SaveScreenPng(const Screen& s, const char* path);

}  // namespace plat
