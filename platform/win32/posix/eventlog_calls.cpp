#include "eventlog_calls.h"

#include "evt_format.h"
#include "little_endian.h"

namespace eventlog_calls {

namespace {

constexpr std::uint32_t kNullPointer = 0;
constexpr std::uint32_t kStringPointer = 0x00020000;  // any nonzero referent of a unique pointer

void Put32(Bytes* out, std::uint32_t value) {
  const std::size_t at = out->size();
  out->resize(at + 4);
  little_endian::Store32(out->data() + at, value);
}

void Put16(Bytes* out, std::uint16_t value) {
  const std::size_t at = out->size();
  out->resize(at + 2);
  little_endian::Store16(out->data() + at, value);
}

void PadTo4(Bytes* out) { out->resize(evt::RoundUp4(static_cast<std::uint32_t>(out->size()))); }

// A counted string: its length and room in bytes (no terminating NUL), a
// pointer, and then the characters the pointer refers to.
void PutCountedString(Bytes* out, const std::string& text) {
  const auto bytes = static_cast<std::uint16_t>(2 * text.size());
  Put16(out, bytes);
  Put16(out, bytes);
  Put32(out, text.empty() ? kNullPointer : kStringPointer);
  if (text.empty()) return;
  Put32(out, static_cast<std::uint32_t>(text.size()));  // room in characters
  Put32(out, 0);                                        // first character sent
  Put32(out, static_cast<std::uint32_t>(text.size()));  // characters sent
  for (char c : text) Put16(out, static_cast<unsigned char>(c));
  PadTo4(out);
}

}  // namespace

Bytes OpenRequest(const std::string& name) {
  Bytes out;
  Put32(&out, kNullPointer);  // the server's name, which the server ignores
  PutCountedString(&out, name);
  PutCountedString(&out, "");
  Put32(&out, 1);
  Put32(&out, 1);
  return out;
}

Bytes HandleRequest(const LogHandle& handle) { return Bytes(handle.begin(), handle.end()); }

Bytes ReadRequest(const LogHandle& handle, std::uint32_t flags, std::uint32_t number,
                  std::uint32_t size) {
  Bytes out = HandleRequest(handle);
  Put32(&out, flags);
  Put32(&out, number);
  Put32(&out, size);
  return out;
}

bool ParseHandleReply(const Bytes& reply, LogHandle* handle, std::uint32_t* status) {
  if (reply.size() != handle->size() + 4) return false;
  std::copy(reply.begin(), reply.begin() + static_cast<long>(handle->size()), handle->begin());
  *status = little_endian::Load32(reply.data() + handle->size());
  return true;
}

bool ParseNumberReply(const Bytes& reply, std::uint32_t* value, std::uint32_t* status) {
  if (reply.size() != 8) return false;
  *value = little_endian::Load32(reply.data());
  *status = little_endian::Load32(reply.data() + 4);
  return true;
}

// The buffer comes as its size and its bytes, padded to a word; the number
// of bytes read, the number needed and the status follow.
bool ParseReadReply(const Bytes& reply, std::uint32_t asked, ReadReply* read) {
  if (reply.size() < 4) return false;
  const std::uint32_t buffer = little_endian::Load32(reply.data());
  const std::uint64_t padded = (static_cast<std::uint64_t>(buffer) + 3) & ~std::uint64_t{3};
  if (buffer > asked || reply.size() != 4 + padded + 12) return false;
  const unsigned char* tail = reply.data() + reply.size() - 12;
  read->offset = 4;
  read->length = little_endian::Load32(tail);
  read->needed = little_endian::Load32(tail + 4);
  read->status = little_endian::Load32(tail + 8);
  return read->length <= buffer;
}

std::vector<RecordPlace> WholeRecords(const Bytes& reply, const ReadReply& read) {
  std::vector<RecordPlace> records;
  std::size_t at = read.offset;
  const std::size_t end = read.offset + read.length;
  while (end - at >= evt::kRecordHeaderSize + 4) {
    const unsigned char* record = reply.data() + at;
    const std::uint32_t length = evt::Load32(record + evt::kRecordLength);
    if (length < evt::kRecordHeaderSize + 4 || length % 4 != 0 || length > end - at ||
        evt::Load32(record + evt::kRecordReserved) != evt::kSignature ||
        evt::Load32(record + length - 4) != length) {
      break;
    }
    records.push_back({evt::Load32(record + evt::kRecordNumber), at, length});
    at += length;
  }
  return records;
}

DWORD ErrorOfStatus(std::uint32_t status) {
  // As the platform maps them, for every reason a logon or a bind is
  // refused: each tells the administrator where to look.
  static const struct {
    std::uint32_t status;
    DWORD error;
  } kErrors[] = {
      {0x00000000, ERROR_SUCCESS},
      {0xC000000D, ERROR_INVALID_PARAMETER},
      {kStatusEndOfFile, ERROR_HANDLE_EOF},
      {0xC0000022, ERROR_ACCESS_DENIED},
      {kStatusBufferTooSmall, ERROR_INSUFFICIENT_BUFFER},
      {0xC0000034, ERROR_FILE_NOT_FOUND},  // no object of that name
      {0xC000005E, ERROR_NO_LOGON_SERVERS},
      {0xC0000064, ERROR_NO_SUCH_USER},
      {0xC000006A, ERROR_INVALID_PASSWORD},
      {0xC000006D, ERROR_LOGON_FAILURE},
      {0xC000006E, ERROR_ACCOUNT_RESTRICTION},
      {0xC000006F, ERROR_INVALID_LOGON_HOURS},
      {0xC0000070, ERROR_INVALID_WORKSTATION},
      {0xC0000071, ERROR_PASSWORD_EXPIRED},
      {0xC0000072, ERROR_ACCOUNT_DISABLED},
      {0xC0000133, ERROR_TIME_SKEW},
      {0xC0000193, ERROR_ACCOUNT_EXPIRED},
      {0xC0000224, ERROR_PASSWORD_MUST_CHANGE},
      {0xC0000234, ERROR_ACCOUNT_LOCKED_OUT},
      {0xC0000418, ERROR_NTLM_BLOCKED},
  };
  for (const auto& known : kErrors) {
    if (known.status == status) return known.error;
  }
  // Whatever else the connection fails with (refused, reset, timed out,
  // no route) leaves the service out of reach.
  return RPC_S_SERVER_UNAVAILABLE;
}

}  // namespace eventlog_calls
