/*
 * Speaks to the window manager straight through Xlib: one function looks for a manager on the root
 * window, one sends it a client message, and two rewrite properties of a given window. They share
 * no state. Those that ask for a change end with XFlush, so that the request leaves at once
 * instead of waiting in Xlib's output buffer.
 */
#include "backend/fltk/x11_hints_fltk.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace vcl::x11 {

namespace {

// From the Motif window manager's hint layout.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFuncResize = 1L << 1;
constexpr long kFuncMove = 1L << 2;
constexpr long kFuncMinimize = 1L << 3;
constexpr long kFuncMaximize = 1L << 4;
constexpr long kFuncClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorResizeHandle = 1L << 2;
constexpr long kDecorTitle = 1L << 3;
constexpr long kDecorMenu = 1L << 4;
constexpr long kDecorMinimize = 1L << 5;
constexpr long kDecorMaximize = 1L << 6;

constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;

Atom Intern(Display* Dpy, const char* Name) { return XInternAtom(Dpy, Name, False); }

}  // namespace

bool WindowManagerRunning(Display* Dpy) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  int status =
      XGetWindowProperty(Dpy, DefaultRootWindow(Dpy), Intern(Dpy, "_NET_SUPPORTING_WM_CHECK"), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &remaining, &data);
  // A missing property also returns Success, with type None and no items, so the type and the
  // count have to be checked too.
  bool running = status == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return running;
}

void RequestStayOnTop(Display* Dpy, Window Win) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Win;
  event.xclient.message_type = Intern(Dpy, "_NET_WM_STATE");
  event.xclient.format = 32;
  event.xclient.data.l[0] = kNetWmStateAdd;
  event.xclient.data.l[1] = static_cast<long>(Intern(Dpy, "_NET_WM_STATE_ABOVE"));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = kSourceApplication;
  // With these two masks the event reaches the client that holds substructure redirection on the
  // root, which is the window manager.
  XSendEvent(Dpy, DefaultRootWindow(Dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(Dpy);
}

void SetTitleButtons(Display* Dpy, Window Win, bool Minimize, bool Maximize) {
  // Xlib takes format 32 data as an array of long, even where long has 64 bits. The last two
  // fields stay zero, as the flags in the first announce only functions and decorations.
  long hints[5] = {};
  hints[0] = kHintsFunctions | kHintsDecorations;
  hints[1] = kFuncResize | kFuncMove | kFuncClose | (Minimize ? kFuncMinimize : 0) |
             (Maximize ? kFuncMaximize : 0);
  hints[2] = kDecorBorder | kDecorResizeHandle | kDecorTitle | kDecorMenu |
             (Minimize ? kDecorMinimize : 0) | (Maximize ? kDecorMaximize : 0);
  Atom atom = Intern(Dpy, "_MOTIF_WM_HINTS");
  XChangeProperty(Dpy, Win, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(Dpy);
}

void PlaceFrame(Display* Dpy, Window Win, int Left, int Top) {
  XSizeHints hints{};
  long supplied = 0;
  // The hints already set, such as size limits, are read first and written back with the gravity;
  // if none can be read, only the gravity is set.
  if (XGetWMNormalHints(Dpy, Win, &hints, &supplied) == 0) hints.flags = 0;
  hints.flags |= PWinGravity;
  hints.win_gravity = NorthWestGravity;
  XSetWMNormalHints(Dpy, Win, &hints);
  XMoveWindow(Dpy, Win, Left, Top);
  XFlush(Dpy);
}

}  // namespace vcl::x11
