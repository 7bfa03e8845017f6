// The real message box of the SDL backend.
#include "platform/sdl/msgbox_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/msgbox.h"

#if defined(PW_BOX_KEYS_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <thread>
#endif

namespace plat {

namespace {

#if defined(PW_BOX_KEYS_X11)

// Errors on the keyboard helper's own connection (the box may be gone by
// the time it is looked at) concern nobody; others go where they went.
Display* g_boxKeysDisplay = nullptr;
XErrorHandler g_previousErrorHandler = nullptr;
int IgnoreOwnErrors(Display* display, XErrorEvent* error) {
    if (display == g_boxKeysDisplay) return 0;
    return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}

bool HasWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data) == Success &&
                     count == 1;
    if (data != nullptr) XFree(data);
    return has;
}

// Without a window manager nothing gives a new window the keyboard: keys
// go on to the window that had it (the program's, which waits for the box)
// or to the one under the pointer, and the box takes no Enter nor Escape.
// While one of these lives, a helper on a connection of its own gives the
// box the keyboard as soon as it shows, and makes Space press its default
// button as Enter does; at the end the keyboard goes back to the window
// that had it. With a window manager it does nothing: that one focuses the
// box itself.
class BoxKeyboard {
public:
    BoxKeyboard() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        if (HasWindowManager(display)) {
            XCloseDisplay(display);
            return;
        }
        display_ = display;
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0 && children != nullptr) {
            before_.assign(children, children + count);
            XFree(children);
        }
        XGetInputFocus(display_, &focusBefore_, &revertBefore_);
        g_boxKeysDisplay = display_;
        g_previousErrorHandler = XSetErrorHandler(&IgnoreOwnErrors);
        helper_ = std::thread([this] { Run(); });
    }
    ~BoxKeyboard() {
        if (display_ == nullptr) return;
        stop_ = true;
        helper_.join();
        if (focusBefore_ != None && focusBefore_ != PointerRoot)
            XSetInputFocus(display_, focusBefore_, revertBefore_, CurrentTime);
        XSync(display_, False);
        XSetErrorHandler(g_previousErrorHandler);
        g_boxKeysDisplay = nullptr;
        XCloseDisplay(display_);
    }
    BoxKeyboard(const BoxKeyboard&) = delete;
    BoxKeyboard& operator=(const BoxKeyboard&) = delete;

private:
    // The box: a window shown at the top since the helper started.
    Window FindBox() {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return None;
        Window box = None;
        for (unsigned int i = 0; i < count && box == None; ++i) {
            if (std::find(before_.begin(), before_.end(), children[i]) != before_.end()) continue;
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) == 0) continue;
            if (a.map_state == IsViewable && a.override_redirect == False) box = children[i];
        }
        if (children != nullptr) XFree(children);
        if (box != None) {
            XSelectInput(display_, box, KeyPressMask | KeyReleaseMask);
            XSetInputFocus(display_, box, RevertToPointerRoot, CurrentTime);
            XFlush(display_);
            PW_DEBUG(Platform, "message box: given the keyboard (no window manager)");
        }
        return box;
    }

    // Enter, pressed and let go on the box.
    void PressReturn(Window box, const XKeyEvent& like) {
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey = like;
            e.xkey.type = type;
            e.xkey.send_event = True;
            e.xkey.window = box;
            e.xkey.state = 0;
            e.xkey.keycode = XKeysymToKeycode(display_, XK_Return);
            XSendEvent(display_, box, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XFlush(display_);
    }

    void Run() {
        Window box = None;
        bool spaceDown = false;
        while (!stop_) {
            // (A box closed without an answer is shown again: a new window.)
            XWindowAttributes a{};
            if (box != None && (XGetWindowAttributes(display_, box, &a) == 0 || a.map_state != IsViewable)) box = None;
            if (box == None) box = FindBox();
            while (XPending(display_) > 0) {
                XEvent e{};
                XNextEvent(display_, &e);
                if ((e.type != KeyPress && e.type != KeyRelease) || e.xkey.send_event != False) continue;
                if (XLookupKeysym(&e.xkey, 0) != XK_space) continue;
                if (e.type == KeyPress) {
                    spaceDown = true;
                } else if (spaceDown) {
                    spaceDown = false;
                    PressReturn(box, e.xkey);
                }
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, 10);
        }
    }

    Display* display_ = nullptr;
    std::vector<Window> before_;
    Window focusBefore_ = None;
    int revertBefore_ = RevertToPointerRoot;
    std::atomic<bool> stop_{false};
    std::thread helper_;
};

#endif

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
#if defined(PW_BOX_KEYS_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    std::unique_ptr<BoxKeyboard> keyboard;
    if (driver != nullptr && std::string(driver) == "x11") keyboard = std::make_unique<BoxKeyboard>();
#endif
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
