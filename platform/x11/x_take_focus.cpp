// x_take_focus: another program's window taking the keyboard, for tests of
// a program's window on an X display with no window manager. Maps a small
// window of its own at the screen's top-left corner (on $DISPLAY), gives it
// the input focus, prints "focused" and keeps the window until it is ended.
// Exit 1 when the display cannot be opened.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_take_focus: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    attributes.event_mask = StructureNotifyMask | FocusChangeMask;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 20, 20, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    XStoreName(display, window, "x_take_focus");
    XMapWindow(display, window);
    // The focus can go to a window only once it is viewable.
    for (XEvent event{}; event.type != MapNotify;) XNextEvent(display, &event);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    for (XEvent event{}; event.type != FocusIn;) XNextEvent(display, &event);
    std::printf("focused\n");
    std::fflush(stdout);
    // The window stays until the process is ended.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
