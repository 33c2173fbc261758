// Whole runs with every allocation failed in turn, the C library's and the
// C++ runtime's included (a library loaded ahead of the C library fails
// them): each run ends with 0 and the up time, or with -1 and the message
// of the call that failed, with the system's text for a full heap; never
// with a signal, an abort or anything on standard error (where the
// sanitizers report a leak); and holding at its end no block but those the
// C library and the C++ runtime keep for the whole process, which a run
// with no failure holds too. When the heap stays full from the failure on,
// the text cannot be had either, and the message is left out.
//
// The one run left out: the heap full from the process's first allocation
// on. That one is the C++ runtime's reserve for the exceptions it raises
// when the heap is full; without it nothing can report the failure, and the
// runtime aborts.
//
// Built with a sanitizer, whose runtime brings its own operator new, the
// runs fail only the C library's allocations and the program's mallocs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "saved_log_dir.h"

namespace {

const std::string kNoMemory = "Not enough storage is available to process this command.\n";
const std::vector<std::string> kMessages = {
    "OpenEventLog error: " + kNoMemory,
    "malloc error: " + kNoMemory,
    "Event 6009 not found in system log!\nReadEventLog error: " + kNoMemory +
        "minNumberOfBytesNeeded: 0\n",
};

// True when text is the form, each '#' of it one or more digits.
bool HasForm(const std::string& text, const std::string& form) {
  std::size_t at = 0;
  for (const char c : form) {
    if (c != '#') {
      if (at == text.size() || text[at] != c) return false;
      ++at;
      continue;
    }
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) return false;
  }
  return at == text.size();
}

struct OutputForm {
  const char* name;
  std::vector<std::string> arguments;
  std::string up_time;  // HasForm's form
};

const OutputForm kForms[] = {
    {"sentence", {}, "Up time: # years, # days, # hours, # minutes, and # seconds.\n"},
    {"/a", {"/a"}, "# years\n# days\n# hours\n# minutes\n# seconds\n"},
    {"/f", {"/f", "%Y+%D %H:%M:%S"}, "#+# #:#:#"},
};

enum class Exhaustion { kOneAllocation, kFromThereOn };

// How the runs of one kind ended.
struct Tally {
  int allocations = 0;  // of a run that had them all
  int up_time = 0;
  int message = 0;
};

class ExhaustedRuns {
 public:
  explicit ExhaustedRuns(const std::string& folder)
      : folder_(folder), report_(folder + "/exhaustion-report") {}

  // Runs uptime with the arguments, failing the n-th allocation and, for
  // kFromThereOn, every later one, for n = 1, 2, ... until a run had no
  // allocation to fail.
  Tally FailEachInTurn(const std::vector<std::string>& arguments, const std::string& up_time,
                       Exhaustion exhaustion, const std::string& kind) {
    Tally tally;
    const Report clean = Run(arguments, exhaustion, 0);
    EXPECT_EQ(clean.result.status, 0) << kind;
    EXPECT_TRUE(HasForm(clean.result.out, up_time)) << kind << ": " << clean.result.out;
    EXPECT_EQ(clean.result.err, "") << kind;
    for (int n = exhaustion == Exhaustion::kFromThereOn ? 2 : 1; n <= kMaxAllocations; ++n) {
      const Report report = Run(arguments, exhaustion, n);
      const ProgramResult& result = report.result;
      const std::string what = kind + ", allocation " + std::to_string(n);
      EXPECT_EQ(result.err, "") << what;
      EXPECT_TRUE(Includes(clean.left, report.left)) << what << ": holds a block at its end";
      if (report.failed == 0) {
        // None left to fail: the run had them all.
        EXPECT_EQ(result.status, 0) << what;
        EXPECT_TRUE(HasForm(result.out, up_time)) << what << ": " << result.out;
        EXPECT_EQ(n - 1, clean.allocations) << what;
        tally.allocations = n - 1;
        return tally;
      }
      EXPECT_EQ(report.failed, n) << what;
      if (result.status == 0) {
        ++tally.up_time;
        EXPECT_TRUE(HasForm(result.out, up_time)) << what << ": " << result.out;
        continue;
      }
      ++tally.message;
      EXPECT_EQ(result.status, 255) << what << ": " << result.out;
      if (exhaustion == Exhaustion::kFromThereOn) {
        EXPECT_EQ(result.out, "") << what;
      } else {
        EXPECT_NE(std::find(kMessages.begin(), kMessages.end(), result.out), kMessages.end())
            << what << ": " << result.out;
      }
    }
    ADD_FAILURE() << kind << ": more than " << kMaxAllocations << " allocations";
    return tally;
  }

