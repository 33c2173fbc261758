// Saved event logs written from record lines, one record a line:
//   number time type event-id source [size]
// type is info, warning, error, audit-success, audit-failure or a number;
// event-id is decimal or 0x-hex; size, when given, is the size the record
// has as a read hands it out (a multiple of 4), reached by padding its data.
// Every record's computer is "PC1".
#ifndef UPTIME_TOOLS_EVT_FIXTURE_H
#define UPTIME_TOOLS_EVT_FIXTURE_H

#include <string>
#include <vector>

#include "evt_image.h"

// Returns false with a reason in *error for a line it cannot read.
bool ParseRecords(const std::string& lines, std::vector<evt::RecordFields>* records,
                  std::string* error);

// Builds the log from its lines and writes it to path; false on any failure.
bool WriteFixtureLog(const std::string& path, const std::string& lines, bool wrapped = false);

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

#endif
