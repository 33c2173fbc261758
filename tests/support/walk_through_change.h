// A walk of a saved log, newest record first as uptime walks it, through a
// change of the file between two reads of one handle: the same rules for
// the readers of both formats.
#ifndef UPTIME_TESTS_WALK_THROUGH_CHANGE_H
#define UPTIME_TESTS_WALK_THROUGH_CHANGE_H

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

// True when the bytes a read delivered are whole records, one after another.
bool WholeRecords(const unsigned char* buffer, DWORD read);

struct LogChange {
  const char* name;
  std::function<void()> change;  // made after the first read
  DWORD end;                     // the error the walk ends with
};

// For each change: write_log() writes the log afresh; the System log of
// `server` is opened, read from its newest record on, changed, and walked
// on backwards. Every read must hand out whole records, each the next in
// the walk from `newest`; a walk that ends with ERROR_HANDLE_EOF must have
// read down to `oldest`, one that ends otherwise must have stopped before.
// The handle is closed whatever fails.
void WalkThroughChanges(const std::string& server, DWORD newest, DWORD oldest,
                        const std::function<void()>& write_log,
                        const std::vector<LogChange>& changes);

#endif
