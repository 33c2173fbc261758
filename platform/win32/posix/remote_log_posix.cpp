#include "remote_log_posix.h"

#include <vector>

#include "event_log.h"
#include "eventlog_calls.h"
#include "evt_reader.h"
#include "memory_exhaustion.h"
#include "rpc_helper_posix.h"
#include "saved_logs.h"

namespace {

// The largest read, some thousands of records of the usual size: each read
// costs a round trip and a dispatch in the server.
constexpr std::uint32_t kReadSize = kMaxReadSize;

// True for a name that may go to the network: a plain computer name, or
// an IPv6 address.
bool IsComputerName(const std::string& name) {
  if (IsPlainComputerName(name)) return true;
  if (name.empty() || name.size() > 45) return false;
  for (char c : name) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                         (c >= 'A' && c <= 'F') || c == ':' || c == '.';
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
  // Without the memory to ask for the close, the server closes the log as
  // the connection ends with rpc_.
  ~RemoteLog() override {
    if (!open_) return;
    FailingWhenMemoryRunsOut<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&] {
      std::vector<unsigned char> reply;
      return rpc_.Call(eventlog_calls::kClose, eventlog_calls::HandleRequest(handle_), &reply);
    });
  }

  DWORD Open(const std::string& computer) {
    DWORD error = rpc_.Connect(computer);
    std::vector<unsigned char> reply;
    if (error == ERROR_SUCCESS)
      error = rpc_.Call(eventlog_calls::kOpen, eventlog_calls::OpenRequest("System"), &reply);
    if (error != ERROR_SUCCESS) return error;
    std::uint32_t status = 0;
    if (!eventlog_calls::ParseHandleReply(reply, &handle_, &status))
      return RPC_S_SERVER_UNAVAILABLE;
    if (status != 0) return eventlog_calls::ErrorOfStatus(status);
    open_ = true;
    std::uint32_t count = 0;
    std::uint32_t oldest = 0;
    error = Number(eventlog_calls::kNumberOfRecords, &count);
    if (error == ERROR_SUCCESS) error = Number(eventlog_calls::kOldestRecord, &oldest);
    if (error != ERROR_SUCCESS) return error;
    oldest_number_ = count == 0 ? 0 : oldest;
    number_count_ = count;
    return ERROR_SUCCESS;
  }

  DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                  std::uint32_t* length) override {
    if (!Holds(number)) return ERROR_EVENTLOG_FILE_CORRUPT;
    const eventlog_calls::RecordPlace* record = Find(number);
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
    const DWORD error = rpc_.Call(call, eventlog_calls::HandleRequest(handle_), &reply);
    if (error != ERROR_SUCCESS) return error;
    std::uint32_t status = 0;
    if (!eventlog_calls::ParseNumberReply(reply, value, &status)) return RPC_S_SERVER_UNAVAILABLE;
    return eventlog_calls::ErrorOfStatus(status);
  }

  // A read delivers them newest first without gaps, so the place is known;
  // the search is for a server that skips.
  const eventlog_calls::RecordPlace* Find(std::uint32_t number) const {
    if (!held_.empty() && held_.front().number >= number) {
      const std::size_t place = held_.front().number - number;
      if (place < held_.size() && held_[place].number == number) return &held_[place];
    }
    for (const eventlog_calls::RecordPlace& held : held_) {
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
    eventlog_calls::ReadReply read;
    for (;;) {
      const DWORD error =
          rpc_.Call(eventlog_calls::kRead,
                    eventlog_calls::ReadRequest(
                        handle_, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ, number, size),
                    &records_);
      if (error != ERROR_SUCCESS) return error;
      if (!eventlog_calls::ParseReadReply(records_, size, &read))
        return ERROR_EVENTLOG_FILE_CORRUPT;
      if (read.status != eventlog_calls::kStatusBufferTooSmall) break;
      if (read.needed <= size || read.needed > kMaxReadSize) return ERROR_EVENTLOG_FILE_CORRUPT;
      size = read.needed;
    }
    if (read.status != 0) {
      const DWORD error = eventlog_calls::ErrorOfStatus(read.status);
      // A record that the count promised and the log no longer has.
      return error == ERROR_HANDLE_EOF ? ERROR_EVENTLOG_FILE_CORRUPT : error;
    }
    held_ = eventlog_calls::WholeRecords(records_, read);
    return held_.empty() || held_.front().number != number ? ERROR_EVENTLOG_FILE_CORRUPT
                                                           : ERROR_SUCCESS;
  }

  RpcHelper rpc_;
  eventlog_calls::LogHandle handle_{};
  bool open_ = false;
  std::vector<unsigned char> records_;  // the last read's reply
  std::vector<eventlog_calls::RecordPlace> held_;
};

}  // namespace

DWORD OpenRemoteLog(const std::string& computer, std::unique_ptr<RecordSource>* log) {
  if (!IsComputerName(computer)) return RPC_S_SERVER_UNAVAILABLE;
  auto remote = std::make_unique<RemoteLog>();
  const DWORD opened = remote->Open(computer);
  if (opened == ERROR_SUCCESS) *log = std::move(remote);
  return opened;
}
