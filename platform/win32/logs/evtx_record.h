// An event of an XML log in the layout that the ANSI read call hands out
// for the records of the classic logs.
#ifndef UPTIME_PLATFORM_LOGS_EVTX_RECORD_H
#define UPTIME_PLATFORM_LOGS_EVTX_RECORD_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace evtx {

// Text in the ANSI code page that keeps its room from one event to the
// next, so that a walk of many events allocates only for the first.
class AnsiText {
 public:
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  // Room for at least `count` more bytes after the text; Grow takes what
  // was written there.
  char* Room(std::size_t count) {
    if (bytes_.size() - size_ < count) bytes_.resize(size_ + count);
    return bytes_.data() + size_;
  }
  void Grow(std::size_t count) { size_ += count; }
  void Append(const char* text, std::size_t count) {
    if (count != 0) std::memcpy(Room(count), text, count);
    size_ += count;
  }
  void PushBack(char c) {
    *Room(1) = c;
    ++size_;
  }

 private:
  std::vector<char> bytes_;
  std::size_t size_ = 0;
};

// Text held elsewhere: in a plan of the chunk's, or in the reader's own
// texts; it stays valid until the next event is read.
struct TextView {
  const char* data = "";
  std::size_t size = 0;
};

// The fields, their texts already in the ANSI code page; the security
// identifier and the data are bytes that stay valid while the record is
// written.
struct EventFields {
  std::uint32_t number = 0;
  std::uint32_t time_generated = 0;
  std::uint32_t time_written = 0;
  bool has_time_written = true;  // false when the record's cannot be held: then the creation time
  std::uint32_t event_id = 0;    // the qualifiers in the upper 16 bits
  std::uint16_t event_type = 0;
  std::uint16_t category = 0;
  TextView source;
  TextView computer;
  const unsigned char* sid = nullptr;  // binary; none when sid_size is 0
  std::uint32_t sid_size = 0;
  AnsiText strings;                // each ends in a NUL
  std::uint16_t string_count = 0;  // at most 0xFFFF: a record carries no more
  const unsigned char* data = nullptr;
  std::uint32_t data_size = 0;
};

// What a NUL among UTF-16 code units is.
enum class Nul {
  kEnds,     // the end of the text
  kDropped,  // nothing: each unit is a character of its own
  kKept,     // a NUL byte, each unit a character of its own
};

// Appends UTF-16 code units (little-endian bytes) in the ANSI code page. A
// surrogate pair is one character where a NUL ends the text, else each of
// its units is one ('?'). Returns whether a NUL ended the text.
bool AppendAnsi(const unsigned char* units, std::size_t count, AnsiText* out, Nul nul = Nul::kEnds);
bool AppendAnsi(const unsigned char* units, std::size_t count, std::string* out,
                Nul nul = Nul::kEnds);

// Writes the event in the ANSI layout into *out from offset `at` on, making
// out larger when it needs more room (its size is room, not content): the
// fixed header, source and computer names, the user's security identifier,
// the strings and the binary data. Returns the record's length.
std::uint32_t WriteAnsiRecord(const EventFields& event, std::vector<unsigned char>* out,
                              std::size_t at);

}  // namespace evtx

#endif
