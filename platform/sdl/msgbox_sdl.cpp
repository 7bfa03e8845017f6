// The real message box of the SDL backend.
#include "platform/sdl/msgbox_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/msgbox.h"

namespace plat {

namespace {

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
    const std::string message = AnsiToUtf8(WrapBoxText(text ? text : "", Columns(window)));
    const std::string title = AnsiToUtf8(std::string(caption ? caption : "Error"));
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
