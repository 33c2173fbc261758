// copy_floor RECORDS BYTES
// The least a walk of RECORDS reads can cost when each read hands out BYTES
// of whole records, as a read of the event log must: one copy of BYTES from
// memory already in the cache per record, and nothing else (no file, no
// conversion, no call). Prints the milliseconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy_floor RECORDS BYTES\n");
    return 2;
  }
  const long records = std::atol(argv[1]);
  const auto bytes = static_cast<std::size_t>(std::atol(argv[2]));
  std::vector<unsigned char> held(bytes * 2, 1), out(bytes);
  unsigned sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < records; ++i) {
    std::memcpy(out.data(), held.data() + (i & 7) * 88, bytes);
    sum += out[static_cast<std::size_t>(i) % bytes];
    asm volatile("" ::: "memory");  // keep every copy
  }
  const auto end = std::chrono::steady_clock::now();
  std::printf("%.3f\n", std::chrono::duration<double, std::milli>(end - start).count());
  return sum == 0 ? 1 : 0;
}
