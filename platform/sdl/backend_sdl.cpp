// The SDL2 backend: a real window showing the screen at an integer scale
// through the system palette, real time, mouse and keyboard turned into input.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/screen.h"
#include "platform/sdl/msgbox_sdl.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/signal_shots.h"
#include "platform/window_record.h"
#include "platform/windows.h"
#include "platform/wm.h"

#if defined(PW_SDL_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace plat {

namespace {

UINT VirtualKeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<UINT>(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<UINT>(k - SDLK_KP_1);
    switch (k) {
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

// Event filter: drops the window's focus changes.
int SDLCALL KeepUnlessFocusChange(void* /*unused*/, SDL_Event* e) {
    const bool focus = e->type == SDL_WINDOWEVENT &&
                       (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST || e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
    return focus ? 0 : 1;
}

int ButtonFromSdl(Uint8 b) { return b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : 0; }

// Whether text typed with these modifiers held is a command rather than
// text: Alt with a key is a system key, Ctrl with a key gives only a
// control character (Ctrl+1 gives none). AltGr (which holds Ctrl with it
// on some keyboards) types characters of its own: SDL names it the right
// Alt, or Mode, so only the left Alt counts as Alt here.
bool CommandModifiers(bool alt, bool control, bool altGr) { return (alt && !altGr) || (control && !altGr); }

bool CommandModifiers(Uint16 mod) {
    return CommandModifiers((mod & KMOD_LALT) != 0, (mod & KMOD_CTRL) != 0, (mod & (KMOD_RALT | KMOD_MODE)) != 0);
}

// How long a display may take to let a program start on it before it is
// taken for one that never will: a stopped X server, or a forwarded display
// whose other end is gone, takes the connection and never answers.
constexpr int kDisplayPatienceMs = 5000;

// Why nothing answers on the X display named, when its socket cannot even
// be reached (no server there at all); empty when it can, or when the name
// is not one of the usual forms (":N", "unix:N", "HOST:N").
std::string XSocketMissing(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos || display.find('/') != std::string::npos) return "";
    const std::string host = display.substr(0, colon);
    char* end = nullptr;
    const long number = std::strtol(display.c_str() + colon + 1, &end, 10);
    if (end == display.c_str() + colon + 1 || (*end != 0 && *end != '.') || number < 0 || number > 59535) return "";
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // The server listens on the abstract name and on the file; either will do.
        for (const bool abstract : {true, false}) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
            const socklen_t length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return "";
            const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
            ::close(fd);
            if (reached) return "";
        }
        return "no X server answers there (nothing listens at " + path + ")";
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + number);
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return "";
    int failure = 0;
    bool reached = false;
    for (const addrinfo* a = found; a != nullptr && !reached; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        reached = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!reached) failure = errno;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (reached || failure == 0) return "";
    return "no X server answers there (port " + port + " of " + host + ": " + std::strerror(failure) + ")";
}

// Starts SDL's video on the driver (as the hints stand) in a child process,
// given up after kDisplayPatienceMs: answers whether it started; `error`
// gets why not. The child only connects and ends; the program's own SDL is
// untouched, so a display that never answers leaves it free to run headless.
bool DriverAnswers(const std::string& driver, const std::string& display, std::string* error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return true;  // no child to be had: SDL tries it itself
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return true;
    }
    if (child == 0) {
        // The child goes with the program, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        ::close(fds[0]);
        const std::string answer = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? "+" : std::string("-") + SDL_GetError();
        const ssize_t written = ::write(fds[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string answer;
    const DWORD start = detail::RealNow();
    bool ended = false;
    while (!ended) {
        const std::int32_t left = kDisplayPatienceMs - static_cast<std::int32_t>(detail::RealNow() - start);
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ended = true;
        else answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        *error = "the display took the connection but gave no answer in " + std::to_string(kDisplayPatienceMs / 1000) +
                 " seconds (a stopped server, or a forwarded display whose other end is gone)";
        PW_DEBUG(Platform, "%s display probe: no answer in %d ms", driver.c_str(), kDisplayPatienceMs);
        return false;
    }
    if (!answer.empty() && answer[0] == '+') return true;
    *error = answer.empty() ? "the display probe ended without a word" : answer.substr(1);
    if (driver == "x11") {
        const std::string missing = XSocketMissing(display);
        if (!missing.empty()) *error = missing;
    }
    return false;
}

// The real window, for the window manager's minimise box.
SDL_Window* g_window = nullptr;

class SdlBackend final : public detail::Backend {
public:
    ~SdlBackend() override {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
        if (window_ != nullptr) {
            SetProgramMinimizer(nullptr);
            g_window = nullptr;
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UseSdlWaveOutput(false);
        detail::SetTypedTextApart(false);
    }

    bool Open(const BackendOptions& options, std::string* error) {
        if (!InitRealVideo(error)) return false;
        // On X the window system's own events come too, for the time each
        // input was made (SDL stamps an event when it collects it).
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && std::string_view(driver) == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        int scale = options.scale;
        if (scale <= 0) {
            scale = 1;
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
                // Leave room for the window's own frame.
                while (kScreenWidth * (scale + 1) <= usable.w - 32 && kScreenHeight * (scale + 1) <= usable.h - 64) ++scale;
            }
        }
        scale_ = std::clamp(scale, 1, 8);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale_,
                                   kScreenHeight * scale_, options.probe ? SDL_WINDOW_HIDDEN : 0);
        if (window_ == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        g_window = window_;
        SetProgramMinimizer([] {
            if (g_window != nullptr) SDL_MinimizeWindow(g_window);
        });
        SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
        if (texture_ == nullptr) {
            *error = SDL_GetError();
            return false;
        }
        rgb_.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
        // What is typed comes as text, in the desktop's keyboard layout
        // (accented letters and all); keys give only their control characters.
        SDL_StartTextInput();
        detail::SetTypedTextApart(true);
        Present(true);
        LearnServerClock(options.title);
        return true;
    }

    BackendKind Kind() const override { return BackendKind::Sdl; }
    DWORD Now() override { return detail::RealNow(); }
    void Sleep(DWORD ms) override {
        Present(false);
        detail::RealSleep(ms);
    }

    void Pump() override {
        const DWORD now = detail::RealNow();
        // Looking at the window's events costs a round trip; a few ms apart is enough.
        if (static_cast<std::int32_t>(now - lastPump_) >= 4 || static_cast<std::int32_t>(now - lastPump_) < 0) {
            lastPump_ = now;
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) Handle(e);
        }
        Present(false);
        FollowCursor();
    }

    int ShowMessageBox(LPCSTR text, LPCSTR caption, UINT style) override {
        int answer = 0;
        // The window shows the screen as it is now under the box, which
        // keeps the program from drawing until it is answered.
        Present(true);
        {
            // The window system shows the box from a process of its own.
            detail::BoxOfItsOwn box;
            answer = ShowSdlMessageBox(text, caption, style, window_);
        }
        // The box is a window of its own that takes the focus while it is
        // up; the program's own box does not deactivate the program (that
        // would stop its media and swallow the next click), so the focus
        // changes it caused are dropped.
        SDL_PumpEvents();
        SDL_FilterEvents(&KeepUnlessFocusChange, nullptr);
        // With no window manager nothing redraws what a closed box covered
        // until the next frame: the window's picture goes back at once, so
        // that a box shown next does not open over the last one's text.
        exposed_ = true;
        Present(true);
        // What was clicked and typed on the window while the box was up
        // joins the queue now, for the box to take (MessageBoxA drops it).
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) Handle(e);
        return answer;
    }

    // With nothing left to take from the queue, the screen holds a finished
    // frame: the moment for a shot asked for by a signal.
    void EmptyPeek() override { SaveSignalledShots(); }

    bool Wait(DWORD timeoutMs) override {
        Present(true);
        SaveSignalledShots();
        const int t = timeoutMs == detail::kInfinite ? 250 : static_cast<int>(std::min<DWORD>(timeoutMs, 250));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, t) != 0) {
            Handle(e);
            while (SDL_PollEvent(&e) != 0) Handle(e);
        }
        return true;
    }

