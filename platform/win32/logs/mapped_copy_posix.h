// Pieces of a file copied out of a mapping of it: where the file lies in
// memory already, far cheaper than a read of each (the kernel's lookup and
// copy per piece), and a file that shrinks meanwhile fails the copy rather
// than killing the program with SIGBUS.
#ifndef UPTIME_PLATFORM_LOGS_MAPPED_COPY_POSIX_H
#define UPTIME_PLATFORM_LOGS_MAPPED_COPY_POSIX_H

#include <cstddef>
#include <cstdint>

// Whether the pages under count bytes at each of `pieces` offsets of the
// open file fd, first and then every stride bytes on, all lie in memory:
// where not, a mapping would read them from the disk a page at a time, and
// reads many at once are far faster.
bool PiecesInMemory(int fd, std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                    std::uint32_t count);

// Copies those pieces into `into` one after another out of a mapping of the
// file. True when every piece came whole; false, with `into` undefined,
// when the file cannot be mapped or no longer holds them all: then they are
// to be read.
bool CopyStridedFromMapping(int fd, std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                            std::uint32_t count, unsigned char* into);

#endif
