// The two ways the .evtx reader reads a field's value held to the same
// record: the general way alone and the walk's, which takes the quick way
// where it can.
#ifndef UPTIME_TESTS_EVTX_EVALUATIONS_H
#define UPTIME_TESTS_EVTX_EVALUATIONS_H

#include <cstdint>
#include <string>
#include <vector>

struct EvaluationsCompared {
  std::string difference;     // the first; empty when the ways agree
  bool opened = false;        // by both ways
  std::uint32_t records = 0;  // read alike by both
};

// Reads the log both ways, newest record first as uptime does, and
// compares the open, the record numbers, and each read's outcome and bytes
// until a read fails.
EvaluationsCompared CompareEvaluations(const std::vector<unsigned char>& log);

// The first difference, or empty when the ways agree.
inline std::string EvaluationsDiffer(const std::vector<unsigned char>& log) {
  return CompareEvaluations(log).difference;
}

#endif
