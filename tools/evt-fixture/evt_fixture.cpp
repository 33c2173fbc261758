/*
 * Turns record lines into a saved event log on disk. WriteFixtureLog drives the steps:
 * ParseRecords fills a vector of records, evt::BuildImage lays them out as one image, and
 * WriteBytes stores it. A step that fails ends the run before the output file is opened, so a bad
 * line leaves an existing file as it was.
 */
#include "evt_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

bool ParseType(const std::string& word, std::uint16_t* type) {
  static const struct {
    const char* name;
    std::uint16_t value;
  } kTypes[] = {
      {"error", 1}, {"warning", 2}, {"info", 4}, {"audit-success", 8}, {"audit-failure", 16}};
  for (const auto& known : kTypes) {
    if (word == known.name) {
      *type = known.value;
      return true;
    }
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(word.c_str(), &end, 0);
  *type = static_cast<std::uint16_t>(value);
  // An empty word also leaves end at the terminator, so it needs its own test.
  return !word.empty() && *end == '\0' && value <= 0xFFFF;
}

// Base 0 lets a prefix pick the radix: 0x1779 and 6009 give the same value. The range is tested on
// the 64-bit result, because 4294967296 narrowed into *value would pass as 0.
bool ParseNumber(const std::string& word, std::uint32_t* value) {
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(word.c_str(), &end, 0);
  *value = static_cast<std::uint32_t>(parsed);
  return !word.empty() && *end == '\0' && parsed <= 0xFFFFFFFFull;
}

}  // namespace

bool ParseRecords(const std::string& lines, std::vector<evt::RecordFields>* records,
                  std::string* error) {
  std::istringstream input(lines);
  std::string line;
  int line_number = 0;
  while (std::getline(input, line)) {
    ++line_number;
    std::istringstream words(line);
    std::string number, time, type, event_id, source, size;
    if (!(words >> number)) continue;  // blank line
    evt::RecordFields record;
    record.computer = "PC1";
    // Words missing from a short line stay empty, and the checks below then refuse the line; only
    // size may be absent.
    words >> time >> type >> event_id >> source >> size;
    const bool ok = ParseNumber(number, &record.number) &&
                    ParseNumber(time, &record.time_generated) &&
                    ParseType(type, &record.event_type) &&
                    ParseNumber(event_id, &record.event_id) && !source.empty();
    record.time_written = record.time_generated;
    record.source = source;
    std::uint32_t read_size = 0;
    if (!ok || (!size.empty() &&
                !(ParseNumber(size, &read_size) && evt::PadToReadSize(read_size, &record)))) {
      *error = "line " + std::to_string(line_number) + ": cannot read \"" + line + "\"";
      return false;
    }
    records->push_back(record);
  }
  return true;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closes the file even after a short write, and counts a failed close as failure because
  // buffered bytes may only reach the disk then.
  return std::fclose(file) == 0 && written;
}

bool WriteFixtureLog(const std::string& path, const std::string& lines, bool wrapped) {
  std::vector<evt::RecordFields> records;
  std::string error;
  if (!ParseRecords(lines, &records, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  const std::vector<unsigned char> image =
      evt::BuildImage(records, wrapped ? evt::WrappedLayout(records) : evt::ImageLayout{});
  return !image.empty() && WriteBytes(path, image);
}
