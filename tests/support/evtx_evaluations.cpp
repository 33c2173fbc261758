/*
 * Reads one log with two EvtxReaders, one left at its default evaluation and one held to the
 * general way, and stops at the first point where they part. Opening comes first, then the record
 * numbers, then the records from the newest back.
 */
#include "evtx_evaluations.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <windows.h>

#include "evtx_reader.h"
#include "log_bytes.h"

EvaluationsCompared CompareEvaluations(const std::vector<unsigned char>& log) {
  EvaluationsCompared compared;
  EvtxReader quick(std::make_unique<MemoryBytes>(log));
  EvtxReader general(std::make_unique<MemoryBytes>(log), evtx::Evaluation::kGeneralOnly);
  const DWORD opened = quick.Open();
  // The error codes themselves are compared. A log that both refuse with the same code is no
  // difference; opened then stays false.
  if (general.Open() != opened) {
    compared.difference = "one way opens the log, the other does not";
    return compared;
  }
  compared.opened = opened == ERROR_SUCCESS;
  if (!compared.opened) return compared;
  // Needed before the loop, which takes its record numbers from the quick reader alone.
  if (quick.OldestNumber() != general.OldestNumber() || quick.Count() != general.Count()) {
    compared.difference = "the ways hold other record numbers";
    return compared;
  }
  std::vector<unsigned char> quick_out, general_out;
  for (std::uint32_t i = 0; i < quick.Count(); ++i) {
    const std::uint32_t number = quick.NewestNumber() - i;
    std::uint32_t quick_length = 0, general_length = 0;
    const DWORD quick_read = quick.WriteAnsi(number, &quick_out, 0, &quick_length);
    const DWORD general_read = general.WriteAnsi(number, &general_out, 0, &general_length);
    const std::string record = "record " + std::to_string(number) + ": ";
    if (quick_read != general_read) {
      compared.difference = record + "the quick way's read ends with " +
                            std::to_string(quick_read) + ", the general way's with " +
                            std::to_string(general_read);
      return compared;
    }
    // Both failed alike, so this is agreement too; records tells how many were read before.
    if (quick_read != ERROR_SUCCESS) return compared;
    // The lengths go first, so memcmp runs only over a length both reads reported.
    if (quick_length != general_length ||
        std::memcmp(quick_out.data(), general_out.data(), quick_length) != 0) {
      compared.difference = record + "the ways write other bytes";
      return compared;
    }
    ++compared.records;
  }
  return compared;
}
