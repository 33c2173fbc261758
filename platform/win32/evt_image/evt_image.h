// Writes logs in the .evt file format: the local computer's log is built
// this way at open, and tests, benchmarks and tools/evt-fixture write their
// saved logs with it. The library's one public header.
#ifndef UPTIME_PLATFORM_EVT_IMAGE_H
#define UPTIME_PLATFORM_EVT_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace evt {

struct RecordFields {
  std::uint32_t number = 0;
  std::uint32_t time_generated = 0;
  std::uint32_t time_written = 0;
  std::uint32_t event_id = 0;
  std::uint16_t event_type = 0;
  std::uint16_t category = 0;
  std::string source;                // UTF-8; stored as UTF-16
  std::string computer;              // UTF-8; stored as UTF-16
  std::vector<std::string> strings;  // UTF-8; stored as UTF-16
  std::vector<unsigned char> data;
  std::uint32_t min_length = 0;  // pads the record to at least this size
};

struct ImageLayout {
  // 0: records follow the header and the file ends after the end-of-file
  // record. Otherwise the file has this size and the oldest record starts
  // at first_record_offset, the rest running round the ring past its end.
  std::uint32_t file_size = 0;
  std::uint32_t first_record_offset = 0;
  std::uint32_t flags = 0;
};

// The bytes of one record as the file stores it.
std::vector<unsigned char> EncodeRecord(const RecordFields& record);

// Pads the record's data so that the record a read hands out (header,
// names, data and length) has `size` bytes. False when size is not a
// multiple of 4 or too small for the rest.
bool PadToReadSize(std::uint32_t size, RecordFields* record);

// A layout whose ring is just big enough, with the oldest record placed so
// that the records run past the end of the file and on after the header.
ImageLayout WrappedLayout(const std::vector<RecordFields>& records);

// A whole log file; the header's record numbers follow from the first and
// last record. Returns an empty vector when the records do not fit the
// layout's file size.
std::vector<unsigned char> BuildImage(const std::vector<RecordFields>& records,
                                      const ImageLayout& layout = {});

}  // namespace evt

#endif
