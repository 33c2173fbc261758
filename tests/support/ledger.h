// Reads the ledger that the program with the fault layer writes, and
// checks that every acquisition was released, in reverse order.
#ifndef UPTIME_TESTS_LEDGER_H
#define UPTIME_TESTS_LEDGER_H

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class Ledger {
 public:
  Ledger() {
    char pattern[] = "/tmp/uptime-ledger-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
  }
  ~Ledger() { unlink(path_.c_str()); }
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  const std::string& path() const { return path_; }

  std::vector<std::string> Lines() const {
    std::ifstream file(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  int Count(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : Lines()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  // Empty when each log opened, heap block and system text taken was given
  // back, the latest first; otherwise what went wrong.
  std::string Unbalanced() const {
    std::vector<std::string> held;  // "kind address", the newest last
    for (const std::string& line : Lines()) {
      std::istringstream words(line);
      std::string call, first, second;
      words >> call >> first >> second;
      std::string taken, given;
      if (call == "OpenEventLogA" && first != "fail") taken = "log " + first;
      if (call == "malloc" && second != "fail") taken = "heap " + second;
      if (call == "FormatMessageA" && second != "none" && second != "fail")
        taken = "text " + second;
      if (call == "CloseEventLog") given = "log " + first;
      if (call == "free") given = "heap " + first;
      if (call == "LocalFree") given = "text " + first;
      if (!taken.empty()) held.push_back(taken);
      if (!given.empty()) {
        if (held.empty() || held.back() != given) return "released out of order: " + line;
        held.pop_back();
      }
    }
    if (!held.empty()) return "never released: " + held.back();
    return "";
  }

 private:
  std::string path_;
};

#endif
