// The requests and replies of the event log service's calls that reading a
// log needs, in the service's network data representation (little-endian,
// each word aligned to 4). A reply is used only when its size is exactly
// what its own counts say.
#ifndef UPTIME_PLATFORM_POSIX_EVENTLOG_CALLS_H
#define UPTIME_PLATFORM_POSIX_EVENTLOG_CALLS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace eventlog_calls {

using Bytes = std::vector<unsigned char>;
// The server's handle of an open log: 20 bytes that only it reads.
using LogHandle = std::array<unsigned char, 20>;

// Call numbers.
constexpr std::uint32_t kClose = 2;
constexpr std::uint32_t kNumberOfRecords = 4;
constexpr std::uint32_t kOldestRecord = 5;
constexpr std::uint32_t kOpen = 7;
constexpr std::uint32_t kRead = 10;

// The NTSTATUS values that a read answers with besides success.
constexpr std::uint32_t kStatusEndOfFile = 0xC0000011;
constexpr std::uint32_t kStatusBufferTooSmall = 0xC0000023;

// Opens the live log `name` (ASCII): no server name, an empty registry
// module name, client version 1.1.
Bytes OpenRequest(const std::string& name);
// For the close, the count and the oldest record: the handle alone.
Bytes HandleRequest(const LogHandle& handle);
Bytes ReadRequest(const LogHandle& handle, std::uint32_t flags, std::uint32_t number,
                  std::uint32_t size);

// The replies of the open and the close: a handle and the status. False
// when the reply is not that long.
bool ParseHandleReply(const Bytes& reply, LogHandle* handle, std::uint32_t* status);
// The replies of the count and the oldest record: a number and the status.
bool ParseNumberReply(const Bytes& reply, std::uint32_t* value, std::uint32_t* status);

// The reply of a read of `asked` bytes: the records' bytes are
// reply[*offset, *offset + *length). False unless the buffer is no larger
// than asked, what was read fits in it, and the reply ends with the status.
struct ReadReply {
  std::size_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t needed = 0;
  std::uint32_t status = 0;
};
bool ParseReadReply(const Bytes& reply, std::uint32_t asked, ReadReply* read);

// The records at the start of what a read delivered that are whole: each
// at least a header and a length word long, a multiple of 4, inside what
// was read, with the records' signature and its length again at its end.
// The first that is not ends the list.
struct RecordPlace {
  std::uint32_t number;
  std::size_t offset;  // in the reply
  std::uint32_t length;
};
std::vector<RecordPlace> WholeRecords(const Bytes& reply, const ReadReply& read);

// The system error code for an NTSTATUS of the connection or of a call.
DWORD ErrorOfStatus(std::uint32_t status);

}  // namespace eventlog_calls

#endif
