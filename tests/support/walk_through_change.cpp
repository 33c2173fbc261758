/*
 * Checks that a backwards walk of a log keeps its order when the file changes after the first
 * read. Each change gets a fresh log and its own handle, and WholeRecords vets a buffer before its
 * lengths are used to step through it.
 */
#include "walk_through_change.h"

#include <cstring>

#include <gtest/gtest.h>

#include "system_log.h"

namespace {

constexpr DWORD kBackwardsFromNewest = EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ;
constexpr DWORD kReadSize = 1024;

EVENTLOGRECORD Head(const unsigned char* record) {
  EVENTLOGRECORD head;
  std::memcpy(&head, record, sizeof head);
  return head;
}

void WalkThroughChange(const std::string& server, DWORD newest, DWORD oldest, const LogChange& c) {
  SystemLog log(server);
  ASSERT_NE(log.get(), nullptr) << c.name;
  std::vector<unsigned char> buffer(kReadSize);
  DWORD read = 0;
  DWORD needed = 0;
  ASSERT_TRUE(
      ReadEventLogA(log.get(), kBackwardsFromNewest, 0, buffer.data(), kReadSize, &read, &needed))
      << c.name;
  c.change();
  DWORD expected = newest;
  // The first pass checks the batch fetched before the change.
  do {
    ASSERT_TRUE(WholeRecords(buffer.data(), read)) << c.name;
    for (DWORD at = 0; at < read; at += Head(&buffer[at]).Length) {
      ASSERT_EQ(Head(&buffer[at]).RecordNumber, expected--) << c.name;
    }
  } while (
      ReadEventLogA(log.get(), kBackwardsFromNewest, 0, buffer.data(), kReadSize, &read, &needed));
  EXPECT_EQ(GetLastError(), c.end) << c.name;
  if (c.end == ERROR_HANDLE_EOF) {
    // The countdown has passed the oldest record: a walk from 5 to 1 leaves 0.
    EXPECT_EQ(expected, oldest - 1) << c.name;
  } else {
    EXPECT_GT(expected, oldest) << c.name;
  }
}

}  // namespace

bool WholeRecords(const unsigned char* buffer, DWORD read) {
  DWORD at = 0;
  while (at < read) {
    const EVENTLOGRECORD head = Head(buffer + at);
    // The smallest record is a header plus the 4-byte copy of its length at the end. Comparing
    // with what remains avoids a sum that could wrap.
    if (head.Length < sizeof head + 4 || head.Length > read - at) return false;
    DWORD copy = 0;
    std::memcpy(&copy, buffer + at + head.Length - 4, sizeof copy);
    if (copy != head.Length) return false;
    at += head.Length;
  }
  return at == read && read != 0;
}

void WalkThroughChanges(const std::string& server, DWORD newest, DWORD oldest,
                        const std::function<void()>& write_log,
                        const std::vector<LogChange>& changes) {
  for (const LogChange& c : changes) {
    write_log();
    // A fatal assertion leaves only this call, so the remaining changes still run.
    WalkThroughChange(server, newest, oldest, c);
  }
}
