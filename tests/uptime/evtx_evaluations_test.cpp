// The .evtx reader's two ways of reading a field's value held to the same
// records on the real logs and on the fuzzer's seeds. Every log the other
// tests craft is held to it as it is written (WriteCraftedLog), and so is
// every input of the fuzz target.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "evtx_evaluations.h"
#include "evtx_seal.h"
#include "saved_log_dir.h"

namespace {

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
      EXPECT_EQ(EvaluationsDiffer(log), "") << entry.path();
      ++logs;
    }
    EXPECT_GT(logs, 0) << "no .evtx in " << f.folder;
  }
}

}  // namespace
