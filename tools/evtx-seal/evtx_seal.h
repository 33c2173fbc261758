// The checksums of an XML event log (.evtx), made anew over its bytes as
// they are: for the tests' logs, the fuzzer's and the benchmark's. They are
// zlib's CRC-32, taken from zlib here rather than from the reader.
#ifndef UPTIME_TOOLS_EVTX_SEAL_H
#define UPTIME_TOOLS_EVTX_SEAL_H

#include <vector>

// The file header's checksum (of its first 120 bytes), and each 64 KiB
// chunk's that is signed as one: of its records (from byte 512 to where its
// free space begins, when that lies inside it) and of its header (bytes 0
// to 120 and 128 to 512).
void SealEvtx(std::vector<unsigned char>* file);

#endif
