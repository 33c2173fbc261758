#include "console.h"

// Every byte written reaches standard output, or the run fails. Output that
// would block waits until it is taken (standard output may have been left
// non-blocking by whoever shares it), and a partial write goes on with the
// rest.
//
// The console shows the programs' bytes in its OEM code page (850). A
// terminal here expects UTF-8, so when standard output is such a terminal
// each byte is translated on its way out; files and pipes keep the bytes
// exactly as written.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "code_page_850.h"
#include "text_primitives.h"

namespace {

// Standard output's state, as the C library keeps its stream's.
struct Console {
  bool translate = false;  // code page 850 shown as UTF-8
  bool by_line = false;    // a terminal: each line sent as it ends
  bool failed = false;
  std::size_t used = 0;
  char held[4096];
};

Console g_console;

bool WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      if (poll(&output, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void Send() {
  if (g_console.used > 0 && !WriteAll(g_console.held, g_console.used)) g_console.failed = true;
  g_console.used = 0;
}

void Put(const char* bytes, std::size_t size) {
  bool line_ended = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (g_console.used + 4 > sizeof g_console.held) Send();
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 && g_console.translate) {
      auto* at = reinterpret_cast<unsigned char*>(g_console.held + g_console.used);
      g_console.used += text::EncodeUtf8(text::FromCodePage850(byte), at);
    } else {
      g_console.held[g_console.used++] = bytes[i];
    }
    line_ended = line_ended || byte == '\n';
  }
  if (line_ended && g_console.by_line) Send();
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
  g_console.by_line = isatty(STDOUT_FILENO) == 1;
  g_console.translate = g_console.by_line && GetConsoleOutputCP() == CP_UTF8;
}

ConsoleOutput::~ConsoleOutput() { Send(); }

bool ConsoleOutput::Flush() {
  Send();
  return !g_console.failed;
}

void ConsoleWrite(const char* text) { Put(text, std::strlen(text)); }

void ConsoleWriteBytes(const char* bytes, std::size_t size) { Put(bytes, size); }

// A text longer than the stack's room is formatted once more into the heap;
// without that room the run fails as a lost write does.
void ConsolePrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  char text[1024];
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof text) {
    Put(text, static_cast<std::size_t>(length));
  } else if (length < 0) {
    g_console.failed = true;
  } else if (char* whole = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1))) {
    std::vsnprintf(whole, static_cast<std::size_t>(length) + 1, format, again);
    Put(whole, static_cast<std::size_t>(length));
    std::free(whole);
  } else {
    g_console.failed = true;
  }
  va_end(again);
}
