/* Looks at the X server as the player sees it.
     xlook cursor             prints "empty" when the pointer's image has no visible pixel, else "visible"
     xlook region X Y W H     prints a checksum of the screen's pixels there and their mean brightness
   Exit status 0 when the display could be read. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int cursor(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 1;
    int visible = 0;
    for (unsigned long i = 0; i < (unsigned long)image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) visible = 1;
    printf("%s\n", visible ? "visible" : "empty");
    XFree(image);
    return 0;
}

static int region(Display* display, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) return 1;
    unsigned long long sum = 0, brightness = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            sum = sum * 1099511628211ULL + (pixel & 0xFFFFFF);
            brightness += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        }
    printf("%016llx %llu\n", sum, brightness / (3ULL * (unsigned long long)w * (unsigned long long)h));
    XDestroyImage(image);
    return 0;
}

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    int status = 2;
    if (argc == 2 && strcmp(argv[1], "cursor") == 0) status = cursor(display);
    if (argc == 6 && strcmp(argv[1], "region") == 0)
        status = region(display, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    XCloseDisplay(display);
    return status;
}
