/* eventlog-rpc COMPUTER: holds a connection to the event log service of
 * another computer (its DCE/RPC interface over the SMB pipe \pipe\eventlog)
 * for the event log stand-in, which starts it with a socket as standard
 * input and output, sends it calls and waits for each answer with a time
 * limit of its own. A process of its own, so that a server that never
 * answers costs the caller its limit and no more, and so that Samba's
 * libraries, loaded here at run time, never enter a program that does not
 * ask another computer. Written in C: Samba's headers are C.
 *
 * The credentials are exactly the ones the environment gives: USER with the
 * password from PASSWD_FILE, PASSWD_FD or PASSWD when one is named, else the
 * Kerberos ticket cache. A named password source that cannot be read ends
 * the program before any logon is tried: a logon without the password the
 * user meant counts against the account. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <talloc.h>
#include <tevent.h>
#include <util/data_blob.h>
#include <core/ntstatus.h>
#include <credentials.h>
#include <param.h>
#include <dcerpc.h>
#include <rpc_common.h>

#include "rpc_channel.h"
/* The system error codes of the failures found before connecting. Samba's
 * headers name two of them as its own WERROR values. */
#undef ERROR_INVALID_PARAMETER
#undef ERROR_INSUFFICIENT_BUFFER
#include "win32_errors.h"

/* Each call waits at most this long for the server; the caller's own
 * limit is shorter still. */
enum { kCallTimeoutSeconds = 20 };
/* A password source gets this long to deliver, inside the caller's limit
 * for the connection. */
enum { kPasswordLimitMs = 3000 };
/* The longest password taken; a longer line is no password anyone typed. */
enum { kMaxPassword = 1024 };

/* Samba's functions, found by name in the libraries of samba-libs,
 * libtalloc2 and libtevent0. */
struct Samba {
  void* libraries[6];
  __typeof__(talloc_named_const)* talloc_named_const;
  __typeof__(_talloc_free)* free_memory;
  __typeof__(tevent_context_init)* tevent_context_init;
  void (*tevent_loop_allow_nesting)(
      struct tevent_context* events); /* declared only for old callers */
  __typeof__(loadparm_init_global)* loadparm_init_global;
  __typeof__(cli_credentials_init)* cli_credentials_init;
  __typeof__(cli_credentials_guess)* cli_credentials_guess;
  __typeof__(cli_credentials_set_conf)* cli_credentials_set_conf;
  __typeof__(cli_credentials_parse_string)* cli_credentials_parse_string;
  __typeof__(cli_credentials_set_password)* cli_credentials_set_password;
  __typeof__(cli_credentials_set_kerberos_state)* cli_credentials_set_kerberos_state;
  __typeof__(dcerpc_init)* dcerpc_init;
  __typeof__(dcerpc_pipe_connect)* dcerpc_pipe_connect;
  __typeof__(dcerpc_binding_handle_set_timeout)* set_timeout;
  __typeof__(dcerpc_binding_handle_raw_call)* raw_call;
};

/* Library file names with the interface version this program was built
 * against: another version is another library. */
static const char* const kLibraries[] = {
    "libtalloc.so.2",           "libtevent.so.0",
    "libsamba-hostconfig.so.0", "libsamba-credentials.so.1",
    "libdcerpc.so.0",           "libdcerpc-binding.so.0",
};

struct Symbol {
  int library;
  const char* name;
  size_t offset;
};

#define SYMBOL(library, name, field) \
  { library, name, offsetof(struct Samba, field) }
static const struct Symbol kSymbols[] = {
    SYMBOL(0, "talloc_named_const", talloc_named_const),
    SYMBOL(0, "_talloc_free", free_memory),
    SYMBOL(1, "tevent_context_init", tevent_context_init),
    SYMBOL(1, "tevent_loop_allow_nesting", tevent_loop_allow_nesting),
    SYMBOL(2, "loadparm_init_global", loadparm_init_global),
    SYMBOL(3, "cli_credentials_init", cli_credentials_init),
    SYMBOL(3, "cli_credentials_guess", cli_credentials_guess),
    SYMBOL(3, "cli_credentials_set_conf", cli_credentials_set_conf),
    SYMBOL(3, "cli_credentials_parse_string", cli_credentials_parse_string),
    SYMBOL(3, "cli_credentials_set_password", cli_credentials_set_password),
    SYMBOL(3, "cli_credentials_set_kerberos_state", cli_credentials_set_kerberos_state),
    SYMBOL(4, "dcerpc_init", dcerpc_init),
    SYMBOL(4, "dcerpc_pipe_connect", dcerpc_pipe_connect),
    SYMBOL(5, "dcerpc_binding_handle_set_timeout", set_timeout),
    SYMBOL(5, "dcerpc_binding_handle_raw_call", raw_call),
};
#undef SYMBOL

