// Window manager hints that FLTK has no call for.
#ifndef VCL_BACKEND_FLTK_X11_HINTS_FLTK_H
#define VCL_BACKEND_FLTK_X11_HINTS_FLTK_H

#include <X11/Xlib.h>

namespace vcl::x11 {

// True if an EWMH window manager announces itself on the root window.
bool WindowManagerRunning(Display* Dpy);

// Asks the window manager to keep the mapped Window above others. The
// state property itself is only read when a window is mapped, so a change
// afterwards has to go to the root window as a request.
void RequestStayOnTop(Display* Dpy, Window Win);

// Title bar buttons through Motif hints: close always, minimise and
// maximise as given; the border stays sizeable. FLTK rewrites these hints
// on show() and size_range(), so call this after both.
void SetTitleButtons(Display* Dpy, Window Win, bool Minimize, bool Maximize);

// Moves Window so that its outer frame, not its client area, has its top
// left corner at Left, Top. FLTK asks for static gravity, which places the
// client area there.
void PlaceFrame(Display* Dpy, Window Win, int Left, int Top);

}  // namespace vcl::x11

#endif
