// The stand-in's side of eventlog-rpc: starts the program for a computer
// and passes it calls, waiting for each answer no longer than a limit, so
// that a name that does not resolve or a server that does not answer costs
// seconds, not the network's minutes.
#ifndef UPTIME_PLATFORM_POSIX_RPC_HELPER_H
#define UPTIME_PLATFORM_POSIX_RPC_HELPER_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

class RpcHelper {
 public:
  RpcHelper() = default;
  RpcHelper(const RpcHelper&) = delete;
  RpcHelper& operator=(const RpcHelper&) = delete;
  // Closes the channel, on which the program disconnects and ends; one that
  // does not end at once is killed.
  ~RpcHelper();

  // Starts eventlog-rpc (beside the running program) for the computer and
  // waits for its connection. Returns ERROR_SUCCESS; RPC_S_SERVER_UNAVAILABLE
  // when the name has no address or the server does not answer in time;
  // ERROR_MOD_NOT_FOUND when the program or Samba's libraries are missing;
  // the error of a named password source that gave no password, before any
  // connection; SEC_E_NO_CREDENTIALS without a password and a usable
  // ticket; or the error the server refused the connection with.
  DWORD Connect(const std::string& computer);

  // Makes call `number` with the request's bytes and waits for the reply.
  // Returns ERROR_SUCCESS with the reply, or the error the call failed with
  // (RPC_S_SERVER_UNAVAILABLE when there was no reply in time); after a
  // failure the channel is closed.
  DWORD Call(std::uint32_t number, const std::vector<unsigned char>& request,
             std::vector<unsigned char>* reply);

 private:
  // Reads an answer's head and bytes before the deadline (a CLOCK_MONOTONIC
  // time in milliseconds). Returns ERROR_SUCCESS or the error it stands for.
  DWORD Answer(std::int64_t deadline, std::vector<unsigned char>* bytes);
  bool Receive(void* bytes, std::size_t count, std::int64_t deadline);
  void Stop();

  int channel_ = -1;
  pid_t program_ = -1;
};

#endif
