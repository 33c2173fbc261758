#include "remote_log_posix.h"

#include <new>
#include <vector>

#include "elf_calls.h"
#include "evt_reader.h"
#include "rpc_helper_posix.h"
#include "saved_logs.h"

namespace {

// What one read asks for: some hundred records of the usual size.
constexpr std::uint32_t kReadSize = 0x10000;
// The largest read the service accepts.
constexpr std::uint32_t kMaxReadSize = 0x7FFFF;

// True for a name that may go to the network: a plain computer name, or
// an IPv6 address.
bool IsComputerName(const std::string& name) {
  if (IsPlainComputerName(name)) return true;
  if (name.empty() || name.size() > 45) return false;
  for (char c : name) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                         c == ':' || c == '.';
    if (!allowed) return false;
  }
  return name.find(':') != std::string::npos;
}

// The service answers each read with the records that fit, from the one
// asked for on in the direction asked; these are kept until a record that
// is not among them is wanted. The service's own order of sequential reads
// is not trusted (one starts them at the oldest record whichever way it is
// asked): every read names its record.
class RemoteLog : public RecordSource {
 public:
  ~RemoteLog() override {
    if (open_) {
      std::vector<unsigned char> reply;
      rpc_.Call(elf::kClose, elf::HandleRequest(handle_), &reply);
    }
  }

  DWORD Open(const std::string& computer) {
    DWORD error = rpc_.Connect(computer);
    std::vector<unsigned char> reply;
    if (error == ERROR_SUCCESS) error = rpc_.Call(elf::kOpen, elf::OpenRequest("System"), &reply);
    if (error != ERROR_SUCCESS) return error;
    std::uint32_t status = 0;
    if (!elf::ParseHandleReply(reply, &handle_, &status)) return RPC_S_SERVER_UNAVAILABLE;
    if (status != 0) return elf::ErrorOfStatus(status);
    open_ = true;
    std::uint32_t count = 0;
    std::uint32_t oldest = 0;
    error = Number(elf::kNumberOfRecords, &count);
    if (error == ERROR_SUCCESS) error = Number(elf::kOldestRecord, &oldest);
    if (error != ERROR_SUCCESS) return error;
    oldest_number_ = count == 0 ? 0 : oldest;
    number_count_ = count;
    return ERROR_SUCCESS;
  }

  DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                  std::uint32_t* length) override {
    if (!Holds(number)) return ERROR_EVENTLOG_FILE_CORRUPT;
    const elf::RecordPlace* record = Find(number);
    if (record == nullptr) {
      const DWORD error = Fetch(number);
      if (error != ERROR_SUCCESS) return error;
      record = Find(number);
      if (record == nullptr) return ERROR_EVENTLOG_FILE_CORRUPT;
    }
    return WideRecordToAnsi(records_.data() + record->offset, record->length, out, at, length)
               ? ERROR_SUCCESS
               : ERROR_EVENTLOG_FILE_CORRUPT;
  }

 private:
  DWORD Number(std::uint32_t call, std::uint32_t* value) {
    std::vector<unsigned char> reply;
    const DWORD error = rpc_.Call(call, elf::HandleRequest(handle_), &reply);
    if (error != ERROR_SUCCESS) return error;
    std::uint32_t status = 0;
    if (!elf::ParseNumberReply(reply, value, &status)) return RPC_S_SERVER_UNAVAILABLE;
    return elf::ErrorOfStatus(status);
  }

  const elf::RecordPlace* Find(std::uint32_t number) const {
    for (const elf::RecordPlace& held : held_) {
      if (held.number == number) return &held;
    }
    return nullptr;
  }

  // Reads from record `number` backwards, as a walk to older records goes,
  // and keeps the whole records that came. The first must be the one asked
  // for.
  DWORD Fetch(std::uint32_t number) {
    held_.clear();
    std::uint32_t size = kReadSize;
    elf::ReadReply read;
    for (;;) {
      const DWORD error = rpc_.Call(
          elf::kRead, elf::ReadRequest(handle_, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ, number, size),
          &records_);
      if (error != ERROR_SUCCESS) return error;
      if (!elf::ParseReadReply(records_, size, &read)) return ERROR_EVENTLOG_FILE_CORRUPT;
      if (read.status != elf::kStatusBufferTooSmall) break;
      if (read.needed <= size || read.needed > kMaxReadSize) return ERROR_EVENTLOG_FILE_CORRUPT;
      size = read.needed;
    }
    if (read.status != 0) {
      const DWORD error = elf::ErrorOfStatus(read.status);
      // A record that the count promised and the log no longer has.
      return error == ERROR_HANDLE_EOF ? ERROR_EVENTLOG_FILE_CORRUPT : error;
    }
    held_ = elf::WholeRecords(records_, read);
    return held_.empty() || held_.front().number != number ? ERROR_EVENTLOG_FILE_CORRUPT : ERROR_SUCCESS;
  }

  RpcHelper rpc_;
  elf::LogHandle handle_{};
  bool open_ = false;
  std::vector<unsigned char> records_;  // the last read's reply
  std::vector<elf::RecordPlace> held_;
};

}  // namespace

DWORD OpenRemoteLog(const std::string& computer, std::unique_ptr<RecordSource>* log) {
  if (!IsComputerName(computer)) return RPC_S_SERVER_UNAVAILABLE;
  std::unique_ptr<RemoteLog> remote(new (std::nothrow) RemoteLog);
  if (remote == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  const DWORD opened = remote->Open(computer);
  if (opened == ERROR_SUCCESS) *log = std::move(remote);
  return opened;
}
