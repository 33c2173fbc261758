// XML event logs (.evtx) made for tests: events written as a System log
// writes them (a template per kind of event, defined by the first event of a
// chunk that uses it and named by later ones), chunks of them, and a file
// that places the chunks in any order behind a header. Every checksum is
// made; Seal makes them anew after a test has changed bytes.
#ifndef UPTIME_TESTS_EVTX_BUILDER_H
#define UPTIME_TESTS_EVTX_BUILDER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "evtx_seal.h"  // SealEvtx

// A value of a type the format knows, as its bytes.
struct EvtxValue {
  std::uint8_t type;
  std::vector<unsigned char> bytes;
};

struct EvtxEvent {
  std::uint64_t written = 129782131280000000ull;  // FILETIME; 2012-04-06 19:12:08 UTC
  std::uint64_t created = 129782131280000000ull;
  std::uint16_t event_id = 6009;
  std::uint16_t qualifiers = 0x8000;  // none when 0
  std::uint8_t level = 4;
  std::uint16_t task = 0;
  std::string provider = "EventLog";
  std::string source_name;  // none when empty
  std::string computer = "PC";
  std::vector<unsigned char> sid;     // none when empty
  std::vector<std::string> strings;   // the Data of EventData
  std::vector<unsigned char> binary;  // EventData's Binary, none when empty
  // When not empty, the event has UserData in place of EventData: an
  // element for each value, inside BinXML that is itself one of the event's
  // values, with a template of its own.
  std::vector<EvtxValue> user_data;
  // System values given in another type than the one above, by their
  // index: 0 provider, 1 source, 2 qualifiers, 3 event ID, 4 level, 5 task,
  // 6 creation time, 8 computer, 9 user, 10 the first string.
  std::map<std::size_t, EvtxValue> values_as;
  // When not empty, the event's own System is followed by a System of a
  // boot (EventLog 6009 at stray_created, all literal text) inside an
  // element of this name, or by a second System child when it is "System".
  std::string stray_system;
  std::string stray_created = "2013-01-01T00:00:00.000Z";
};

// A 64 KiB chunk of the events, numbered from `first` on.
std::vector<unsigned char> EvtxChunk(std::uint64_t first, const std::vector<EvtxEvent>& events);

// A file of the chunks in the order given, behind a header that names the
// oldest and the current chunk, the number of chunks and the flags (1:
// dirty).
std::vector<unsigned char> EvtxFile(const std::vector<std::vector<unsigned char>>& chunks,
                                    std::uint64_t oldest, std::uint64_t current,
                                    std::uint16_t count, std::uint32_t flags = 0);

// The log as the Event Viewer's "Save All Events As" and wevtutil epl write
// it: each record's time written is the next record's creation time
// (`created`, FILETIMEs by record number), the newest's 0; every checksum
// made anew.
std::vector<unsigned char> AsExported(std::vector<unsigned char> log,
                                      const std::map<std::uint64_t, std::uint64_t>& created);

// A FILETIME for seconds since 1970.
std::uint64_t FiletimeOf(std::int64_t seconds);

// A Service Control Manager event 7036 ("Windows Update" "running") at
// seconds since 1970: no boot, as most of a System log's events.
EvtxEvent ServiceEvent(std::int64_t seconds);

#endif
