// The event log service's requests as they go on the wire, and the checks
// that keep a reply whose sizes do not add up from being read.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "eventlog_calls.h"
#include "evt_format.h"

namespace {

using eventlog_calls::Bytes;

void Append32(Bytes* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

TEST(EventLogCalls, RequestsInTheServicesLayout) {
  const Bytes open = {
      0, 0, 0, 0,                                         // no server name
      12, 0, 12, 0, 0, 0, 2, 0,                           // "System": 12 bytes, room 12, a pointer
      6, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0,                 // 6 characters from the first
      'S', 0, 'y', 0, 's', 0, 't', 0, 'e', 0, 'm', 0,     //
      0, 0, 0, 0, 0, 0, 0, 0,                             // an empty registry name, no pointer
      1, 0, 0, 0, 1, 0, 0, 0,                             // version 1.1
  };
  EXPECT_EQ(eventlog_calls::OpenRequest("System"), open);

  eventlog_calls::LogHandle handle;
  for (unsigned i = 0; i < handle.size(); ++i) handle[i] = static_cast<unsigned char>(i + 1);
  Bytes read(handle.begin(), handle.end());
  Append32(&read, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ);
  Append32(&read, 4000000000u);
  Append32(&read, 0x10000);
  EXPECT_EQ(eventlog_calls::ReadRequest(handle, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ, 4000000000u, 0x10000), read);
  EXPECT_EQ(eventlog_calls::HandleRequest(handle), Bytes(handle.begin(), handle.end()));
}

// A read's reply: the buffer's size, its bytes padded to a word, then what
// was read, what was needed and the status.
Bytes ReadReply(std::uint32_t buffer, std::uint32_t padded, std::uint32_t read, std::uint32_t status) {
  Bytes reply;
  Append32(&reply, buffer);
  reply.resize(reply.size() + padded, 0xAB);
  Append32(&reply, read);
  Append32(&reply, 77);
  Append32(&reply, status);
  return reply;
}

TEST(EventLogCalls, AReadReplyIsUsedOnlyWhenItsSizesAddUp) {
  const struct {
    const char* what;
    Bytes reply;
    bool usable;
  } cases[] = {
      {"a full buffer", ReadReply(64, 64, 64, 0), true},
      {"part of it read", ReadReply(64, 64, 10, 0), true},
      {"an odd size, padded", ReadReply(6, 8, 6, 0), true},
      {"a buffer too small", ReadReply(64, 64, 0, eventlog_calls::kStatusBufferTooSmall), true},
      {"more read than the buffer holds", ReadReply(64, 64, 65, 0), false},
      {"a buffer larger than asked", ReadReply(65, 68, 64, 0), false},
      {"the padding missing", ReadReply(6, 6, 6, 0), false},
      {"bytes beyond the status", [] { Bytes b = ReadReply(8, 8, 8, 0); b.push_back(0); return b; }(), false},
      {"cut before the status", [] { Bytes b = ReadReply(8, 8, 8, 0); b.pop_back(); return b; }(), false},
      {"nothing", Bytes(), false},
  };
  for (const auto& c : cases) {
    eventlog_calls::ReadReply read;
    EXPECT_EQ(eventlog_calls::ParseReadReply(c.reply, 64, &read), c.usable) << c.what;
  }
  eventlog_calls::ReadReply read;
  EXPECT_FALSE(eventlog_calls::ParseReadReply(ReadReply(0xFFFFFFFF, 0, 0, 0), 0xFFFFFFFF, &read));  // no wrap to 0
  ASSERT_TRUE(eventlog_calls::ParseReadReply(ReadReply(6, 8, 6, 0xC0000023), 64, &read));
  EXPECT_EQ(read.offset, 4u);
  EXPECT_EQ(read.length, 6u);
  EXPECT_EQ(read.needed, 77u);
  EXPECT_EQ(read.status, 0xC0000023u);
}

TEST(EventLogCalls, HandleAndNumberRepliesHaveOneSize) {
  eventlog_calls::LogHandle handle{};
  std::uint32_t status = 1;
  Bytes reply(20, 0x5A);
  Append32(&reply, 0xC0000022);
  ASSERT_TRUE(eventlog_calls::ParseHandleReply(reply, &handle, &status));
  EXPECT_EQ(handle[19], 0x5A);
  EXPECT_EQ(status, 0xC0000022u);
  reply.push_back(0);
  EXPECT_FALSE(eventlog_calls::ParseHandleReply(reply, &handle, &status));
  reply.resize(23);
  EXPECT_FALSE(eventlog_calls::ParseHandleReply(reply, &handle, &status));

  std::uint32_t value = 0;
  Bytes number;
  Append32(&number, 3000);
  Append32(&number, 0);
  ASSERT_TRUE(eventlog_calls::ParseNumberReply(number, &value, &status));
  EXPECT_EQ(value, 3000u);
  EXPECT_EQ(status, 0u);
  number.pop_back();
  EXPECT_FALSE(eventlog_calls::ParseNumberReply(number, &value, &status));
}

// A record of `length` bytes: its length at both ends, the signature and
// its number; `end` overrides the length at the end.
Bytes Record(std::uint32_t number, std::uint32_t length, std::uint32_t end = 0) {
  Bytes record;
  Append32(&record, length);
  Append32(&record, 0x654C664C);  // "LfLe"
  Append32(&record, number);
  record.resize(length - 4, 0);
  Append32(&record, end != 0 ? end : length);
  return record;
}

TEST(EventLogCalls, OnlyWholeRecordsAreTaken) {
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all(4, 0);  // the buffer's size word of the reply
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct {
    const char* what;
    Bytes reply;
    std::uint32_t cut;  // bytes at the end that were not read
    std::vector<std::uint32_t> numbers;
  } cases[] = {
      {"two records", join({Record(7, 64), Record(6, 100)}), 0, {7, 6}},
      {"the second's end word wrong", join({Record(7, 64), Record(6, 100, 96)}), 0, {7}},
      {"the second cut short", join({Record(7, 64), Record(6, 100)}), 4, {7}},
      {"a few bytes after the last", join({Record(7, 64), Bytes(8, 0)}), 0, {7}},
      {"no signature", [] { Bytes b(4, 0); Bytes r = Record(7, 64); r[4] = 'x'; b.insert(b.end(), r.begin(), r.end()); return b; }(), 0, {}},
      {"a length not a multiple of 4", join({Record(7, 62)}), 0, {}},
      {"a length shorter than a header", join({Record(7, 56)}), 0, {}},
      {"a length beyond what was read", join({Record(7, 64)}), 4, {}},
  };
  for (const auto& c : cases) {
    eventlog_calls::ReadReply read;
    read.offset = 4;
    read.length = static_cast<std::uint32_t>(c.reply.size() - 4 - c.cut);
    std::vector<std::uint32_t> numbers;
    for (const eventlog_calls::RecordPlace& place : eventlog_calls::WholeRecords(c.reply, read)) {
      numbers.push_back(place.number);
      EXPECT_EQ(evt::Load32(c.reply.data() + place.offset + 8), place.number) << c.what;
    }
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
}

TEST(EventLogCalls, StatusesBecomeTheSystemsErrors) {
  const struct {
    std::uint32_t status;
    DWORD error;
  } cases[] = {
      {0x00000000, ERROR_SUCCESS},
      {0xC0000022, ERROR_ACCESS_DENIED},
      {0xC000006D, ERROR_LOGON_FAILURE},
      {0xC0000011, ERROR_HANDLE_EOF},
      {0xC0000023, ERROR_INSUFFICIENT_BUFFER},
      {0xC0000236, RPC_S_SERVER_UNAVAILABLE},  // connection refused
      {0xC00000B5, RPC_S_SERVER_UNAVAILABLE},  // timed out
  };
  for (const auto& c : cases) EXPECT_EQ(eventlog_calls::ErrorOfStatus(c.status), c.error) << std::hex << c.status;
}

}  // namespace
