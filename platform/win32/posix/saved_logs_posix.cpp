/*
 * Turns a computer's name into the path of a log file saved from it. FindSavedLog turns away a
 * name that IsPlainComputerName rejects before it opens the folder, then keeps one candidate per
 * rank in a single pass and returns the best. Nothing is kept between calls.
 */
#include "saved_logs.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

bool IsPlainComputerName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

bool IsThisComputer(const std::string& name) {
  if (name.empty()) return true;
  // One byte is held back, so a host name cut to fit still ends in NUL.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && strcasecmp(name.c_str(), host) == 0) return true;
  for (const char* alias : {"localhost", "127.0.0.1", "::1"}) {
    if (strcasecmp(name.c_str(), alias) == 0) return true;
  }
  return false;
}

std::string FindSavedLog(const std::string& computer) {
  const char* folder = std::getenv("EVENTLOG_DIR");
  if (folder == nullptr || folder[0] == '\0' || !IsPlainComputerName(computer)) return {};
  DIR* directory = opendir(folder);
  if (directory == nullptr) return {};
  // Best first: .evtx exact, .evtx in another case, .evt exact, .evt in another case.
  const std::string wanted[2] = {computer + ".evtx", computer + ".evt"};
  std::string found[4];
  while (const dirent* entry = readdir(directory)) {
    for (int format = 0; format < 2; ++format) {
      if (strcasecmp(entry->d_name, wanted[format].c_str()) != 0) continue;
      // For the computer srv, SRV.evt gives 2 * 1 + 1 = 3, the last choice, and srv.evtx gives 0.
      const int rank = 2 * format + (wanted[format] == entry->d_name ? 0 : 1);
      // Of several names in other cases, the first in byte order, whatever
      // order the folder lists them in.
      if (found[rank].empty() || std::strcmp(entry->d_name, found[rank].c_str()) < 0) found[rank] = entry->d_name;
    }
  }
  closedir(directory);
  for (const std::string& name : found) {
    if (!name.empty()) return std::string(folder) + "/" + name;
  }
  return {};
}

bool IsXmlLogPath(const std::string& path) {
  // The length check keeps size() - 5 from wrapping and rules out a bare ".evtx".
  return path.size() > 5 && strcasecmp(path.c_str() + path.size() - 5, ".evtx") == 0;
}
