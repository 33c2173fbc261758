// Loaded ahead of the C library (LD_PRELOAD), makes the heap run out for a
// whole program, its libraries and C++ runtime included:
//   EXHAUST_MEMORY_AT=N      the N-th allocation (from 1) fails
//   EXHAUST_MEMORY_FROM=N    the N-th and every later one fail
//   EXHAUST_MEMORY_REPORT=P  appends to file P "failed N 0" when the N-th
//                            is failed, and at exit "left N SIZE" for each
//                            block still held (of the N-th allocation),
//                            "untracked 0 0" when more were held than it
//                            follows, and "allocations N 0", how many were
//                            asked for
// malloc, calloc, realloc, aligned_alloc and posix_memalign count;
// operator new comes through malloc where the C++ runtime is the one the
// program brings (a sanitizer's runtime brings its own).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void* (*real_malloc)(size_t);
static void* (*real_calloc)(size_t, size_t);
static void* (*real_realloc)(void*, size_t);
static void* (*real_aligned_alloc)(size_t, size_t);
static int (*real_posix_memalign)(void**, size_t, size_t);
static void (*real_free)(void*);

// What the loader asks for while the real functions are looked up.
static _Alignas(16) unsigned char early_heap[16384];
static size_t early_used;
static int resolving;

// The blocks held, kept without the heap: the heap is what is watched.
struct Held {
  void* block;
  long number;
  size_t size;
};
static struct Held held[1024];
static int held_lost;  // more held at once than the table takes

extern char** environ;

static long allocations;
static long fail_at = -1;
static int fail_onwards;
static int settings_read;

static void Report(const char* what, long number, size_t size) {
  const char* path = getenv("EXHAUST_MEMORY_REPORT");
  if (path == NULL) return;
  char line[64];
  const int length = snprintf(line, sizeof line, "%s %ld %zu\n", what, number, size);
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = write(fd, line, (size_t)length);
  (void)written;
  close(fd);
}

// As dlsym gives them: ISO C has no cast from an object pointer to a
// function pointer.
static void LookUp(void* function_pointer, const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(function_pointer, &found, sizeof found);
}

static void Resolve(void) {
  if (real_malloc != NULL || resolving) return;
  resolving = 1;
  LookUp(&real_calloc, "calloc");
  LookUp(&real_realloc, "realloc");
  LookUp(&real_aligned_alloc, "aligned_alloc");
  LookUp(&real_posix_memalign, "posix_memalign");
  LookUp(&real_free, "free");
  LookUp(&real_malloc, "malloc");
  resolving = 0;
}

static void* EarlyBlock(size_t size) {
  const size_t rounded = (size + 15) & ~(size_t)15;
  if (rounded > sizeof early_heap - early_used) return NULL;
  void* block = early_heap + early_used;
  early_used += rounded;
  return block;
}

static int IsEarly(const void* block) {
  return (const unsigned char*)block >= early_heap &&
         (const unsigned char*)block < early_heap + sizeof early_heap;
}

// A sanitizer's runtime allocates before the C library has the environment:
// its start is not counted.
static void ReadSettings(void) {
  if (settings_read || environ == NULL) return;
  settings_read = 1;
  const char* at = getenv("EXHAUST_MEMORY_AT");
  const char* from = getenv("EXHAUST_MEMORY_FROM");
  if (at != NULL) fail_at = atol(at);
  if (from != NULL) {
    fail_at = atol(from);
    fail_onwards = 1;
  }
}

// Counts one allocation; true when it is to fail.
static int Fails(void) {
  ReadSettings();
  if (!settings_read) return 0;
  const long number = ++allocations;
  if (fail_at <= 0 || number < fail_at || (number > fail_at && !fail_onwards)) return 0;
  if (number == fail_at) Report("failed", number, 0);
  errno = ENOMEM;
  return 1;
}

// The latest allocation's block, now held.
static void* Hold(void* block, size_t size) {
  if (block == NULL) return NULL;
  for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i) {
    if (held[i].block == NULL) {
      held[i] = (struct Held){block, allocations, size};
      return block;
    }
  }
  held_lost = 1;
  return block;
}

static void Release(void* block) {
  for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i) {
    if (held[i].block == block) {
      held[i].block = NULL;
      return;
    }
  }
}

void* malloc(size_t size) {
  Resolve();
  if (real_malloc == NULL) return EarlyBlock(size);
  return Fails() ? NULL : Hold(real_malloc(size), size);
}

void* calloc(size_t count, size_t size) {
  Resolve();
  if (real_malloc == NULL) {
    if (size != 0 && count > SIZE_MAX / size) return NULL;
    return EarlyBlock(count * size);  // static, so already zero
  }
  return Fails() ? NULL : Hold(real_calloc(count, size), count * size);
}

void* realloc(void* block, size_t size) {
  Resolve();
  if (IsEarly(block) || real_malloc == NULL) return NULL;
  if (size == 0) {
    Release(block);
    return real_realloc(block, size);
  }
  if (Fails()) return NULL;
  void* moved = real_realloc(block, size);
  if (moved != NULL && block != NULL) Release(block);
  return Hold(moved, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Resolve();
  if (real_malloc == NULL) return NULL;
  return Fails() ? NULL : Hold(real_aligned_alloc(alignment, size), size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  Resolve();
  if (real_malloc == NULL) return ENOMEM;
  if (Fails()) return ENOMEM;
  const int error = real_posix_memalign(block, alignment, size);
  if (error == 0) Hold(*block, size);
  return error;
}

void free(void* block) {
  if (block == NULL || IsEarly(block)) return;
  Resolve();
  Release(block);
  if (real_free != NULL) real_free(block);
}

__attribute__((destructor)) static void ReportCount(void) {
  for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i) {
    if (held[i].block != NULL) Report("left", held[i].number, held[i].size);
  }
  if (held_lost) Report("untracked", 0, 0);
  Report("allocations", allocations, 0);
}
