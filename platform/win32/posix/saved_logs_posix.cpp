#include "saved_logs.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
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
  const std::string wanted = computer + ".evt";
  DIR* directory = opendir(folder);
  if (directory == nullptr) return {};
  std::string found;
  while (const dirent* entry = readdir(directory)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
      found = std::string(folder) + "/" + entry->d_name;
      break;
    }
  }
  closedir(directory);
  return found;
}
