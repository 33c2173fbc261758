// A stand-in layer between the program and the platform, linked with the
// linker's --wrap: it can make any call fail in turn (UPTIME_FAULTS) and
// writes every acquisition, release and read to a ledger (UPTIME_LEDGER),
// so that tests count what a run took and gave back.
//
// UPTIME_FAULTS is a comma-separated list of rules, "Call[#n]=action":
//   Call      GetVersionExA, OpenEventLogA, ReadEventLogA, FormatMessageA, malloc,
//             fstat (the saved-log reader's questions about its open file)
//   #n        only the n-th call (from 1); without it, every call
//   action    fail:CODE   fail, with CODE as the last error (fstat: as errno;
//                         malloc: just fail)
//             platform:N  GetVersionExA succeeds but reports platform N
//
// malloc and free are the program's own: what a platform call allocates
// inside itself is its business, and reaches the ledger as that call's
// result (FormatMessageA's text) or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

extern "C" {
BOOL __real_GetVersionExA(LPOSVERSIONINFOA);
HANDLE __real_OpenEventLogA(LPCSTR, LPCSTR);
BOOL __real_ReadEventLogA(HANDLE, DWORD, DWORD, LPVOID, DWORD, DWORD*, DWORD*);
BOOL __real_CloseEventLog(HANDLE);
DWORD __real_FormatMessageA(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*);
HLOCAL __real_LocalFree(HLOCAL);
int __real_fstat(int, struct stat*);
void* __real_malloc(std::size_t);
void __real_free(void*);
}

namespace {

enum Call {
  kGetVersionEx,
  kOpenEventLog,
  kReadEventLog,
  kFormatMessage,
  kMalloc,
  kFstat,
  kCallCount
};
constexpr const char* kCallNames[kCallCount] = {"GetVersionExA",  "OpenEventLogA", "ReadEventLogA",
                                                "FormatMessageA", "malloc",        "fstat"};

struct Rule {
  int nth = 0;  // 0: every call
  bool fail = false;
  unsigned long code = 0;
  bool platform = false;
  unsigned long platform_id = 0;
};

Rule g_rules[kCallCount];
int g_calls[kCallCount];
bool g_parsed = false;

// Kept without the heap: the heap is what is being watched.
void* g_heap_blocks[64];

// How deep the program is inside the platform's own calls.
int g_platform_depth = 0;

// Marks the span of one call of the platform.
class InsidePlatform {
 public:
  InsidePlatform() { ++g_platform_depth; }
  ~InsidePlatform() { --g_platform_depth; }
  InsidePlatform(const InsidePlatform&) = delete;
  InsidePlatform& operator=(const InsidePlatform&) = delete;
};

void ParseRules() {
  if (g_parsed) return;
  g_parsed = true;
  const char* rules = std::getenv("UPTIME_FAULTS");
  if (rules == nullptr) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s", rules);
  char* saved = nullptr;
  for (char* item = strtok_r(text, ",", &saved); item != nullptr;
       item = strtok_r(nullptr, ",", &saved)) {
    char* equals = std::strchr(item, '=');
    if (equals == nullptr) continue;
    *equals = '\0';
    const char* action = equals + 1;
    char* hash = std::strchr(item, '#');
    int nth = 0;
    if (hash != nullptr) {
      *hash = '\0';
      nth = std::atoi(hash + 1);
    }
    for (int call = 0; call < kCallCount; ++call) {
      if (std::strcmp(item, kCallNames[call]) != 0) continue;
      Rule& rule = g_rules[call];
      rule.nth = nth;
      if (std::strncmp(action, "fail", 4) == 0) {
        rule.fail = true;
        rule.code = action[4] == ':' ? std::strtoul(action + 5, nullptr, 0) : 0;
      } else if (std::strncmp(action, "platform:", 9) == 0) {
        rule.platform = true;
        rule.platform_id = std::strtoul(action + 9, nullptr, 0);
      }
    }
  }
}

// Counts the call; returns its rule when this call is one the rule hits.
const Rule* RuleFor(Call call) {
  ParseRules();
  const int number = ++g_calls[call];
  const Rule& rule = g_rules[call];
  if (!rule.fail && !rule.platform) return nullptr;
  return rule.nth == 0 || rule.nth == number ? &rule : nullptr;
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
  const char* path = std::getenv("UPTIME_LEDGER");
  if (path == nullptr) return;
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
  line[length++] = '\n';
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = write(fd, line, static_cast<std::size_t>(length));
  (void)written;
  close(fd);
}

}  // namespace

