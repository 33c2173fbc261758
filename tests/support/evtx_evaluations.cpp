#include "evtx_evaluations.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <windows.h>

#include "evtx_reader.h"
#include "log_bytes.h"

std::string EvaluationsDiffer(const std::vector<unsigned char>& log) {
  EvtxReader quick(std::make_unique<MemoryBytes>(log));
  EvtxReader general(std::make_unique<MemoryBytes>(log), evtx::Evaluation::kGeneralOnly);
  const DWORD opened = quick.Open();
  if (general.Open() != opened) return "one way opens the log, the other does not";
  if (opened != ERROR_SUCCESS) return "";
  if (quick.OldestNumber() != general.OldestNumber() || quick.Count() != general.Count())
    return "the ways hold other record numbers";
  std::vector<unsigned char> quick_out, general_out;
  for (std::uint32_t i = 0; i < quick.Count(); ++i) {
    const std::uint32_t number = quick.NewestNumber() - i;
    std::uint32_t quick_length = 0, general_length = 0;
    const DWORD quick_read = quick.WriteAnsi(number, &quick_out, 0, &quick_length);
    const DWORD general_read = general.WriteAnsi(number, &general_out, 0, &general_length);
    const auto record = [number] { return "record " + std::to_string(number) + ": "; };
    if (quick_read != general_read) {
      return record() + "the quick way's read ends with " + std::to_string(quick_read) +
             ", the general way's with " + std::to_string(general_read);
    }
    if (quick_read != ERROR_SUCCESS) return "";
    if (quick_length != general_length ||
        std::memcmp(quick_out.data(), general_out.data(), quick_length) != 0) {
      return record() + "the ways write other bytes";
    }
  }
  return "";
}
