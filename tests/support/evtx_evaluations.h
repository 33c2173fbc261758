// The two ways the .evtx reader reads a field's value held to the same
// record: the general way alone and the walk's, which takes the quick way
// where it can.
#ifndef UPTIME_TESTS_EVTX_EVALUATIONS_H
#define UPTIME_TESTS_EVTX_EVALUATIONS_H

#include <string>
#include <vector>

// Reads the log both ways, newest record first as uptime does, and
// compares the open, the record numbers, and each read's outcome and bytes
// until a read fails. Empty when they agree, else the first difference.
std::string EvaluationsDiffer(const std::vector<unsigned char>& log);

#endif
