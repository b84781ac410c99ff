/* Prints the window that owns the system tray selection of the default screen of $DISPLAY.
 * Exit status: 0 with the window printed, 1 when no tray host owns it, 2 when the display is unreachable.
 * No standard tool reports selection owners, and the end-to-end run must know when the tray is ready. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "tray_owner: cannot open the display\n");
        return 2;
    }
    char name[64];
    snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(display));
    Window owner = XGetSelectionOwner(display, XInternAtom(display, name, False));
    XCloseDisplay(display);
    if (owner == None) {
        return 1;
    }
    printf("0x%lx\n", (unsigned long)owner);
    return 0;
}
