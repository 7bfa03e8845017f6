// The clipboard: text, packed DIBs and palettes, held by the process and
// handed to the desktop's clipboard in a window.
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/gdi_internal.h"
#include "platform/memory.h"
#include "platform/shell.h"

// Passed to posix_spawnp, so the clipboard tool sees the program's own environment.
extern char** environ;

namespace plat {

namespace {

// Process-wide clipboard state: `open` spans OpenClipboard to CloseClipboard, `changed` records an
// empty or a set in that span, the blocks and the palette are owned here and freed when replaced
// or emptied, `desktopHeadless` lets tests reach the desktop without a window, and
// `toolMissingReported` keeps a missing tool's warning to one.
struct ClipboardState {
    bool open = false;
    bool changed = false;
    // Keyed by format; SetClipboardData stores only CF_TEXT and CF_DIB.
    std::map<UINT, HGLOBAL> blocks;
    HPALETTE palette = nullptr;
    bool desktopHeadless = false;
    bool toolMissingReported = false;
};

ClipboardState& C() {
    // Created on first use and never deleted.
    static auto* s = new ClipboardState();
    return *s;
}

// Frees every owned block and the palette.
void FreeAll() {
    for (auto& [format, block] : C().blocks) GlobalFree(block);
    C().blocks.clear();
    if (C().palette != nullptr) DeleteObject(C().palette);
    C().palette = nullptr;
}

// The bytes of a block (a copy; empty for none).
std::vector<BYTE> BlockBytes(HGLOBAL block) {
    std::vector<BYTE> out;
    if (block == nullptr) return out;
    // The whole allocation is copied, as GlobalSize reports it; an unlockable block gives an empty
    // result.
    const std::size_t size = GlobalSize(block);
    const void* p = GlobalLock(block);
    if (p == nullptr) return out;
    out.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
    GlobalUnlock(block);
    return out;
}

// Code page text up to its NUL as UTF-8.
std::string TextToUtf8(const std::vector<BYTE>& block) {
    // A block with no NUL is converted whole.
    const auto end = std::find(block.begin(), block.end(), BYTE{0});
    return AnsiToUtf8(reinterpret_cast<const char*>(block.data()), static_cast<int>(end - block.begin()));
}

// Runs the desktop's clipboard tool with the data on its standard input.
bool RunClipboardTool(const std::vector<std::string>& command, const std::string& data) {
    int pipeEnds[2];
    // The child's standard input becomes the pipe's read end, and the child closes its copy of the
    // write end, so it sees end of input once the parent closes its own.
    if (::pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH and answers 0 on success.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(pipeEnds[1], data.data() + done, data.size() - done);
        // A failed write stops the loop; the bytes left unwritten then make the answer false.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(pipeEnds[1]);
    // The tool keeps serving the clipboard from a child of its own; the
    // process started here ends once it has read everything.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Success needs every byte written and the tool's normal exit with status 0.
    return done == data.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string all = path;
    std::size_t start = 0;
    // `start <= size` also tries the entry after a final ':'. With PATH "/usr/bin:/bin",
    // "/usr/bin/xclip" and then "/bin/xclip" are checked.
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string file = all.substr(start, end - start) + "/" + program;
        if (::access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Offers one kind of data on the desktop's clipboard.
bool OfferToDesktop(const std::string& mimeType, const std::string& data) {
    std::vector<std::string> command;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // With both variables set, wl-copy on Wayland is chosen first.
    if (wayland != nullptr && *wayland != '\0' && OnPath("wl-copy")) {
        command = {"wl-copy", "--type", mimeType};
    } else if (x11 != nullptr && *x11 != '\0' && OnPath("xclip")) {
        command = {"xclip", "-selection", "clipboard", "-t", mimeType, "-i"};
    }
    if (command.empty()) {
        PW_DEBUG(Platform, "clipboard: no desktop clipboard tool (xclip or wl-copy) for this display");
        // Only the first missing tool in the process writes to standard error; later ones go to
        // the debug log alone.
        if (!C().toolMissingReported) {
            C().toolMissingReported = true;
            std::fprintf(stderr, "pw32: the desktop clipboard cannot be reached (install xclip, or wl-clipboard on Wayland)\n");
        }
        return false;
    }
    if (!RunClipboardTool(command, data)) {
        PW_DEBUG(Platform, "clipboard: %s could not take the %s data", command[0].c_str(), mimeType.c_str());
        return false;
    }
    return true;
}

void HandToDesktop() {
    // A picture wins: when a DIB is held the text is not offered at all, so each close hands over
    // at most one kind.
    if (auto it = C().blocks.find(CF_DIB); it != C().blocks.end()) {
        const std::vector<BYTE> dib = BlockBytes(it->second);
        const std::vector<BYTE> png = PackedDibToPng(dib.data(), dib.size());
        if (png.empty()) {
            PW_DEBUG(Platform, "clipboard: the picture cannot be offered (unreadable DIB)");
        } else {
            OfferToDesktop("image/png", std::string(png.begin(), png.end()));
        }
        return;
    }
    if (auto it = C().blocks.find(CF_TEXT); it != C().blocks.end()) {
        // "UTF8_STRING" is given as the type to whichever tool was chosen.
        OfferToDesktop("UTF8_STRING", TextToUtf8(BlockBytes(it->second)));
    }
}

// libpng's write callback: each chunk is appended to the vector handed to png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Rows of 0x00RRGGBB pixels as an RGB PNG; empty when writing fails.
std::vector<BYTE> RgbToPng(const std::vector<std::uint32_t>& pixels, int width, int height) {
    std::vector<BYTE> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return out;
    }
    std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
    // libpng jumps back here on any error; the partial output is dropped, so a failure answers
    // empty.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Red comes from bits 16 to 23, green from 8 to 15, blue from 0 to 7.
            row[3 * x] = static_cast<BYTE>(from[x] >> 16);
            row[3 * x + 1] = static_cast<BYTE>(from[x] >> 8);
            row[3 * x + 2] = static_cast<BYTE>(from[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<BYTE> PackedDibToPng(const void* dib, std::size_t size) {
    std::vector<BYTE> png;
    BITMAPINFOHEADER h;
    if (dib == nullptr || size < sizeof(h)) return png;
    std::memcpy(&h, dib, sizeof(h));
    // Only a positive width up to 32767 and a nonzero height within ±32767 are accepted, with a
    // header size that fits the block; a negative height is a top-down DIB.
    if (h.biSize < sizeof(h) || h.biSize > size || h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 ||
        h.biHeight < -32767 || h.biHeight > 32767) {
        return png;
    }
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return png;
    // A zero biClrUsed means the full table: 8 bits give 256 colours. A larger count is cut to
    // that, so 300 at 8 bits also gives 256; 24-bit has no table.
    const std::size_t colours =
        bitCount <= 8 ? std::min<std::size_t>(h.biClrUsed != 0 ? h.biClrUsed : 1u << bitCount, 1u << bitCount) : 0;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows are padded to 4 bytes: width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(h.biWidth) * bitCount + 31) / 32) * 4;
    const std::size_t bitsAt = h.biSize + colours * 4;
    // Dividing the bytes left by the stride, rather than multiplying stride by height, keeps a
    // huge height from overflowing the check.
    if (bitsAt > size || (size - bitsAt) / stride < static_cast<std::size_t>(height)) return png;
    // The header block copied so that its colour table sits where DibToRgb reads it.
    std::vector<BYTE> header(static_cast<const BYTE*>(dib), static_cast<const BYTE*>(dib) + bitsAt);
    // The copy carries the resolved colour count, so a zero or too-large biClrUsed is never passed
    // on.
    BITMAPINFOHEADER fixed = h;
    fixed.biClrUsed = static_cast<DWORD>(colours);
    std::memcpy(header.data(), &fixed, sizeof(fixed));
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(h.biWidth) * height);
    if (detail::DibToRgb(reinterpret_cast<const BITMAPINFO*>(header.data()), static_cast<const BYTE*>(dib) + bitsAt, 0,
                         0, h.biWidth, height, rgb.data(), h.biWidth)) {
        png = RgbToPng(rgb, h.biWidth, height);
    }
    return png;
}

BOOL OpenClipboard(HWND) {
    // The window is ignored; a second open before a close fails.
    if (C().open) return FALSE;
    C().open = true;
    C().changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!C().open) return FALSE;
    C().open = false;
    // Only a clipboard changed while open reaches the desktop, and only with a window or when
    // tests have asked for it.
    if (C().changed && (!IsHeadless() || C().desktopHeadless)) HandToDesktop();
    C().changed = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!C().open) return FALSE;
    FreeAll();
    C().changed = true;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    // The clipboard takes ownership of the block; setting the handle it already holds does not
    // free it.
    if (!C().open || (format != CF_TEXT && format != CF_DIB) || data == nullptr) return nullptr;
    HGLOBAL& slot = C().blocks[format];
    if (slot != nullptr && slot != data) GlobalFree(slot);
    slot = data;
    C().changed = true;
    return data;
}

HPALETTE SetClipboardData(UINT format, HPALETTE palette) {
    // The palette is owned from here on and replaces, and deletes, any other held.
    if (!C().open || format != CF_PALETTE || palette == nullptr) return nullptr;
    if (C().palette != nullptr && C().palette != palette) DeleteObject(C().palette);
    C().palette = palette;
    C().changed = true;
    return palette;
}

HGLOBAL GetClipboardData(UINT format) {
    // The handle stays owned by the clipboard and is only given while it is open.
    if (!C().open) return nullptr;
    auto it = C().blocks.find(format);
    return it == C().blocks.end() ? nullptr : it->second;
}

HPALETTE GetClipboardPalette() { return C().open ? C().palette : nullptr; }

std::string GetClipboardTextForTest() {
    // Reads without the clipboard being open; strnlen keeps the text inside the block when no NUL
    // ends it.
    auto it = C().blocks.find(CF_TEXT);
    if (it == C().blocks.end()) return {};
    const std::vector<BYTE> bytes = BlockBytes(it->second);
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    return std::string(text, strnlen(text, bytes.size()));
}

std::vector<BYTE> GetClipboardDibForTest() {
    auto it = C().blocks.find(CF_DIB);
    return it == C().blocks.end() ? std::vector<BYTE>{} : BlockBytes(it->second);
}

// Lets a headless test run CloseClipboard's hand-over to the desktop tools.
void SetDesktopClipboardForTest(bool on) { C().desktopHeadless = on; }

}  // namespace plat
