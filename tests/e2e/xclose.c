/* Sends WM_DELETE_WINDOW to the window whose name starts with the given text, as a window
   manager's close button would. Exit status 0 when the request was sent. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

/* Depth-first search that tests a window before its children, so the outermost match on a branch
   wins; returns 0 when nothing matches. "Tav" matches "Tavimo", case-sensitively. */
static Window findWindow(Display* display, Window window, const char* prefix) {
    char* name = NULL;
    if (XFetchName(display, window, &name) && name) {
        int match = strncmp(name, prefix, strlen(prefix)) == 0;
        XFree(name);
        if (match) return window;
    }
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        /* The !found test ends the loop at the first match, so the list is still freed below
           before returning. */
        for (unsigned int i = 0; i < count && !found; ++i) found = findWindow(display, children[i], prefix);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: xclose WINDOW-NAME-PREFIX\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    Window window = findWindow(display, DefaultRootWindow(display), argv[1]);
    if (!window) return 1;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    /* Format 32 makes Xlib read the data as longs, hence data.l even where a long has 64 bits. */
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    /* With an empty event mask the server delivers the event to the client that created the
       window. */
    XSendEvent(display, window, False, NoEventMask, &event);
    /* XSendEvent only queues the request; closing the display flushes it to the server before the
       process exits. */
    XCloseDisplay(display);
    return 0;
}