/* The event log interface: 82273fdc-e32a-18c3-3f78-827929dc23ea, 0.0. */
static const struct ndr_interface_table kEventLogInterface = {
    .name = "eventlog",
    .syntax_id =
        {.uuid = {0x82273fdc, 0xe32a, 0x18c3, {0x3f, 0x78}, {0x82, 0x79, 0x29, 0xdc, 0x23, 0xea}},
         .if_version = 0},
};

static bool WriteAll(const void* bytes, size_t count) {
  const unsigned char* at = bytes;
  while (count > 0) {
    const ssize_t written = send(STDOUT_FILENO, at, count, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    count -= (size_t)written;
  }
  return true;
}

static bool ReadAll(void* bytes, size_t count) {
  unsigned char* at = bytes;
  while (count > 0) {
    const ssize_t got = read(STDIN_FILENO, at, count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    count -= (size_t)got;
  }
  return true;
}

static bool Answer(uint32_t kind, uint32_t code, const void* bytes, uint32_t count) {
  const uint32_t head[3] = {kind, code, count};
  return WriteAll(head, sizeof head) && (count == 0 || WriteAll(bytes, count));
}

/* Prints why a library could not be used; the caller reports the missing
 * module. */
static bool LoadSamba(struct Samba* samba) {
  for (size_t i = 0; i < sizeof kLibraries / sizeof kLibraries[0]; ++i) {
    samba->libraries[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (samba->libraries[i] == NULL) {
      fprintf(stderr, "eventlog-rpc: %s (install samba-libs to read the logs of other computers)\n",
              dlerror());
      return false;
    }
  }
  for (size_t i = 0; i < sizeof kSymbols / sizeof kSymbols[0]; ++i) {
    void* found = dlsym(samba->libraries[kSymbols[i].library], kSymbols[i].name);
    if (found == NULL) {
      fprintf(stderr, "eventlog-rpc: %s has no %s\n", kLibraries[kSymbols[i].library],
              kSymbols[i].name);
      return false;
    }
    memcpy((char*)samba + kSymbols[i].offset, &found, sizeof found);
  }
  return true;
}

/* The computer's first address, as text: Samba is handed the address, not
 * the name, so that it looks up nothing by broadcast. */
static bool Resolve(const char* computer, char* address, size_t size) {
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  struct addrinfo* found = NULL;
  if (getaddrinfo(computer, "445", &hints, &found) != 0) return false;
  const int failed = getnameinfo(found->ai_addr, found->ai_addrlen, address, (socklen_t)size, NULL,
                                 0, NI_NUMERICHOST);
  freeaddrinfo(found);
  return failed == 0;
}

/* Samba writes its notes to standard error; none of them belongs in the
 * caller's output. */
static void SilenceStandardError(void) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

static int64_t NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* The system error for an errno of opening or reading a password source. */
static uint32_t ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

/* Reads the first line of fd (without its line end) into password, each
 * wait bounded by the deadline. Returns 0 or the system error; a source
 * that ends before giving a byte gave no password, not an empty one. Byte
 * by byte, so that nothing after the line is taken from a shared pipe. */
static uint32_t ReadPasswordLine(int fd, char* password, size_t size, int64_t deadline) {
  size_t length = 0;
  bool any = false;
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) return ERROR_TIMEOUT;
    struct pollfd ready = {.fd = fd, .events = POLLIN};
    const int polled = poll(&ready, 1, (int)left);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return ErrorOfErrno(errno);
    if (polled == 0) return ERROR_TIMEOUT;
    if (ready.revents & POLLNVAL) return ERROR_INVALID_HANDLE;
    char c;
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return ErrorOfErrno(errno);
    if (got == 0 && !any) return ERROR_HANDLE_EOF;
    any = true;
    if (got == 0 || c == '\n') break;
    if (length + 1 >= size) return ERROR_ACCESS_DENIED;
    password[length++] = c;
  }
  if (length > 0 && password[length - 1] == '\r') --length;
  password[length] = '\0';
  return 0;
}

/* A descriptor number as PASSWD_FD gives it: decimal digits only. */
static bool ParseDescriptor(const char* text, int* fd) {
  if (*text == '\0') return false;
  long value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    value = value * 10 + (*at - '0');
    if (value > INT_MAX) return false;
  }
  *fd = (int)value;
  return true;
}

