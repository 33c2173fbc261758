#include "log_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The reads handed to the kernel in one call.
constexpr unsigned kRingEntries = 256;
// Setting up a ring and taking it down costs about what this many read
// calls do: fewer pieces are read a call each while the file has no ring.
constexpr std::size_t kPiecesWorthARing = 64;

DWORD ErrorForErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENXIO:
      return ERROR_EVENTLOG_FILE_CORRUPT;  // a socket, or a device without its driver: no log
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

}  // namespace

// An io_uring: many reads in one system call. Where the kernel refuses a
// ring (a seccomp filter, kernel.io_uring_disabled, a kernel before 5.1),
// or a read in it (before 5.6), or the ring fails, the reads are made one
// call each, with the same results. The ring is released once the pieces
// are read: none is kept while the log is walked.
struct LogFile::ManyReads {
  ManyReads() { usable = io_uring_queue_init(kRingEntries, &ring, 0) == 0; }
  ~ManyReads() { Close(); }
  ManyReads(const ManyReads&) = delete;
  ManyReads& operator=(const ManyReads&) = delete;

  void Close() {
    if (usable) io_uring_queue_exit(&ring);
    usable = false;
  }

  // Reads up to kRingEntries pieces at once, each as far as one read goes,
  // noting in got[i] how many bytes came; false (and the ring closed) when
  // the ring failed them.
  bool Read(int fd, std::uint64_t first, std::uint64_t stride, unsigned count, std::uint32_t each,
            unsigned char* into, std::uint32_t* got) {
    for (unsigned i = 0; i < count; ++i) {
      io_uring_sqe* read = io_uring_get_sqe(&ring);
      if (read == nullptr) {  // the queue holds reads not handed over
        Close();
        return false;
      }
      io_uring_prep_read(read, fd, into + std::size_t{i} * each, each, first + i * stride);
      io_uring_sqe_set_data64(read, i);
    }
    const int submitted = io_uring_submit_and_wait(&ring, count);
    // The kernel writes into a piece until it has answered for it: every
    // read handed over is waited for. The answers there are taken at once.
    int answered = 0;
    bool unknown = false;
    while (answered < submitted) {
      io_uring_cqe* completion = nullptr;
      const int error = io_uring_wait_cqe(&ring, &completion);
      if (error == -EINTR) continue;
      if (error < 0) break;
      unsigned head = 0;
      unsigned seen = 0;
      io_uring_for_each_cqe(&ring, head, completion) {
        unknown |= completion->res == -EINVAL;  // a kernel without this read
        const std::uint64_t index = io_uring_cqe_get_data64(completion);
        if (index < count && completion->res > 0)
          got[index] = std::min(static_cast<std::uint32_t>(completion->res), each);
        ++seen;
      }
      io_uring_cq_advance(&ring, seen);
      answered += static_cast<int>(seen);
    }
    if (answered == submitted && submitted == static_cast<int>(count) && !unknown) return true;
    Close();
    return false;
  }

  io_uring ring{};
  bool usable = false;
};

LogFile::LogFile() = default;

LogFile::~LogFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

DWORD LogFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one. The
  // type is checked on what was opened, so a name swapped meanwhile cannot
  // slip anything else in.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrorForErrno(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const DWORD error = ErrorForErrno(errno);
    close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  // A regular file's reads wait for the disk: a ring given a nonblocking
  // file would hand back every piece not yet in memory undone.
  fcntl(fd, F_SETFL, 0);
  handle_ = fd;
  return ERROR_SUCCESS;
}

DWORD LogFile::Size(std::uint64_t* size) const {
  struct stat info {};
  if (fstat(static_cast<int>(handle_), &info) != 0) return ErrorForErrno(errno);
  *size = static_cast<std::uint64_t>(info.st_size);
  return ERROR_SUCCESS;
}

bool LogFile::ReadAt(std::uint64_t offset, unsigned char* into, std::uint32_t count,
                     std::uint32_t* got) const {
  *got = 0;
  while (*got < count) {
    const ssize_t n = pread(static_cast<int>(handle_), into + *got, count - *got,
                            static_cast<off_t>(offset + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<std::uint32_t>(n);
  }
  return true;
}

std::size_t LogFile::CopyStrided(std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                                 std::uint32_t count, unsigned char* into) {
  const int fd = static_cast<int>(handle_);
  std::vector<std::uint32_t> got(pieces, 0);
  if (many_reads_ == nullptr && pieces >= kPiecesWorthARing)
    many_reads_ = std::make_unique<ManyReads>();
  if (many_reads_ != nullptr) {
    for (std::size_t start = 0; start < pieces && many_reads_->usable; start += kRingEntries) {
      const auto batch = static_cast<unsigned>(std::min<std::size_t>(pieces - start, kRingEntries));
      many_reads_->Read(fd, first + start * stride, stride, batch, count, into + start * count,
                        got.data() + start);
    }
  }
  // What the ring did not finish (a piece cut short, a failed read, no
  // ring): a read call each, from where it stopped.
  for (std::size_t i = 0; i < pieces; ++i) {
    if (got[i] == count) continue;
    std::uint32_t more = 0;
    if (!ReadAt(first + i * stride + got[i], into + i * count + got[i], count - got[i], &more) ||
        got[i] + more != count) {
      return i;
    }
  }
  return pieces;
}

void LogFile::EndStridedCopies() { many_reads_.reset(); }

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
  if (directory == nullptr && errno == ENOMEM) throw std::bad_alloc();
  if (directory == nullptr) return false;
  while (const dirent* entry = readdir(directory.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names->emplace_back(entry->d_name);
    }
  }
  return true;
}
