// The option scan over any argument vector: the input's bytes split at NUL
// into arguments after the program name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "messages.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = {"uptime"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size != 0) arguments.push_back(current);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());

  RunOptions options;
  const ScanResult result = ScanOptions(argc, argv.data(), &options);
  const int status = ReportScanOutcome(result);

  // A scan that lets the run go on leaves a format that is one of the
  // arguments and a server name that is empty or names a computer.
  if (result.outcome == ScanOutcome::kRun) {
    if (status != 0) std::abort();
    if (options.separate_lines && options.user_format != nullptr) std::abort();
    if (options.user_format != nullptr) {
      bool found = false;
      for (int i = 1; i < argc; ++i)
        found = found || argv[static_cast<std::size_t>(i)] == options.user_format;
      if (!found) std::abort();
    }
    if (std::strncmp(ServerName(options), "\\\\", 2) != 0 && ServerName(options)[0] != '\0')
      std::abort();
  } else {
    const bool help = result.outcome == ScanOutcome::kHelp;
    if (status != (help ? 0 : -1) || result.argument == nullptr) std::abort();
  }
  return 0;
}