/* The password the environment names: from the file PASSWD_FILE, the
 * open descriptor PASSWD_FD or PASSWD itself, the first of them set.
 * Returns 0 with *given telling whether there was one, or the system error
 * after a line on standard error that names the source. */
static uint32_t TakePassword(char* password, size_t size, bool* given) {
  const int64_t deadline = NowMs() + kPasswordLimitMs;
  *given = true;
  const char* file = getenv("PASSWD_FILE");
  const char* descriptor = getenv("PASSWD_FD");
  const char* text = getenv("PASSWD");
  uint32_t error = 0;
  const char* source = NULL;
  if (file != NULL && *file != '\0') {
    source = "PASSWD_FILE";
    /* Not blocking in the open: a FIFO without a writer waits in the poll,
     * under the deadline. */
    const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0) {
      error = ErrorOfErrno(errno);
    } else if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
      error = ERROR_ACCESS_DENIED;
    } else {
      error = ReadPasswordLine(fd, password, size, deadline);
    }
    if (fd >= 0) close(fd);
  } else if (descriptor != NULL && *descriptor != '\0') {
    source = "PASSWD_FD";
    int fd = -1;
    if (!ParseDescriptor(descriptor, &fd) || fcntl(fd, F_GETFD) < 0) {
      error = ERROR_INVALID_HANDLE;
    } else {
      error = ReadPasswordLine(fd, password, size, deadline);
    }
  } else if (text != NULL) {
    if (strlen(text) >= size) {
      source = "PASSWD";
      error = ERROR_ACCESS_DENIED;
    } else {
      strcpy(password, text);
    }
  } else {
    *given = false;
  }
  if (error == ERROR_TIMEOUT) {
    fprintf(
        stderr,
        "eventlog-rpc: the password source %s gave no line within %d seconds; no logon was tried\n",
        source, kPasswordLimitMs / 1000);
  } else if (error != 0) {
    const char* why = error == ERROR_FILE_NOT_FOUND   ? "names no file"
                      : error == ERROR_INVALID_HANDLE ? "names no open file descriptor"
                      : error == ERROR_HANDLE_EOF     ? "gave no line"
                                                      : "cannot be read";
    fprintf(stderr, "eventlog-rpc: the password source %s %s; no logon was tried\n", source, why);
  }
  return error;
}

/* The user the password belongs to: USER (DOMAIN\\user or user@REALM as
 * well), else the name this process runs under. */
static const char* UserName(void) {
  const char* user = getenv("USER");
  if (user != NULL && *user != '\0') return user;
  const struct passwd* entry = getpwuid(getuid());
  return entry != NULL ? entry->pw_name : "";
}

/* Answers calls until the caller closes the channel. */
static void Serve(const struct Samba* samba, struct dcerpc_binding_handle* handle,
                  TALLOC_CTX* memory) {
  static unsigned char request[RPC_CHANNEL_MAX_REQUEST];
  uint32_t head[2];
  while (ReadAll(head, sizeof head)) {
    if (head[1] > sizeof request || !ReadAll(request, head[1])) return;
    uint8_t* reply = NULL;
    size_t reply_size = 0;
    uint32_t reply_flags = 0;
    const NTSTATUS status = samba->raw_call(handle, NULL, head[0], 0, request, head[1], memory,
                                            &reply, &reply_size, &reply_flags);
    bool sent;
    if (!NT_STATUS_IS_OK(status)) {
      sent = Answer(kRpcChannelNtStatus, NT_STATUS_V(status), NULL, 0);
    } else if (reply_size > RPC_CHANNEL_MAX_REPLY) {
      sent = Answer(kRpcChannelUnreachable, 0, NULL, 0);
    } else {
      sent = Answer(kRpcChannelDone, 0, reply, (uint32_t)reply_size);
    }
    samba->free_memory(reply, __location__);
    if (!sent) return;
  }
}

