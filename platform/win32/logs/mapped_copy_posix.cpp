#include "mapped_copy_posix.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

// cachestat(2), Linux 6.5; its number is the same on every architecture
// (older kernels answer ENOSYS, and the pieces are read).
#ifndef __NR_cachestat
#define __NR_cachestat 451
#endif

namespace {

// The pieces ahead whose bytes are asked of memory while one is copied:
// each lies on a page of its own, which no prefetcher of the processor
// guesses.
constexpr std::size_t kPiecesAhead = 16;
constexpr std::uint32_t kPrefetchedBytes = 512;

// The kernel's struct cachestat_range and struct cachestat.
struct CacheRange {
  std::uint64_t offset;
  std::uint64_t length;
};
struct CacheState {
  std::uint64_t cached;
  std::uint64_t dirty;
  std::uint64_t writeback;
  std::uint64_t evicted;
  std::uint64_t recently_evicted;
};

// The copy under way: the mapping it reads, where a SIGBUS there goes back
// to, and the handler it stands in for. One copy at a time in the process,
// on the thread that reads the log.
struct GuardedCopy {
  const unsigned char* begin = nullptr;
  const unsigned char* end = nullptr;
  sigjmp_buf cut;
  struct sigaction previous {};
};
GuardedCopy* volatile g_copy = nullptr;

void OnBusError(int signal, siginfo_t* info, void* context) {
  GuardedCopy* copy = g_copy;
  const auto* at = static_cast<const unsigned char*>(info->si_addr);
  if (copy != nullptr && at >= copy->begin && at < copy->end) siglongjmp(copy->cut, 1);
  // Not the file's end: as though this handler were not there.
  struct sigaction previous {};
  if (copy != nullptr) previous = copy->previous;
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // The fault comes again on return and meets the disposition it had.
    sigaction(SIGBUS, &previous, nullptr);
  }
}

// Copies the pieces, the first at `offset`, out of the mapping at base, of
// `length` bytes; false when the file ended under one of them. Nothing
// between sigsetjmp and the copy's end owns anything, so the jump back
// leaves nothing behind.
bool CopyGuarded(const unsigned char* base, std::size_t length, std::uint64_t offset,
                 std::uint64_t stride, std::size_t pieces, std::uint32_t count,
                 unsigned char* into) {
  static GuardedCopy copy;
  copy.begin = base;
  copy.end = base + length;
  struct sigaction on_bus {};
  on_bus.sa_sigaction = OnBusError;
  on_bus.sa_flags = SA_SIGINFO;
  sigemptyset(&on_bus.sa_mask);
  if (sigaction(SIGBUS, &on_bus, &copy.previous) != 0) return false;
  g_copy = &copy;
  volatile bool whole = false;
  if (sigsetjmp(copy.cut, 1) == 0) {
    const std::uint32_t ahead = count < kPrefetchedBytes ? count : kPrefetchedBytes;
    for (std::size_t i = 0; i < pieces; ++i) {
      if (i + kPiecesAhead < pieces) {
        const unsigned char* next = base + offset + (i + kPiecesAhead) * stride;
        for (std::uint32_t line = 0; line < ahead; line += 64) __builtin_prefetch(next + line);
      }
      std::memcpy(into + i * count, base + offset + i * stride, count);
    }
    whole = true;
  }
  g_copy = nullptr;
  sigaction(SIGBUS, &copy.previous, nullptr);
  return whole;
}

std::uint64_t PageSize() { return static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

bool PiecesInMemory(int fd, std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                    std::uint32_t count) {
  if (pieces == 0) return true;
  const std::uint64_t page = PageSize();
  CacheRange range{first / page * page, 0};
  range.length = first + (pieces - 1) * stride + count - range.offset;
  CacheState state{};
  return syscall(__NR_cachestat, fd, &range, &state, 0) == 0 &&
         state.cached >= (range.length + page - 1) / page;
}

bool CopyStridedFromMapping(int fd, std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                            std::uint32_t count, unsigned char* into) {
  if (pieces == 0) return true;
  const std::uint64_t page = PageSize();
  const std::uint64_t start = first / page * page;
  const std::uint64_t end = first + (pieces - 1) * stride + count;
  const std::size_t length = end - start;
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return false;
  // One call maps every page, where a fault each would cost far more.
  madvise(mapped, length, MADV_POPULATE_READ);
  bool whole = CopyGuarded(static_cast<const unsigned char*>(mapped), length, first - start, stride,
                           pieces, count, into);
  munmap(mapped, length);
  // A file cut inside a page reads as zeros past its end there, with no
  // signal: the pieces are whole only if the file still holds them.
  struct stat info {};
  whole = whole && fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= end;
  return whole;
}
