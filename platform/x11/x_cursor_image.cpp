// x_cursor_image: prints the cursor the X server shows now (on $DISPLAY),
// for tests that look at a program's window as a user does: a line "WIDTH
// HEIGHT HOTX HOTY", then a line a row, a character a pixel: '.' clear, '#'
// black, 'o' white, '?' any other colour. Exit 1 when the display cannot
// be opened, 2 when the server tells no cursor.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_cursor_image: cannot open the display\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "x_cursor_image: the server tells no cursor\n");
        XCloseDisplay(display);
        return 2;
    }
    std::printf("%d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            // ARGB in the low 32 bits, whatever the width of a long.
            const unsigned long argb = image->pixels[y * image->width + x] & 0xFFFFFFFFUL;
            const unsigned long alpha = argb >> 24;
            const unsigned long rgb = argb & 0xFFFFFFUL;
            std::putchar(alpha == 0 ? '.' : alpha != 0xFF ? '?' : rgb == 0 ? '#' : rgb == 0xFFFFFFUL ? 'o' : '?');
        }
        std::putchar('\n');
    }
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
