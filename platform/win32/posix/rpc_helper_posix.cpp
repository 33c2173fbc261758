#include "rpc_helper_posix.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eventlog_calls.h"
#include "rpc_channel.h"

extern char** environ;

namespace {

// The platform's message on standard output names no file; the file that
// is missing, and where it was looked for, is said here.
void SayWhyNoHelper(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
}

// Looking the name up, connecting, logging on and binding to the service:
// a server that answers at all does it in well under a second.
constexpr std::int64_t kConnectLimitMs = 5000;
// One call's reply, up to half a megabyte of records.
constexpr std::int64_t kCallLimitMs = 10000;
// How long a closed program may take to leave before it is killed.
constexpr std::int64_t kExitLimitMs = 2000;

std::int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// eventlog-rpc where the package installs it, in its private folder
// RPC_HELPER_DIR (relative to the running program's), else in the running
// program's own folder, as in the build tree; never from a search path:
// the program that holds the user's credentials is the one built with
// this one. The private folder comes first, so that an installed program
// never starts an unrelated one that happens to lie beside it. Empty, with
// why on standard error, when neither holds it.
std::string ProgramPath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    SayWhyNoHelper(
        std::string("cannot look for " RPC_CHANNEL_PROGRAM ": /proc/self/exe cannot be read (") +
        std::strerror(errno) + "; is /proc mounted?)");
    return {};
  }
  const std::string path(self, static_cast<std::size_t>(length));
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string installed = folder + RPC_HELPER_DIR "/" RPC_CHANNEL_PROGRAM;
  if (access(installed.c_str(), X_OK) == 0) return installed;
  const std::string beside = folder + RPC_CHANNEL_PROGRAM;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  SayWhyNoHelper("no " RPC_CHANNEL_PROGRAM " to ask the server with: looked for " + installed +
                 " and " + beside);
  return {};
}

// True for PASSWD_FD naming standard input ("0", "00", ...).
bool NamesStandardInput(const char* descriptor) {
  if (descriptor == nullptr || *descriptor == '\0') return false;
  for (const char* at = descriptor; *at != '\0'; ++at) {
    if (*at != '0') return false;
  }
  return true;
}

// The environment for eventlog-rpc. Its standard input is the channel, so
// a password on this program's standard input (PASSWD_FD=0) goes to it as
// a copy under another number, which PASSWD_FD then names; a closed one
// stays a descriptor that is not open. Sets *copy to the copy to close
// after the start, or -1.
std::vector<char*> ProgramEnvironment(std::string* setting, int* copy) {
  *copy = -1;
  const bool moved = NamesStandardInput(std::getenv("PASSWD_FD"));
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!moved || std::strncmp(*variable, "PASSWD_FD=", 10) != 0) variables.push_back(*variable);
  }
  variables.push_back(nullptr);
  if (!moved) return variables;
  // The copy comes last, with the room for its setting taken before: once
  // it is made, nothing may fail and leave it open.
  setting->reserve(32);
  variables.reserve(variables.size() + 1);
  *copy = fcntl(STDIN_FILENO, F_DUPFD, 3);
  char text[32];
  std::snprintf(text, sizeof text, "PASSWD_FD=%d", *copy);
  setting->assign(text);
  variables.insert(variables.begin(), setting->data());
  return variables;
}

}  // namespace

RpcHelper::~RpcHelper() { Stop(); }

void RpcHelper::Stop() {
  if (channel_ >= 0) close(channel_);
  channel_ = -1;
  if (program_ <= 0) return;
  const std::int64_t deadline = NowMs() + kExitLimitMs;
  while (waitpid(program_, nullptr, WNOHANG) == 0) {
    if (NowMs() >= deadline) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
      break;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  program_ = -1;
}

DWORD RpcHelper::Connect(const std::string& computer) {
  const std::string program = ProgramPath();
  if (program.empty()) return ERROR_MOD_NOT_FOUND;
  char* const arguments[] = {const_cast<char*>(RPC_CHANNEL_PROGRAM),
                             const_cast<char*>(computer.c_str()), nullptr};
  std::string setting;
  int input_copy = -1;
  std::vector<char*> variables = ProgramEnvironment(&setting, &input_copy);
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    if (input_copy >= 0) close(input_copy);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  posix_spawn_file_actions_t actions;
  int spawned = posix_spawn_file_actions_init(&actions);
  if (spawned == 0) spawned = posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  if (spawned == 0) spawned = posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  pid_t started = -1;
  if (spawned == 0)
    spawned =
        posix_spawn(&started, program.c_str(), &actions, nullptr, arguments, variables.data());
  posix_spawn_file_actions_destroy(&actions);
  if (input_copy >= 0) close(input_copy);
  close(ends[1]);
  channel_ = ends[0];
  if (spawned != 0) {
    SayWhyNoHelper("cannot start " + program + ": " + std::strerror(spawned));
    Stop();
    return spawned == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_MOD_NOT_FOUND;
  }
  program_ = started;
  std::vector<unsigned char> none;
  return Answer(NowMs() + kConnectLimitMs, &none);
}

DWORD RpcHelper::Call(std::uint32_t number, const std::vector<unsigned char>& request,
                      std::vector<unsigned char>* reply) {
  if (channel_ < 0) return RPC_S_SERVER_UNAVAILABLE;
  std::vector<unsigned char> message(8);
  const std::uint32_t head[2] = {number, static_cast<std::uint32_t>(request.size())};
  std::memcpy(message.data(), head, sizeof head);
  message.insert(message.end(), request.begin(), request.end());
  // The request is small and the program reads every one before it
  // answers, so the socket's buffer takes it at once.
  if (send(channel_, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
      static_cast<ssize_t>(message.size())) {
    Stop();
    return RPC_S_SERVER_UNAVAILABLE;
  }
  return Answer(NowMs() + kCallLimitMs, reply);
}

DWORD RpcHelper::Answer(std::int64_t deadline, std::vector<unsigned char>* bytes) {
  std::uint32_t head[3] = {};
  bool answered = Receive(head, sizeof head, deadline) && head[2] <= RPC_CHANNEL_MAX_REPLY;
  if (answered) {
    bytes->resize(head[2]);
    answered = Receive(bytes->data(), bytes->size(), deadline);
  }
  if (!answered) {
    // Still waiting for the server, or gone: either way it is given up.
    if (program_ > 0) kill(program_, SIGKILL);
    Stop();
    return RPC_S_SERVER_UNAVAILABLE;
  }
  DWORD error = ERROR_SUCCESS;
  switch (head[0]) {
    case kRpcChannelDone:
      break;
    case kRpcChannelNtStatus:
      error = eventlog_calls::ErrorOfStatus(head[1]);
      break;
    case kRpcChannelNoLibrary:
      error = ERROR_MOD_NOT_FOUND;
      break;
    case kRpcChannelNoMemory:
      error = ERROR_NOT_ENOUGH_MEMORY;
      break;
    case kRpcChannelSystemError:
      error = head[1] != ERROR_SUCCESS ? head[1] : RPC_S_SERVER_UNAVAILABLE;
      break;
    default:
      error = RPC_S_SERVER_UNAVAILABLE;
      break;
  }
  if (error != ERROR_SUCCESS) Stop();
  return error;
}

bool RpcHelper::Receive(void* bytes, std::size_t count, std::int64_t deadline) {
  auto* at = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd ready{channel_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t got = recv(channel_, at, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}
