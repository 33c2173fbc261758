#include "console.h"

// Standard output as the platform's console and files give it: every byte
// written reaches it, or the stream reports an error. Output that would
// block waits until it is taken (standard output may have been left
// non-blocking by whoever shares it), and a partial write goes on with the
// rest.
//
// The console also shows the programs' bytes in its OEM code page (850). A
// terminal here expects UTF-8, so when standard output is such a terminal
// each byte is translated on its way out; files and pipes keep the bytes
// exactly as written.
#include <iconv.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "locale_name.h"

namespace {

struct Utf8Sequence {
  char bytes[4];
  unsigned char length;
};

Utf8Sequence g_high_bytes[128];

bool BuildCp850Table() {
  iconv_t converter = iconv_open("UTF-8", "CP850");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  bool complete = true;
  for (int i = 0; i < 128; ++i) {
    char in = static_cast<char>(0x80 + i);
    char* in_ptr = &in;
    std::size_t in_left = 1;
    char* out_ptr = g_high_bytes[i].bytes;
    std::size_t out_left = sizeof g_high_bytes[i].bytes;
    if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      complete = false;
      break;
    }
    g_high_bytes[i].length = static_cast<unsigned char>(sizeof g_high_bytes[i].bytes - out_left);
  }
  iconv_close(converter);
  return complete;
}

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

ssize_t WritePlain(void* /*cookie*/, const char* data, std::size_t size) {
  return WriteAll(data, size) ? static_cast<ssize_t>(size) : -1;
}

ssize_t WriteTranslated(void* /*cookie*/, const char* data, std::size_t size) {
  char out[4096];
  std::size_t used = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (used + 4 > sizeof out) {
      if (!WriteAll(out, used)) return -1;
      used = 0;
    }
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte < 0x80) {
      out[used++] = static_cast<char>(byte);
    } else {
      const Utf8Sequence& sequence = g_high_bytes[byte - 0x80];
      std::memcpy(out + used, sequence.bytes, sequence.length);
      used += sequence.length;
    }
  }
  if (!WriteAll(out, used)) return -1;
  return static_cast<ssize_t>(size);
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  const bool translate = terminal && LocaleNameIsUtf8(UserLocaleName("LC_CTYPE")) && BuildCp850Table();
  cookie_io_functions_t functions{};
  functions.write = translate ? WriteTranslated : WritePlain;
  FILE* stream = fopencookie(nullptr, "w", functions);
  if (stream == nullptr) return;
  setvbuf(stream, nullptr, terminal ? _IOLBF : _IOFBF, BUFSIZ);
  system_stdout_ = stdout;
  stdout = stream;
}

ConsoleOutput::~ConsoleOutput() {
  if (system_stdout_ == nullptr) return;
  FILE* stream = stdout;
  stdout = system_stdout_;
  std::fclose(stream);
}
