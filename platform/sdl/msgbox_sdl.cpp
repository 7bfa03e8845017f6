// The real message box of the SDL backend.
#include "platform/sdl/msgbox_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/msgbox.h"

#if defined(PW_SDL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace plat {

namespace {

#if defined(PW_SDL_X11)

// The keyboard helper's connection may look at a box that is gone by then:
// its errors concern nobody (it is the only connection of its process).
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
// Its display gone, the helper ends at once: it is a copy of the program,
// whose exit handlers are not its own to run.
int EndOnLostDisplay(Display*) { ::_exit(0); }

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

// The top-level windows of the screen.
std::vector<Window> TopWindows(Display* display) {
    std::vector<Window> windows;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0 && children != nullptr) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

// A window's name as the desktop shows it (UTF-8), empty for none.
std::string NameOf(Display* display, Window w) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, w, netName, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 8) {
        name.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return name;
}

// Without a window manager nothing gives a new window the keyboard: keys
// go on to the window that had it (the program's, which waits for the box)
// or to the one under the pointer, and the box takes no Enter nor Escape.
// While one of these lives, a helper process with a connection of its own
// gives the box the keyboard as soon as it shows and makes Space press its
// default button as Enter does; at the end the keyboard goes back to the
// window that had it. With a window manager the helper does nothing: that
// one focuses the box itself. (A process, not a thread: the box is shown by
// a process forked from this one, which must not find a thread of this one
// halfway through the X library.)
class BoxKeyboard {
public:
    // `before`: the top-level windows before the box was asked for.
    BoxKeyboard(const std::string& caption, Window programWindow, std::vector<Window> before) : before_(std::move(before)) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        const pid_t parent = ::getpid();
        helper_ = ::fork();
        if (helper_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(0);
            // The program's own ways of ending on a signal are not the helper's.
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            ::close(fds[1]);
            Run(fds[0], caption, programWindow, before_);
            ::_exit(0);
        }
        ::close(fds[0]);
        if (helper_ < 0) {
            ::close(fds[1]);
            return;
        }
        stop_ = fds[1];
    }
    // The box has been answered: the helper gives the keyboard back and ends.
    ~BoxKeyboard() {
        if (helper_ <= 0) return;
        ::close(stop_);
        while (::waitpid(helper_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    BoxKeyboard(const BoxKeyboard&) = delete;
    BoxKeyboard& operator=(const BoxKeyboard&) = delete;

private:
    // The box: a window shown at the top that is not the program's, new
    // since the helper started or named as the box is.
    static Window FindBox(Display* display, const std::vector<Window>& before, const std::string& caption,
                          Window programWindow) {
        Window box = None;
        for (const Window w : TopWindows(display)) {
            if (w == programWindow || box != None) continue;
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, w, &a) == 0 || a.map_state != IsViewable || a.override_redirect != False)
                continue;
            const bool named = NameOf(display, w) == caption;
            if (named || std::find(before.begin(), before.end(), w) == before.end()) box = w;
        }
        if (box != None) {
            XSelectInput(display, box, KeyPressMask | KeyReleaseMask);
            XSetInputFocus(display, box, RevertToPointerRoot, CurrentTime);
            XFlush(display);
        }
        return box;
    }

    // Enter, pressed and let go on the box.
    static void PressReturn(Display* display, Window box, const XKeyEvent& like) {
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey = like;
            e.xkey.type = type;
            e.xkey.send_event = True;
            e.xkey.window = box;
            e.xkey.state = 0;
            e.xkey.keycode = XKeysymToKeycode(display, XK_Return);
            XSendEvent(display, box, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XFlush(display);
    }

    static void Run(int stop, const std::string& caption, Window programWindow, std::vector<Window> before) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        XSetErrorHandler(&IgnoreErrors);
        XSetIOErrorHandler(&EndOnLostDisplay);
        if (HasWindowManager(display)) {
            XCloseDisplay(display);
            return;
        }
        if (before.empty()) before = TopWindows(display);
        Window focus = None;
        int revert = RevertToPointerRoot;
        XGetInputFocus(display, &focus, &revert);
        Window box = None;
        bool spaceDown = false;
        for (;;) {
            // (A box closed without an answer is shown again: a new window.)
            XWindowAttributes a{};
            if (box != None && (XGetWindowAttributes(display, box, &a) == 0 || a.map_state != IsViewable)) box = None;
            if (box == None) box = FindBox(display, before, caption, programWindow);
            while (XPending(display) > 0) {
                XEvent e{};
                XNextEvent(display, &e);
                if ((e.type != KeyPress && e.type != KeyRelease) || e.xkey.send_event != False) continue;
                if (XLookupKeysym(&e.xkey, 0) != XK_space) continue;
                if (e.type == KeyPress) {
                    spaceDown = true;
                } else if (spaceDown && box != None) {
                    spaceDown = false;
                    PressReturn(display, box, e.xkey);
                }
            }
            pollfd p[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop, POLLIN, 0}};
            if (::poll(p, 2, 10) > 0 && p[1].revents != 0) break;
        }
        if (focus != None && focus != PointerRoot) XSetInputFocus(display, focus, revert, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }

    std::vector<Window> before_;
    pid_t helper_ = -1;
    int stop_ = -1;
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
#if defined(PW_SDL_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    std::unique_ptr<BoxKeyboard> keyboard;
    if (driver != nullptr && std::string(driver) == "x11") {
        Window programWindow = None;
        std::vector<Window> before;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
            programWindow = info.info.x11.window;
            before = TopWindows(info.info.x11.display);
        }
        keyboard = std::make_unique<BoxKeyboard>(title, programWindow, std::move(before));
    }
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
