#include "evtx_log_posix.h"

#include <cstring>
#include <string>

#include "evtx_record.h"
#include "evtx_values.h"

namespace evtx {
namespace {

// The text between `before` and the next `after` in xml, from `from` on;
// empty when there is none.
std::string Between(const std::string& xml, const char* before, const char* after, std::size_t from = 0) {
  const std::size_t begin = xml.find(before, from);
  if (begin == std::string::npos) return {};
  const std::size_t start = begin + std::strlen(before);
  const std::size_t end = xml.find(after, start);
  return end == std::string::npos ? std::string() : xml.substr(start, end - start);
}

bool Utf8Xml(libevtx_record_t* record, std::string* xml) {
  std::size_t size = 0;
  if (libevtx_record_get_utf8_xml_string_size(record, &size, nullptr) != 1 || size == 0) return false;
  xml->resize(size);
  if (libevtx_record_get_utf8_xml_string(record, reinterpret_cast<std::uint8_t*>(&(*xml)[0]), size, nullptr) != 1) {
    return false;
  }
  xml->resize(std::strlen(xml->c_str()));
  return true;
}

// One of the record's UTF-16 texts through the library's pair of size and
// value calls; *text stays empty when the record has none (result 0).
template <typename SizeCall, typename TextCall>
bool Utf16Text(SizeCall size_call, TextCall text_call, std::u16string* text) {
  text->clear();
  std::size_t size = 0;
  const int has = size_call(&size);
  if (has == 0) return true;
  if (has != 1) return false;
  if (size == 0) return true;
  text->resize(size);
  if (text_call(reinterpret_cast<std::uint16_t*>(&(*text)[0]), size) != 1) return false;
  text->resize(size - 1);
  return true;
}

}  // namespace

void LogReader::FileCloser::operator()(libevtx_file_t* file) const {
  libevtx_file_close(file, nullptr);
  libevtx_file_free(&file, nullptr);
}

void LogReader::RecordFree::operator()(libevtx_record_t* record) const { libevtx_record_free(&record, nullptr); }

LogReader::LogReader() = default;

LogReader::~LogReader() {
  // The records and the file go before the handle they read through.
  record_.reset();
  file_.reset();
}

DWORD LogReader::Open(const std::string& path) {
  const DWORD attached = source_.Open(path);
  if (attached != ERROR_SUCCESS) return attached;
  libevtx_file_t* file = nullptr;
  if (libevtx_file_initialize(&file, nullptr) != 1) return ERROR_NOT_ENOUGH_MEMORY;
  if (libevtx_file_open_file_io_handle(file, source_.handle(), LIBEVTX_OPEN_READ, nullptr) != 1) {
    libevtx_file_free(&file, nullptr);
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  file_.reset(file);
  // The library checks each chunk against its checksums and notes a file
  // that ends inside one. Such a log is refused whole, as the platform
  // refuses it: the records it still holds would yield a boot time that is
  // not the newest one.
  if (libevtx_file_is_corrupted(file, nullptr) != 0) return ERROR_EVENTLOG_FILE_CORRUPT;
  if (libevtx_file_get_number_of_records(file, &count_, nullptr) != 1 || count_ < 0) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  if (count_ == 0) return ERROR_SUCCESS;

  // The records are in the file's order, oldest first unless the log wrapped
  // around: then the oldest is where the numbers fall, found by halving.
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  if (!NumberAt(0, &first) || !NumberAt(count_ - 1, &last)) return ERROR_EVENTLOG_FILE_CORRUPT;
  int low = 0;
  int high = count_ - 1;
  if (first > last) {
    while (high - low > 1) {
      const int middle = low + (high - low) / 2;
      std::uint32_t number = 0;
      if (!NumberAt(middle, &number)) return ERROR_EVENTLOG_FILE_CORRUPT;
      (number >= first ? low : high) = middle;
    }
    first_ = high;
  }
  const int newest_index = first_ == 0 ? count_ - 1 : first_ - 1;
  if (!NumberAt(first_, &oldest_) || !NumberAt(newest_index, &newest_) || newest_ < oldest_) {
    count_ = 0;
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  oldest_number_ = oldest_;
  number_count_ = newest_ - oldest_ + 1;
  return ERROR_SUCCESS;
}

libevtx_record_t* LogReader::RecordAt(int index) {
  if (index == record_index_) return record_.get();
  record_.reset();
  record_index_ = -1;
  libevtx_record_t* record = nullptr;
  if (libevtx_file_get_record_by_index(file_.get(), index, &record, nullptr) != 1) return nullptr;
  record_.reset(record);
  record_index_ = index;
  return record;
}

bool LogReader::NumberAt(int index, std::uint32_t* number) {
  libevtx_record_t* record = RecordAt(index);
  std::uint64_t identifier = 0;
  if (record == nullptr || libevtx_record_get_identifier(record, &identifier, nullptr) != 1 ||
      identifier > 0xFFFFFFFF) {
    return false;
  }
  *number = static_cast<std::uint32_t>(identifier);
  return true;
}

bool LogReader::Locate(std::uint32_t number, int* index) {
  // Numbers follow each other without gaps in a sound log, so the record
  // is found where its distance from the oldest one puts it; otherwise by
  // halving the records in the order of their numbers.
  const auto at = [this](std::uint32_t position) {
    return static_cast<int>((static_cast<std::uint64_t>(first_) + position) % static_cast<std::uint32_t>(count_));
  };
  std::uint32_t found = 0;
  const std::uint32_t distance = number - oldest_;
  if (distance < static_cast<std::uint32_t>(count_) && NumberAt(at(distance), &found) && found == number) {
    *index = at(distance);
    return true;
  }
  std::uint32_t low = 0;
  std::uint32_t high = static_cast<std::uint32_t>(count_);
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (!NumberAt(at(middle), &found)) return false;
    if (found == number) {
      *index = at(middle);
      return true;
    }
    (found < number ? low = middle + 1 : high = middle);
  }
  return false;
}

bool LogReader::Convert(int index) {
  libevtx_record_t* record = RecordAt(index);
  if (record == nullptr) return false;
  EventFields event;
  std::uint64_t identifier = 0;
  std::uint64_t written = 0;
  std::uint32_t event_id = 0;
  std::uint32_t qualifiers = 0;
  std::uint8_t level = 0;
  if (libevtx_record_get_identifier(record, &identifier, nullptr) != 1 ||
      libevtx_record_get_written_time(record, &written, nullptr) != 1 ||
      libevtx_record_get_event_identifier(record, &event_id, nullptr) != 1 ||
      libevtx_record_get_event_identifier_qualifiers(record, &qualifiers, nullptr) == -1 ||
      libevtx_record_get_event_level(record, &level, nullptr) != 1) {
    return false;
  }
  event.number = static_cast<std::uint32_t>(identifier);
  event.time_written = SecondsFromFiletime(written);
  event.event_id = (qualifiers << 16) | (event_id & 0xFFFF);
  event.event_type = EventTypeForLevel(level);

  // The creation time, the task (the category of the classic logs) and
  // which text is binary data are in the event's XML
  // only; the library's rendering of it is read for them.
  std::string xml;
  if (!Utf8Xml(record, &xml)) return false;
  if (!SecondsFromXmlTime(Between(xml, "<TimeCreated SystemTime=\"", "\""), &event.time_generated)) {
    event.time_generated = event.time_written;
  }
  const std::string task = Between(xml, "<Task>", "</Task>");
  if (!task.empty() && task.size() <= 5 && task.find_first_not_of("0123456789") == std::string::npos &&
      std::stoul(task) <= 0xFFFF) {
    event.category = static_cast<std::uint16_t>(std::stoul(task));
  }

  if (!Utf16Text([&](std::size_t* size) { return libevtx_record_get_utf16_source_name_size(record, size, nullptr); },
                 [&](std::uint16_t* text, std::size_t size) {
                   return libevtx_record_get_utf16_source_name(record, text, size, nullptr);
                 },
                 &event.source) ||
      !Utf16Text(
          [&](std::size_t* size) { return libevtx_record_get_utf16_computer_name_size(record, size, nullptr); },
          [&](std::uint16_t* text, std::size_t size) {
            return libevtx_record_get_utf16_computer_name(record, text, size, nullptr);
          },
          &event.computer)) {
    return false;
  }
  std::size_t sid_size = 0;
  const int has_sid = libevtx_record_get_utf8_user_security_identifier_size(record, &sid_size, nullptr);
  if (has_sid == -1) return false;
  if (has_sid == 1 && sid_size > 1) {
    std::string sid(sid_size, '\0');
    if (libevtx_record_get_utf8_user_security_identifier(record, reinterpret_cast<std::uint8_t*>(&sid[0]), sid_size,
                                                          nullptr) != 1) {
      return false;
    }
    sid.resize(std::strlen(sid.c_str()));
    if (!SidFromText(sid, &event.sid)) event.sid.clear();
  }

  int strings = 0;
  if (libevtx_record_get_number_of_strings(record, &strings, nullptr) != 1 || strings < 0) return false;
  for (int i = 0; i < strings; ++i) {
    std::u16string text;
    if (!Utf16Text(
            [&](std::size_t* size) { return libevtx_record_get_utf16_string_size(record, i, size, nullptr); },
            [&](std::uint16_t* units, std::size_t size) {
              return libevtx_record_get_utf16_string(record, i, units, size, nullptr);
            },
            &text)) {
      return false;
    }
    event.strings.push_back(std::move(text));
  }
  // The library lists the event's binary data, in hexadecimal, as its last
  // string; a record carries it as data.
  const std::size_t event_data = xml.find("<EventData>");
  const std::string binary = event_data == std::string::npos ? std::string() : Between(xml, "<Binary>", "</Binary>", event_data);
  if (!binary.empty() && !event.strings.empty() &&
      event.strings.back() == std::u16string(binary.begin(), binary.end()) && BytesFromHex(binary, &event.data)) {
    event.strings.pop_back();
  }

  WriteAnsiRecord(event, &converted_);
  return true;
}

DWORD LogReader::WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                           std::uint32_t* length) {
  int index = 0;
  if (!Holds(number) || !Locate(number, &index) || !Convert(index)) return ERROR_EVENTLOG_FILE_CORRUPT;
  if (out->size() - at < converted_.size()) out->resize(at + converted_.size());
  std::memcpy(out->data() + at, converted_.data(), converted_.size());
  *length = static_cast<std::uint32_t>(converted_.size());
  return ERROR_SUCCESS;
}

}  // namespace evtx
