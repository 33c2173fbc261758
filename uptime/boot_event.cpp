#include "boot_event.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "messages.h"
#include "system_error_text.h"
#include "text_primitives.h"

namespace {

constexpr WORD kBootEventId = 6009;
constexpr std::size_t kSourceNameOffset = sizeof(EVENTLOGRECORD);
static_assert(sizeof(EVENTLOGRECORD) == 56, "the record header is 56 bytes on every platform");

// Prints the failed read's message, after the buffer has gone.
void ReportSearchFailure(BootSearch* search, DWORD read_error, DWORD bytes_needed) {
  search->record_buffer.Release();
  const SystemText text = SystemErrorText(read_error);
  if (text) ConsolePrintf(Message(MsgEventNotFound), text.get(), static_cast<int>(bytes_needed));
}

// True when the first record of the bytes that a read delivered is a boot
// record: information type, 6009 in the low 16 bits of the event id, from
// the source "eventlog" in any case. Reads nothing past bytes_read.
bool IsBootRecord(const unsigned char* record, std::size_t bytes_read) {
  if (bytes_read < kSourceNameOffset) return false;
  EVENTLOGRECORD head;
  std::memcpy(&head, record, sizeof head);
  if (head.EventType != EVENTLOG_INFORMATION_TYPE || (head.EventID & 0xFFFF) != kBootEventId) {
    return false;
  }
  // The source name must end inside both the record and what was read.
  const std::size_t end = head.Length < bytes_read ? head.Length : bytes_read;
  if (end <= kSourceNameOffset) return false;
  const auto* name = reinterpret_cast<const char*>(record + kSourceNameOffset);
  const void* nul = std::memchr(name, '\0', end - kSourceNameOffset);
  if (nul == nullptr) return false;
  return text::EqualsIgnoringAsciiCase(
      {name, static_cast<std::size_t>(static_cast<const char*>(nul) - name)}, "eventlog");
}

}  // namespace

bool FindBootEvent(const char* server_name, BootSearch* search, DWORD* boot_time) {
  if (!search->log.Open(server_name, "System")) {
    PrintWithSystemText(Message(MsgOpenEventLogError), GetLastError());
    return false;
  }
  if (!search->record_buffer.Allocate(kRecordBufferSize)) {
    PrintWithSystemText(Message(MsgMallocError), GetLastError());
    return false;
  }
  auto* buffer = reinterpret_cast<unsigned char*>(search->record_buffer.get());
  DWORD bytes_read = 0;
  DWORD bytes_needed = 0;

  // The newest record first; then one record number back per read. The
  // cursor comes from the newest record only, never from later ones.
  if (!ReadEventLogA(search->log.get(), EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0,
                     buffer, kRecordBufferSize, &bytes_read, &bytes_needed)) {
    ReportSearchFailure(search, GetLastError(), bytes_needed);
    return false;
  }
  EVENTLOGRECORD newest{};
  std::memcpy(&newest, buffer, bytes_read < sizeof newest ? bytes_read : sizeof newest);
  DWORD cursor = bytes_read >= sizeof newest ? newest.RecordNumber : 0;

  while (!IsBootRecord(buffer, bytes_read)) {
    --cursor;
    bytes_read = 0;
    bytes_needed = 0;
    if (!ReadEventLogA(search->log.get(), EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ, cursor,
                       buffer, kRecordBufferSize, &bytes_read, &bytes_needed)) {
      ReportSearchFailure(search, GetLastError(), bytes_needed);
      return false;
    }
  }
  EVENTLOGRECORD boot;
  std::memcpy(&boot, buffer, sizeof boot);
  *boot_time = boot.TimeGenerated;
  return true;
}
