// map_watch DELAY_MS PROGRAM [ARGS...]
// Starts PROGRAM on $DISPLAY and prints, on one line, the milliseconds from
// the start to the first window that appears on the screen (the MapNotify of
// a top-level window or its frame, seen on the root window), the peak
// resident memory of PROGRAM in KiB and its proportional memory (PSS) in
// KiB DELAY_MS after the map, when it is ended with SIGTERM. Waiting for the
// X event itself times the map exactly; polling tools look only every so
// often. PROGRAM is run directly, so the process measured is its own.
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The Pss line of /proc/PID/smaps_rollup in KiB: the process's pages, each
// shared one divided among the processes that map it. -1 if unreadable.
static long PssKib(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", static_cast<int>(pid));
  FILE* file = fopen(path, "r");
  if (file == nullptr) return -1;
  long kib = -1;
  char line[256];
  while (kib < 0 && fgets(line, sizeof line, file) != nullptr) {
    if (strncmp(line, "Pss:", 4) == 0) kib = strtol(line + 4, nullptr, 10);
  }
  fclose(file);
  return kib;
}

int main(int argc, char* argv[]) {
  if (argc < 3) {
    fprintf(stderr, "usage: map_watch DELAY_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int delay_ms = atoi(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "map_watch: cannot open display\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);

  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (child < 0) return 2;

  double mapped = -1;
  const int fd = ConnectionNumber(display);
  while (mapped < 0 && NowMs() - start < 10000) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && mapped < 0) mapped = NowMs() - start;
    }
    if (mapped >= 0) break;
    pollfd ready = {fd, POLLIN, 0};
    poll(&ready, 1, 100);
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "map_watch: %s ended before a window appeared\n", argv[2]);
      return 1;
    }
  }
  if (mapped < 0) {
    fprintf(stderr, "map_watch: no window within 10 s\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  usleep(static_cast<useconds_t>(delay_ms) * 1000u);
  const long pss = PssKib(child);
  kill(child, SIGTERM);
  int status;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  XCloseDisplay(display);
  if (pss < 0) {
    fprintf(stderr, "map_watch: cannot read the Pss of %s from /proc/%d/smaps_rollup\n", argv[2],
            static_cast<int>(child));
    return 1;
  }
  printf("%.2f %ld %ld\n", mapped, usage.ru_maxrss, pss);
  return 0;
}