int main(int argc, char** argv) {
  if (argc != 2 || strchr(argv[1], '[') != NULL || strchr(argv[1], ',') != NULL) return 2;
  /* Not a moment longer than the program that asked. */
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  static char password[kMaxPassword + 1];
  bool password_given = false;
  const uint32_t unreadable = TakePassword(password, sizeof password, &password_given);
  if (unreadable != 0) return Answer(kRpcChannelSystemError, unreadable, NULL, 0) ? 0 : 1;
  char address[NI_MAXHOST];
  if (!Resolve(argv[1], address, sizeof address)) {
    return Answer(kRpcChannelUnreachable, 0, NULL, 0) ? 0 : 1;
  }
  struct Samba samba;
  if (!LoadSamba(&samba)) return Answer(kRpcChannelNoLibrary, 0, NULL, 0) ? 0 : 1;
  SilenceStandardError();

  TALLOC_CTX* memory = samba.talloc_named_const(NULL, 0, "eventlog-rpc");
  struct tevent_context* events = samba.tevent_context_init(memory);
  struct loadparm_context* settings = samba.loadparm_init_global(true);
  struct cli_credentials* credentials = samba.cli_credentials_init(memory);
  if (memory == NULL || events == NULL || settings == NULL || credentials == NULL ||
      !NT_STATUS_IS_OK(samba.dcerpc_init())) {
    return Answer(kRpcChannelNoMemory, 0, NULL, 0) ? 0 : 1;
  }
  /* Getting a ticket with the password asks the KDC from inside the
   * connection's event loop; without this, tevent aborts the program. */
  samba.tevent_loop_allow_nesting(events);
  if (password_given) {
    /* Specified, so that no ticket of another user in the cache wins over
     * them; Samba gets a ticket with the password where Kerberos serves. */
    samba.cli_credentials_set_conf(credentials, settings);
    samba.cli_credentials_parse_string(credentials, UserName(), CRED_SPECIFIED);
    samba.cli_credentials_set_password(credentials, password, CRED_SPECIFIED);
    memset(password, 0, sizeof password);
  } else {
    /* Empty ones name nothing; Samba would read PASSWD_FD="" as 0. */
    unsetenv("PASSWD_FILE");
    unsetenv("PASSWD_FD");
    if (!samba.cli_credentials_guess(credentials, settings))
      return Answer(kRpcChannelNoMemory, 0, NULL, 0) ? 0 : 1;
    /* The ticket or nothing: never a logon with no password. */
    samba.cli_credentials_set_kerberos_state(credentials, CRED_USE_KERBEROS_REQUIRED,
                                             CRED_SPECIFIED);
  }
  char binding[sizeof address + 256];
  snprintf(binding, sizeof binding, "ncacn_np:%s[\\pipe\\eventlog,target_hostname=%s]", address,
           argv[1]);
  struct dcerpc_pipe* pipe = NULL;
  const NTSTATUS connected = samba.dcerpc_pipe_connect(memory, &pipe, binding, &kEventLogInterface,
                                                       credentials, events, settings);
  if (!NT_STATUS_IS_OK(connected)) {
    /* Without a password Samba fails so when it has no ticket for the
     * server: none in the cache, expired, or the server named by an
     * address, for which there are none. */
    if (!password_given && (NT_STATUS_EQUAL(connected, NT_STATUS_INVALID_PARAMETER) ||
                            NT_STATUS_EQUAL(connected, NT_STATUS_UNSUCCESSFUL))) {
      return Answer(kRpcChannelSystemError, SEC_E_NO_CREDENTIALS, NULL, 0) ? 0 : 1;
    }
    return Answer(kRpcChannelNtStatus, NT_STATUS_V(connected), NULL, 0) ? 0 : 1;
  }
  samba.set_timeout(pipe->binding_handle, kCallTimeoutSeconds);
  if (!Answer(kRpcChannelDone, 0, NULL, 0)) return 1;
  Serve(&samba, pipe->binding_handle, memory);
  /* Closes the pipe and the SMB connection under it. */
  samba.free_memory(memory, __location__);
  return 0;
}
