/*
 * Finds a computer's saved log in the folder named by EVENTLOG_DIR and opens log files as record
 * sources. FindSavedLog yields a path, or an empty string when nothing fits; OpenLogFile chooses
 * the reader from a path's extension, and OpenWith opens the bytes before the reader that takes
 * them over.
 */
#include "saved_logs.h"

#include <cstdlib>

#include "evt_reader.h"
#include "evtx_reader.h"
#include "log_bytes.h"
#include "log_file.h"
#include "text_primitives.h"

bool IsThisComputer(const std::string& computer, const std::string& host_name) {
  if (computer.empty()) return true;
  if (!host_name.empty() && text::EqualsIgnoringAsciiCase(computer, host_name)) return true;
  for (const char* alias : {"localhost", "127.0.0.1", "::1"}) {
    if (text::EqualsIgnoringAsciiCase(computer, alias)) return true;
  }
  return false;
}

// No path separator passes, nor a leading dot, so a name that does adds no folder level to a path.
bool IsPlainComputerName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

// An exact match wins at once; otherwise the lowest in byte order, whatever the listing's order:
// for "web.evt", "WEB.evt" beats "Web.evt".
std::string MatchFileName(const std::vector<std::string>& names, const std::string& wanted) {
  std::string found;
  for (const std::string& name : names) {
    if (name == wanted) return name;
    if (text::EqualsIgnoringAsciiCase(name, wanted) && (found.empty() || name < found))
      found = name;
  }
  return found;
}

std::string FindSavedLog(const std::string& computer,
                         std::initializer_list<const char*> extensions) {
  const char* folder = std::getenv("EVENTLOG_DIR");
  if (folder == nullptr || folder[0] == '\0' || !IsPlainComputerName(computer)) return {};
  const std::string prefix = std::string(folder) + "/";
  std::vector<std::string> names;
  bool listed = false;
  // Earlier extensions take precedence, even when matched only by ignoring case.
  for (const char* extension : extensions) {
    // The exact name is tried first, so that a folder that may be entered
    // but not listed still serves it.
    const std::string exact = computer + extension;
    if (EntryExists(prefix + exact)) return prefix + exact;
    // After a failed listing, the next extension still gets its exact try.
    if (!listed && !ListFolder(folder, &names)) continue;
    listed = true;
    const std::string name = MatchFileName(names, exact);
    if (!name.empty()) return prefix + name;
  }
  return {};
}

bool HasExtension(const std::string& path, const std::string& extension) {
  // The strict comparison keeps the subtraction from wrapping and refuses a bare ".evtx".
  return path.size() > extension.size() &&
         text::EqualsIgnoringAsciiCase(path.substr(path.size() - extension.size()), extension);
}

namespace {

// Opens the file at path and the reader of its format over it.
template <typename Reader>
DWORD OpenWith(const std::string& path, std::unique_ptr<RecordSource>* log) {
  auto bytes = std::make_unique<FileBytes>();
  const DWORD error = bytes->Open(path);
  if (error != ERROR_SUCCESS) return error;
  auto reader = std::make_unique<Reader>(std::move(bytes));
  const DWORD opened = reader->Open();
  // On failure *log keeps what it held.
  if (opened == ERROR_SUCCESS) *log = std::move(reader);
  return opened;
}

}  // namespace

DWORD OpenEvtLog(const std::string& path, std::unique_ptr<RecordSource>* log) {
  return OpenWith<EvtReader>(path, log);
}

DWORD OpenEvtxLog(const std::string& path, std::unique_ptr<RecordSource>* log) {
  return OpenWith<EvtxReader>(path, log);
}

DWORD OpenLogFile(const std::string& path, std::unique_ptr<RecordSource>* log) {
  // "app.EVTX" goes to EvtxReader; "app.evtx.bak" goes to EvtReader, like any other ending.
  return HasExtension(path, ".evtx") ? OpenEvtxLog(path, log) : OpenEvtLog(path, log);
}