private:
    // Starts SDL's video on a driver that shows a window on a display: x11 or
    // wayland, whichever of their displays is named, unless SDL_VIDEODRIVER
    // asks for one. SDL alone would fall back to its offscreen driver where
    // no display answers, and the program would run with no window and no word.
    // Each driver is first tried in a child process (DriverAnswers), so that
    // a display that never answers costs a few seconds, not the program.
    static bool InitRealVideo(std::string* error) {
        // INT and TERM are the program's own (signal_quit.h), not SDL's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (const char* asked = std::getenv("SDL_VIDEODRIVER"); asked != nullptr && *asked != 0) {
            const char* named = std::getenv(std::string_view(asked) == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
            std::string why;
            if (DriverAnswers(asked, named != nullptr ? named : "", &why) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
                return true;
            *error = std::string("SDL_VIDEODRIVER=") + asked + ": " + (why.empty() ? SDL_GetError() : why);
            return false;
        }
        std::string whyNot;
        for (const char* driver : {"wayland", "x11"}) {
            const char* display = std::getenv(std::string_view(driver) == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY");
            if (display == nullptr || *display == 0) continue;
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
            std::string why;
            if (DriverAnswers(driver, display, &why)) {
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
                why = SDL_GetError();
            }
            if (!whyNot.empty()) whyNot += "; ";
            whyNot += std::string(driver) + " on \"" + display + "\": " + why;
            PW_DEBUG(Platform, "no %s display: %s", driver, why.c_str());
        }
        *error = whyNot.empty() ? "no display is named (DISPLAY, WAYLAND_DISPLAY)" : whyNot;
        return false;
    }

    // Shows the program's current cursor (scaled with the screen).
    void FollowCursor() {
        const unsigned generation = CursorGeneration();
        if (generation == cursorGeneration_) return;
        cursorGeneration_ = generation;
        CursorImage image;
        if (!GetCursorImage(GetCursor(), &image) || image.width <= 0 || image.height <= 0) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width * scale_, image.height * scale_, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr) return;
        SDL_LockSurface(surface);
        for (int y = 0; y < image.height * scale_; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < image.width * scale_; ++x) {
                const int at = (y / scale_) * image.width + x / scale_;
                const BYTE v = image.pixels[static_cast<std::size_t>(at)];
                row[x] = v == 1 ? 0xFF000000u : v == 2 ? 0xFFFFFFFFu : 0u;
            }
        }
        SDL_UnlockSurface(surface);
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotX * scale_, image.hotY * scale_);
        SDL_FreeSurface(surface);
        if (cursor == nullptr) return;
        SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
        if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
        cursor_ = cursor;
    }

    void Present(bool force) {
        const Screen& s = GetScreen();
        const DWORD now = detail::RealNow();
        if (s.generation == shownGeneration_ && !exposed_) return;
        if (!force && !exposed_ && static_cast<std::int32_t>(now - lastPresent_) < 10 &&
            static_cast<std::int32_t>(now - lastPresent_) >= 0) {
            return;
        }
        lastPresent_ = now;
        shownGeneration_ = s.generation;
        exposed_ = false;
        Uint32 lut[256];
        for (int i = 0; i < 256; ++i) {
            const auto& p = s.palette[static_cast<std::size_t>(i)];
            lut[i] = 0xFF000000u | (static_cast<Uint32>(p.peRed) << 16) | (static_cast<Uint32>(p.peGreen) << 8) | p.peBlue;
        }
        for (std::size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = lut[s.pixels[i]];
        SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // On X: the caption set again comes back at once as a change of the
    // window's property, stamped by the server; taken as soon as it comes,
    // it tells the server's clock before any input has come (a click made
    // while the program is busy is collected late, and tells nothing).
    // Given up after 100 ms (a slow remote server).
    void LearnServerClock(const std::string& title) {
        if (SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE) return;
        SDL_SetWindowTitle(window_, title.c_str());
        const DWORD start = detail::RealNow();
        promptProperty_ = false;
        while (!promptProperty_ && detail::RealNow() - start < 100) {
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) Handle(e);
            if (!promptProperty_) SDL_Delay(1);
        }
    }

    // When the input of an SDL event was made, on the clock: the X event's
    // own stamp that came just before it, else SDL's stamp (the moment SDL
    // collected it, or, where the window system gives one, made it).
    DWORD InputTime(const SDL_Event& e) const {
        if (madeValid_) return made_;
        return detail::RealNow() - (SDL_GetTicks() - e.common.timestamp);
    }

    void NoteWindowSystemEvent(const SDL_SysWMmsg* msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return;
        const XEvent& x = msg->msg.x11.event;
        Time stamp = 0;
        switch (x.type) {
            case ButtonPress:
            case ButtonRelease: stamp = x.xbutton.time; break;
            case MotionNotify: stamp = x.xmotion.time; break;
            case KeyPress:
                NoteKeysHeld(x.xkey);
                stamp = x.xkey.time;
                break;
            case KeyRelease: stamp = x.xkey.time; break;
            case EnterNotify:
            case LeaveNotify:
            case PropertyNotify: {
                // No input of the program's, but stamped as they come (the
                // window's properties as they change, the pointer crossing
                // it): they tell the server's clock.
                const DWORD at = static_cast<DWORD>(x.type == PropertyNotify ? x.xproperty.time : x.xcrossing.time);
                const DWORD now = detail::RealNow();
                stamps_.ToClock(at, now);
                if (x.type == PropertyNotify && now - at <= 20) promptProperty_ = true;
                madeValid_ = false;
                return;
            }
            default: madeValid_ = false; return;
        }
        made_ = stamps_.ToClock(static_cast<DWORD>(stamp), detail::RealNow());
        madeValid_ = true;
#else
        (void)msg;
#endif
    }

#if defined(SDL_VIDEO_DRIVER_X11)
    // The modifiers held as a key goes down, from the X server's own state
    // of the press: its keyboard map tells Alt (a right Alt too, where the
    // layout has one) from AltGr (the level-3 shift, or Mode_switch), which
    // SDL both names the right Alt.
    void NoteKeysHeld(const XKeyEvent& key) {
#if defined(PW_SDL_X11)
        if (key.display == nullptr) return;
        if (!keyMasksKnown_) {
            altMask_ = XkbKeysymToModifiers(key.display, XK_Alt_L) | XkbKeysymToModifiers(key.display, XK_Alt_R);
            altGrMask_ = XkbKeysymToModifiers(key.display, XK_ISO_Level3_Shift) |
                         XkbKeysymToModifiers(key.display, XK_Mode_switch);
            altMask_ &= ~altGrMask_;
            keyMasksKnown_ = true;
        }
        const bool altGr = (key.state & altGrMask_) != 0;
        textIsCommand_ = CommandModifiers((key.state & altMask_) != 0, (key.state & ControlMask) != 0, altGr);
        keysHeldKnown_ = true;
#else
        (void)key;
#endif
    }
#endif

    void Handle(const SDL_Event& e) {
        detail::InputEvent in;
        switch (e.type) {
            case SDL_SYSWMEVENT:
                NoteWindowSystemEvent(e.syswm.msg);
                break;
            case SDL_QUIT: {
                // Closing the window (or an interrupt) closes the program's
                // main window, shown (what it asks before it closes must be
                // seen).
                ComeBackUnlessIconified();
                if (HWND main = detail::MainWindow()) {
                    PostMessageA(main, WM_CLOSE, 0, 0);
                } else {
                    PostQuitMessage(0);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESIZED) exposed_ = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FitScreen(e.window.data1, e.window.data2);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    PW_DEBUG(Platform, "the window %s the keyboard",
                             e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? "has" : "lost");
                    SetApplicationActive(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                }
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) ComeBackUnlessIconified();
                break;
            case SDL_MOUSEMOTION:
                in.kind = detail::InputEvent::MouseMove;
                in.x = e.motion.x;
                in.y = e.motion.y;
                in.time = InputTime(e);
                detail::QueueInput(in);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    ComeBackUnlessIconified();
                    TakeTheKeyboardBack();
                }
                // SDL numbers the presses of a quick run 1, 2, 3, 4...; a double
                // click ends a pair, so the next press starts a new one: every
                // second press of the run is a double click (the fourth too).
                in.kind = e.type == SDL_MOUSEBUTTONUP    ? detail::InputEvent::ButtonUp
                          : e.button.clicks % 2 == 0     ? detail::InputEvent::DoubleClick
                                                         : detail::InputEvent::ButtonDown;
                in.x = e.button.x;
                in.y = e.button.y;
                in.button = ButtonFromSdl(e.button.button);
                in.time = InputTime(e);
                detail::QueueInput(in);
                break;
            case SDL_TEXTINPUT: {
                // Text typed with Alt or Ctrl held is none: the key goes on
                // as a system key, or as Ctrl with it (whose control
                // character, if any, the key itself gives).
                if (keysHeldKnown_ ? textIsCommand_ : CommandModifiers(keyMods_)) {
                    PW_DEBUG(Platform, "text typed with Alt or Ctrl held is dropped");
                    break;
                }
                // One character message per byte of the text in the code
                // page; what the code page lacks cannot be typed.
                const std::string typed = Utf8ToAnsi(e.text.text);
                in.kind = detail::InputEvent::Char;
                in.time = InputTime(e);
                for (const char c : typed) {
                    in.ch = static_cast<unsigned char>(c);
                    detail::QueueInput(in);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.type == SDL_KEYDOWN) ComeBackUnlessIconified();
                keyMods_ = e.key.keysym.mod;
                const DWORD made = InputTime(e);
                const UINT vk = VirtualKeyFromSdl(e.key.keysym.sym);
                if (vk == 0) break;
                in.kind = e.type == SDL_KEYDOWN ? detail::InputEvent::KeyDown : detail::InputEvent::KeyUp;
                in.vk = vk;
                in.time = made;
                detail::QueueInput(in);
                break;
            }
            default:
                break;
        }
        // An X event's stamp is for the SDL event made of it, next.
        if (e.type != SDL_SYSWMEVENT) madeValid_ = false;
    }

    // The screen shows at a whole multiple of its size where the window
    // holds it; a window made smaller than the screen (by another program:
    // nothing here makes it so) shows it whole, scaled down, so that what
    // lies at its edges (a caption and its close box) stays in reach.
    void FitScreen(int width, int height) {
        const bool holds = width >= kScreenWidth && height >= kScreenHeight;
        SDL_RenderSetIntegerScale(renderer_, holds ? SDL_TRUE : SDL_FALSE);
        exposed_ = true;
        PW_DEBUG(Platform, "window %dx%d: the screen shown %s", width, height, holds ? "at a whole scale" : "scaled down");
    }

    // Fault mended: with no window manager, a press on the window while
    // another window had the keyboard left the keyboard there (the keys
    // typed went to the other window) and the program inactive. A window
    // manager gives the keyboard to the window clicked; without one the
    // press takes it back itself.
    void TakeTheKeyboardBack() {
        if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0) return;
        if (SDL_SetWindowInputFocus(window_) != 0) {
            PW_DEBUG(Platform, "a press could not take the keyboard back: %s", SDL_GetError());
        }
    }

    // The program's minimised windows are hidden until the real window comes
    // back. Without a window manager it never went (nothing iconifies it):
    // they come back at the next input, which would otherwise reach no
    // window at all.
    void ComeBackUnlessIconified() {
        if (window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0) RestoreMinimizedWindows();
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<Uint32> rgb_;
    int scale_ = 1;
    std::uint64_t shownGeneration_ = ~std::uint64_t{0};
    bool exposed_ = true;
    DWORD lastPump_ = 0;
    DWORD lastPresent_ = 0;
    SDL_Cursor* cursor_ = nullptr;
    unsigned cursorGeneration_ = 0;
    detail::StampClock stamps_;
    DWORD made_ = 0;          // when the input of the X event just seen was made
    bool madeValid_ = false;  // for the SDL event that follows it
    bool promptProperty_ = false;  // a property change was collected as it came
    Uint16 keyMods_ = 0;           // SDL's modifiers at the last key event
    bool keysHeldKnown_ = false;   // the X server told the keys held at the last press:
    bool textIsCommand_ = false;   // Alt or Ctrl (without AltGr) were among them
#if defined(PW_SDL_X11) && defined(SDL_VIDEO_DRIVER_X11)
    bool keyMasksKnown_ = false;
    unsigned altMask_ = 0;         // the X modifiers of Alt and of AltGr
    unsigned altGrMask_ = 0;
#endif
};

