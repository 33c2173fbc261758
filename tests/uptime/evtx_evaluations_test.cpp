// The .evtx reader's two ways of reading a field's value held to the same
// records on the real logs and on the fuzzer's seeds. Every log the other
// tests craft is held to it as it is written (WriteCraftedLog), and so is
// every input of the fuzz target.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evtx_evaluations.h"
#include "evtx_seal.h"
#include "saved_log_dir.h"

namespace {

// The seeds on which neither way reads a record, and whether they open.
// Two ways that agree on no record are held to nothing: every other log
// must have records that both read alike.
const std::map<std::string, bool> kWithoutRecords = {
    {"header-only.evtx", false},
    {"leak-chunk-header-size.evtx", false},
    {"leak-record-xml.evtx", false},
    {"empty-chunk.evtx", true},                 // an empty log
    {"nested-value-without-parts.evtx", true},  // its newest record has no creation time
    {"stray-system-and-times.evtx", true},      // its newest record's date does not exist
};

TEST(EvtxEvaluations, AgreeOnTheRealLogsAndTheFuzzerSeeds) {
  const struct {
    const char* folder;
    bool sealed;  // as the fuzz target seals its inputs, so changes reach the records
  } folders[] = {{PROJECT_DIR "/tests/data", false},
                 {PROJECT_DIR "/tests/fuzz/corpus/evtx_log", true}};
  for (const auto& f : folders) {
    int logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder)) {
      if (entry.path().extension() != ".evtx") continue;
      std::vector<unsigned char> log = ReadLogFile(entry.path());
      if (f.sealed) SealEvtx(&log);
      const EvaluationsCompared compared = CompareEvaluations(log);
      EXPECT_EQ(compared.difference, "") << entry.path();
      const auto without = kWithoutRecords.find(entry.path().filename());
      if (without == kWithoutRecords.end()) {
        EXPECT_TRUE(compared.opened) << entry.path();
        EXPECT_GT(compared.records, 0u) << entry.path() << ": no record compared";
      } else {
        EXPECT_EQ(compared.opened, without->second) << entry.path();
        EXPECT_EQ(compared.records, 0u) << entry.path();
      }
      ++logs;
    }
    EXPECT_GT(logs, 0) << "no .evtx in " << f.folder;
  }
}

}  // namespace
