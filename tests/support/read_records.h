// The records a saved log's read call hands out, in a form that the log
// oracles compare with what another reader prints of the same file.
#ifndef UPTIME_TESTS_READ_RECORDS_H
#define UPTIME_TESTS_READ_RECORDS_H

#include <ostream>
#include <string>
#include <vector>

struct ReadRecord {
  unsigned number = 0;
  unsigned time_generated = 0;
  unsigned time_written = 0;
  unsigned event_id = 0;
  unsigned type = 0;
  unsigned category = 0;
  std::string source, computer;
  std::string user;  // the SID as text ("S-1-5-18"), when asked for
  std::vector<std::string>
      strings;  // Windows-1252; the binary data last in hexadecimal, when asked for
};

std::ostream& operator<<(std::ostream& out, const ReadRecord& r);
bool operator==(const ReadRecord& a, const ReadRecord& b);

// UTF-8 text as the read call hands it out in Windows-1252: a character
// beyond the basic plane is one '?', as it is one character in the file.
std::string AnsiOf(const std::string& utf8);

// Every record of the System log of `server` (as OpenEventLogA takes it),
// oldest first; with_user_and_data adds the user SID and the binary data.
// False when the log does not open or a read fails before its end.
bool ReadEveryRecord(const std::string& server, bool with_user_and_data,
                     std::vector<ReadRecord>* records);

#endif