std::unique_ptr<detail::Backend> MakeSdlBackend(const BackendOptions& options, std::string* error) {
    auto b = std::make_unique<SdlBackend>();
    std::string why;
    if (!b->Open(options, &why)) {
        if (error != nullptr) *error = why.empty() ? "SDL could not open a window" : why;
        b.reset();
        // Nothing of SDL is in use: let go of what its tries set up (its bus connection).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return nullptr;
    }
    UseSdlWaveOutput(true);
    return b;
}

}  // namespace

void RegisterSdlBackend() { detail::SetWindowedBackendFactory(&MakeSdlBackend); }

void PushSdlInput(SdlTestInput what, int x, int y, int clicks) {
    if (g_window == nullptr) return;
    SDL_Event e{};
    switch (what) {
        case SdlTestInput::Click:
            for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                e = SDL_Event{};
                e.type = type;
                e.button.windowID = SDL_GetWindowID(g_window);
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = static_cast<Uint8>(clicks);
                e.button.x = x;
                e.button.y = y;
                SDL_PushEvent(&e);
            }
            return;
        case SdlTestInput::Key:
            for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                e = SDL_Event{};
                e.type = type;
                e.key.windowID = SDL_GetWindowID(g_window);
                e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.sym = SDLK_a;
                SDL_PushEvent(&e);
            }
            return;
        case SdlTestInput::Close:
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            return;
    }
}

void PushSdlFocusChange(bool gained) {
    if (g_window == nullptr) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(g_window);
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

}  // namespace plat
