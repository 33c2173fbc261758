// Runs of the built uptime under a chosen language and a fixed clock.
#ifndef UPTIME_TESTS_UPTIME_RUNS_H
#define UPTIME_TESTS_UPTIME_RUNS_H

#include <string>
#include <vector>

#include "run_program.h"

// The fixed "now" of the runs: 2023-11-15 00:00:00 UTC.
constexpr long long kFixedNow = 1700006400;
constexpr const char* kFixedNowText = "2023-11-15 00:00:00";

struct UptimeRun {
  std::string program = UPTIME_EXE;
  std::string lang = "en_US.UTF-8";
  std::string eventlog_dir;
  std::string faults;  // UPTIME_FAULTS, for the program with the fault layer
  std::string ledger;  // UPTIME_LEDGER
  std::string trace;   // EVENTLOG_TRACE
  bool fixed_clock = true;
};

// A run of the program with the fault layer, writing down what it takes.
inline UptimeRun WithLedger(const std::string& ledger, const std::string& eventlog_dir,
                            const std::string& faults = "") {
  UptimeRun run;
  run.program = UPTIME_FAULTS_EXE;
  run.ledger = ledger;
  run.eventlog_dir = eventlog_dir;
  run.faults = faults;
  return run;
}

inline ProgramResult RunUptime(const UptimeRun& run, const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> environment = {{"LANG", run.lang},
                                                    {"EVENTLOG_DIR", run.eventlog_dir},
                                                    {"UPTIME_FAULTS", run.faults},
                                                    {"UPTIME_LEDGER", run.ledger},
                                                    {"EVENTLOG_TRACE", run.trace},
                                                    {"TZ", "UTC"}};
  if (run.fixed_clock) {
    environment["LD_PRELOAD"] = FAKETIME_LIBRARY;
    environment["FAKETIME"] = kFixedNowText;
    environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  }
  return RunProgram(run.program, arguments, environment);
}

#endif