extern "C" {

BOOL __wrap_GetVersionExA(LPOSVERSIONINFOA info) {
  const Rule* rule = RuleFor(kGetVersionEx);
  if (rule != nullptr && rule->fail) {
    SetLastError(static_cast<DWORD>(rule->code));
    Record("GetVersionExA fail %lu", rule->code);
    return FALSE;
  }
  const BOOL ok = [&] {
    InsidePlatform inside;
    return __real_GetVersionExA(info);
  }();
  if (ok && rule != nullptr && rule->platform)
    info->dwPlatformId = static_cast<DWORD>(rule->platform_id);
  Record("GetVersionExA %s", ok ? "ok" : "fail");
  return ok;
}

HANDLE __wrap_OpenEventLogA(LPCSTR server, LPCSTR source) {
  const Rule* rule = RuleFor(kOpenEventLog);
  if (rule != nullptr && rule->fail) {
    SetLastError(static_cast<DWORD>(rule->code));
    Record("OpenEventLogA fail %lu", rule->code);
    return nullptr;
  }
  HANDLE handle = [&] {
    InsidePlatform inside;
    return __real_OpenEventLogA(server, source);
  }();
  if (handle != nullptr) {
    Record("OpenEventLogA %p", handle);
  } else {
    Record("OpenEventLogA fail %u", GetLastError());
  }
  return handle;
}

BOOL __wrap_ReadEventLogA(HANDLE log, DWORD flags, DWORD offset, LPVOID buffer, DWORD size,
                          DWORD* read, DWORD* needed) {
  const Rule* rule = RuleFor(kReadEventLog);
  if (rule != nullptr && rule->fail) {
    *read = 0;
    *needed = 0;
    SetLastError(static_cast<DWORD>(rule->code));
    Record("ReadEventLogA %u %u fail %lu", flags, offset, rule->code);
    return FALSE;
  }
  const BOOL ok = [&] {
    InsidePlatform inside;
    return __real_ReadEventLogA(log, flags, offset, buffer, size, read, needed);
  }();
  if (ok) {
    Record("ReadEventLogA %u %u ok", flags, offset);
  } else {
    Record("ReadEventLogA %u %u fail %u", flags, offset, GetLastError());
  }
  return ok;
}

BOOL __wrap_CloseEventLog(HANDLE log) {
  const BOOL ok = [&] {
    InsidePlatform inside;
    return __real_CloseEventLog(log);
  }();
  Record("CloseEventLog %p %s", log, ok ? "ok" : "fail");
  return ok;
}

DWORD __wrap_FormatMessageA(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPSTR buffer,
                            DWORD size, va_list* arguments) {
  const Rule* rule = RuleFor(kFormatMessage);
  if (rule != nullptr && rule->fail) {
    SetLastError(static_cast<DWORD>(rule->code));
    Record("FormatMessageA %u fail %lu", id, rule->code);
    return 0;
  }
  const DWORD length = [&] {
    InsidePlatform inside;
    return __real_FormatMessageA(flags, source, id, language, buffer, size, arguments);
  }();
  if (length != 0) {
    Record("FormatMessageA %u %p", id, static_cast<void*>(*reinterpret_cast<LPSTR*>(buffer)));
  } else {
    Record("FormatMessageA %u none", id);
  }
  return length;
}

HLOCAL __wrap_LocalFree(HLOCAL block) {
  Record("LocalFree %p", block);
  InsidePlatform inside;
  return __real_LocalFree(block);
}

// Not written to the ledger: it takes nothing, and its failure reaches the
// ledger as the failure of the platform call that asked.
int __wrap_fstat(int fd, struct stat* info) {
  const Rule* rule = RuleFor(kFstat);
  if (rule != nullptr && rule->fail) {
    errno = static_cast<int>(rule->code);
    return -1;
  }
  return __real_fstat(fd, info);
}

void* __wrap_malloc(std::size_t size) {
  if (g_platform_depth > 0) return __real_malloc(size);
  const Rule* rule = RuleFor(kMalloc);
  if (rule != nullptr && rule->fail) {
    Record("malloc %zu fail", size);
    return nullptr;
  }
  void* block = __real_malloc(size);
  for (void*& slot : g_heap_blocks) {
    if (slot == nullptr) {
      slot = block;
      break;
    }
  }
  Record("malloc %zu %p", size, block);
  return block;
}

void __wrap_free(void* block) {
  if (block != nullptr) {
    for (void*& slot : g_heap_blocks) {
      if (slot == block) {
        slot = nullptr;
        Record("free %p", block);
        break;
      }
    }
  }
  __real_free(block);
}

}  // extern "C"