 private:
  static constexpr int kMaxAllocations = 2000;

  // What a run printed, and what the library saw of its heap.
  struct Report {
    ProgramResult result;
    int failed = 0;                   // the allocation failed first; 0 for none
    int allocations = 0;              // how many were asked for
    std::map<std::size_t, int> left;  // the blocks held at the end, by size
  };

  // Without a failure for n = 0.
  Report Run(const std::vector<std::string>& arguments, Exhaustion exhaustion, int n) {
    std::filesystem::remove(report_);
    const char* setting =
        exhaustion == Exhaustion::kOneAllocation ? "EXHAUST_MEMORY_AT" : "EXHAUST_MEMORY_FROM";
    Report report;
    report.result = RunProgram(UPTIME_EXE, arguments,
                               {{"LANG", "en_US.UTF-8"},
                                {"TZ", "UTC"},
                                {"EVENTLOG_DIR", folder_},
                                {"LD_PRELOAD", EXHAUST_MEMORY_LIBRARY},
                                {"EXHAUST_MEMORY_REPORT", report_},
                                {setting, std::to_string(n)}});
    std::ifstream in(report_);
    std::string what;
    long number = 0;
    std::size_t size = 0;
    while (in >> what >> number >> size) {
      if (what == "failed") report.failed = static_cast<int>(number);
      if (what == "allocations") report.allocations = static_cast<int>(number);
      if (what == "left") ++report.left[size];
      // Blocks it could not follow count as held.
      if (what == "untracked") ++report.left[0];
    }
    return report;
  }

  // True when every block of `part` has one of its size in `whole`.
  static bool Includes(const std::map<std::size_t, int>& whole,
                       const std::map<std::size_t, int>& part) {
    for (const auto& [size, count] : part) {
      const auto found = whole.find(size);
      if (found == whole.end() || found->second < count) return false;
    }
    return true;
  }

  std::string folder_;
  std::string report_;
};

TEST(MemoryExhaustion, EveryAllocationOfARunFailedInTurn) {
  SavedLogDir logs;
  logs.Add("PC1",
           "1 1600000000 info 6005 EventLog\n2 1600000000 info 6009 EventLog\n"
           "3 1600000100 info 7036 Srv\n");
  std::filesystem::copy_file(SAMPLE_EVTX, logs.path() + "/W7.evtx");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } kLogs[] = {
      {"this computer", {}},
      {".evt log", {"/s", "PC1"}},
      {".evtx log", {"/s", "W7"}},
  };
  ExhaustedRuns runs(logs.path());
  for (const auto& log : kLogs) {
    for (const OutputForm& form : kForms) {
      std::vector<std::string> arguments = form.arguments;
      arguments.insert(arguments.end(), log.arguments.begin(), log.arguments.end());
      const std::string kind = std::string(log.name) + ", " + form.name;
      const Tally one =
          runs.FailEachInTurn(arguments, form.up_time, Exhaustion::kOneAllocation, kind);
      const Tally onwards =
          runs.FailEachInTurn(arguments, form.up_time, Exhaustion::kFromThereOn, kind + " onwards");
      EXPECT_EQ(one.allocations, onwards.allocations) << kind;
      EXPECT_GT(one.message, 0) << kind;
      std::cout << kind << ": " << one.allocations << " allocations; one failed: " << one.up_time
                << " up time, " << one.message
                << " message; failed from there on: " << onwards.up_time << " up time, "
                << onwards.message << " silent -1\n";
    }
  }
}

}  // namespace
