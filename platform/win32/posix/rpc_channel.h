/* The messages between the event log stand-in and eventlog-rpc, the
 * program that holds its connection to another computer. Both ends run
 * on this host, so words are in its own byte order. C and C++ read it. */
#ifndef UPTIME_PLATFORM_POSIX_RPC_CHANNEL_H
#define UPTIME_PLATFORM_POSIX_RPC_CHANNEL_H

#include <stdint.h>

/* The program's name, looked up beside the running program. */
#define RPC_CHANNEL_PROGRAM "eventlog-rpc"

/* Every message from eventlog-rpc begins with these three words: what
 * happened, its NTSTATUS where there is one, and how many bytes follow.
 * The first message says whether the connection stands; each later one
 * answers one call. */
enum {
  kRpcChannelDone = 0,     /* the call's reply bytes follow */
  kRpcChannelNtStatus = 1, /* the connection or the call failed with the NTSTATUS */
  kRpcChannelUnreachable =
      2, /* the name has no address, or the server sent more than a reply can hold */
  kRpcChannelNoLibrary = 3, /* a library of Samba's could not be loaded */
  kRpcChannelNoMemory = 4,
  kRpcChannelSystemError = 5 /* failed before connecting with the system error code */
};

/* A call is two words, its number and the size of its request, and the
 * request's bytes. */
#define RPC_CHANNEL_MAX_REQUEST 4096u
#define RPC_CHANNEL_MAX_REPLY (1024u * 1024u)

#endif
