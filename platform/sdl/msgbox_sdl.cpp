// The real message box of the SDL backend.
#include "platform/sdl/msgbox_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace plat {

namespace {

// The program's texts are Windows ANSI; SDL wants UTF-8. Characters 0x80-0x9F
// of the code page that differ from Latin-1 are mapped through this table.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string ToUtf8(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned c = *p;
        if (c >= 0x80 && c < 0xA0) c = kCp1252High[c - 0x80];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The widest line, in characters, of a box that fits on the screen and
// inside the program's window, when it has one.
std::size_t Columns(SDL_Window* window) {
    int screen = 1024;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0) screen = usable.w;
    int width = 0;
    int height = 0;
    if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
    return BoxColumns(screen, width);
}

}  // namespace

int ShowSdlMessageBox(LPCSTR text, LPCSTR caption, UINT style, SDL_Window* window) {
    const std::vector<int> ids = MessageBoxButtons(style);
    const std::size_t defaultIndex = std::min<std::size_t>((style & MB_DEFMASK) >> 8, ids.size() - 1);
    bool hasCancel = false;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = ids[i];
        b.text = MessageBoxButtonName(ids[i]);
        if (i == defaultIndex) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (ids[i] == IDCANCEL || ids.size() == 1) {
            b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            hasCancel = true;
        }
        buttons.push_back(b);
    }
    const std::string message = ToUtf8(WrapBoxText(text ? text : "", Columns(window)).c_str());
    const std::string title = ToUtf8(caption ? caption : "Error");
    SDL_MessageBoxData data{};
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND: data.flags = SDL_MESSAGEBOX_ERROR; break;
        case MB_ICONEXCLAMATION: data.flags = SDL_MESSAGEBOX_WARNING; break;
        default: data.flags = SDL_MESSAGEBOX_INFORMATION; break;
    }
    data.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    // A box without Cancel cannot be closed without an answer: show it again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int chosen = -1;
        if (SDL_ShowMessageBox(&data, &chosen) != 0) return 0;
        if (chosen > 0) return chosen;
        if (hasCancel) return ids.size() == 1 ? IDOK : IDCANCEL;
    }
    return 0;
}

}  // namespace plat
